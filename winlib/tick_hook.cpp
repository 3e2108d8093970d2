// The timer-tick hook on interrupt 1Ch: up to three handlers, called in
// slot order at every tick, then the vector's previous owner.  The
// substitute PC calls the vector from its event pump between the
// program's own steps, never in the middle of one, so the handlers run on
// the program's stack; the stub only guards against being entered again.
#include "winlib/tick_hook.h"

#include <new>

#include "winlib/cell_kit.h"
#include "winlib/clock.h"
#include "winlib/clock_internal.h"
#include "winlib/video.h"

namespace winlib {

tick_handler a_isrs[3];
InterruptHandler old_int1C;

namespace {

constexpr int kTimerVector = 0x1C;
constexpr int kSlots = 3;

bool in_stub = false;

// The clock record made for each slot; NULL for a plain handler.
CLOCK* slot_clock[kSlots];

void int1c_stub() {
    if (in_stub) return;
    in_stub = true;
    for (int slot = 0; slot < kSlots; ++slot) {
        if (tick_handler handler = a_isrs[slot]) handler();
    }
    if (old_int1C) old_int1C();
    in_stub = false;
}

std::uint32_t tick_count() {
    return static_cast<std::uint32_t>(peek(bda::kSeg, bda::kTickCount)) |
           static_cast<std::uint32_t>(peek(bda::kSeg, bda::kTickCount + 2)) << 16;
}

// Whether the vector is ours; old_int1C alone cannot tell, since it is
// NULL while hooked when the vector had no owner before.
bool hooked() { return getvect(kTimerVector) == int1c_stub; }

// Whether the clock's eight cells at window (col, row) lie inside w, so
// that no tick writes past the window's buffer.
bool clock_fits(const WINDOW* w, int col, int row) {
    return col >= 0 && row >= 0 && col <= static_cast<int>(w->width) - kClockCells &&
           row < static_cast<int>(w->height);
}

}  // namespace

namespace clock_detail {

void forget_window(const WINDOW* w) {
    for (CLOCK* c : slot_clock) {
        if (c != nullptr && c->p_win == w) {
            c->p_win = nullptr;
            c->addr = nullptr;
        }
    }
}

}  // namespace clock_detail

int install_int1c_(WINDOW* w, CLOCK** pc, int col, int row, int fc, int bc, tick_handler isr) {
    CLOCK* c = nullptr;
    if (pc) {
        if (!w || !clock_fits(w, col, row)) return -1;
        c = new (std::nothrow) CLOCK{};
        if (!c) return -1;
        c->p_win = w;
        c->addr = w->ptr + row * static_cast<int>(w->width) + col;
        c->saddr = video.a_addr + (w->sfcol + col) * 2 + (w->sfrow + row) * screen.cols * 2;
        c->w_row = static_cast<unsigned>(row);
        c->att = cell_kit::attribute(fc, bc);
        c->start_time = tick_count();
    }
    int slot = 0;
    while (slot < kSlots && a_isrs[slot]) ++slot;
    if (slot == kSlots) {
        delete c;  // refused: the caller gets no record to release
        return -1;
    }
    a_isrs[slot] = isr;
    slot_clock[slot] = c;
    if (c) {
        c->num = static_cast<unsigned>(slot);
        *pc = c;
    }
    if (!hooked()) {
        old_int1C = getvect(kTimerVector);
        setvect(kTimerVector, int1c_stub);
    }
    return slot;
}

void deinstall_int1c_(CLOCK* c) {
    if (!c) return;
    if (c->num < kSlots) {
        a_isrs[c->num] = nullptr;
        if (slot_clock[c->num] == c) slot_clock[c->num] = nullptr;
    }
    if (p_clock == c) p_clock = nullptr;
    delete c;
    for (const tick_handler handler : a_isrs) {
        if (handler) return;
    }
    if (hooked()) setvect(kTimerVector, old_int1C);
    old_int1C = nullptr;
}

}  // namespace winlib
