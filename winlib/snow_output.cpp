// Retrace-synchronised access to video memory, for the CGA, whose display
// shows "snow" when video memory is touched while it is drawn: every store
// waits for the current retrace to end and the next one to begin.
#include "winlib/snow_output.h"

#include "pc/pc.h"
#include "winlib/cell_output.h"
#include "winlib/video.h"

namespace winlib {

namespace {

// Bounds each status wait, so a display that never reports a retrace
// (no adapter at the port) cannot hang the program.
constexpr int kMaxStatusReads = 100000;

void wait_for_retrace() {
    const auto port = static_cast<std::uint16_t>(video.isr ? video.isr : 0x3DA);
    for (int i = 0; i < kMaxStatusReads && (inp(port) & 0x01); ++i) {
    }
    disable();
    for (int i = 0; i < kMaxStatusReads && !(inp(port) & 0x09); ++i) {
    }
}

}  // namespace

void snow_writec_(far_ptr addr, cell_t cell) {
    wait_for_retrace();
    store_cell_(addr, cell);
    enable();
}

int snow_write_(far_ptr addr, const cell_t* p, int n) {
    if (n <= 0 || !p) return -1;
    for (int i = 0; i < n; ++i) snow_writec_(addr + 2 * i, p[i]);
    return 0;
}

void snow_puts_(unsigned offset, int, const cell_t* p) {
    if (!p) return;
    far_ptr addr = video.w_addr + offset;
    for (int i = 0; i < 8000 && p[i]; ++i, addr += 2) snow_writec_(addr, p[i]);
}

void snow_read_(char* buf, const std::uint8_t* addr, int n) {
    if (!buf || !addr) return;
    for (int i = 0; i < n; ++i) {
        wait_for_retrace();
        buf[i] = static_cast<char>(load_cell_(addr + 2 * i) & 0xFF);
        enable();
    }
}

}  // namespace winlib
