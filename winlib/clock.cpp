// The on-screen clock: a tick handler that writes the time of day, from
// the BIOS tick count, into its window's cells and, while the window is
// displayed, that row to the screen.  It touches only the clock's cells,
// clock_atime and its own statics; once its window is released it only
// keeps the time.
#include "winlib/clock.h"

#include "pc/pc.h"
#include "winlib/cell_kit.h"
#include "winlib/direct_output.h"
#include "winlib/window_stack.h"

namespace winlib {

char clock_atime[9] = "00:00:00";
char* p_clock_atime;
CLOCK* p_clock;

namespace {

// The tick rate, 18.2064819 per second, scaled by 1000 to an hour, a
// minute and a second.
constexpr std::uint32_t kTicksPerHourX1000 = 65543335;
constexpr std::uint32_t kTicksPerMinuteX1000 = 1092389;
constexpr std::uint32_t kTicksPerSecondX1000000 = 18206482;

bool clock_busy = false;
const std::uint16_t kTickSeg = bda::kSeg;
const std::uint16_t kTickOff = bda::kTickCount;

struct ClockTime {
    std::uint32_t hours, minutes, seconds;
    bool operator==(const ClockTime&) const = default;
};

ClockTime time_of(std::uint32_t ticks) {
    const std::uint32_t t = ticks * 1000u;
    const std::uint32_t r = t % kTicksPerHourX1000;
    const std::uint32_t r2 = r % kTicksPerMinuteX1000;
    return {t / kTicksPerHourX1000, r / kTicksPerMinuteX1000, (r2 * 1000u) / kTicksPerSecondX1000000};
}

// The clock needs the PC to wake only at the tick where what it shows
// changes; the ticks between are delivered in a batch.
void wake_when_the_time_changes(std::uint32_t ticks) {
    const ClockTime now = time_of(ticks);
    for (std::uint32_t k = 1; k <= 40; ++k) {
        if (!(time_of(ticks + k) == now)) {
            pc_wake_at_tick(ticks + k);
            return;
        }
    }
}

void two_digits(char* at, unsigned value) {
    if (value < 10) {
        at[0] = '0';
        at[1] = static_cast<char>('0' + value);
    } else {
        cvrt_(at, static_cast<int>(value));
    }
}

}  // namespace

void isr_clock_() {
    if (clock_busy) return;
    clock_busy = true;
    const std::uint32_t ticks = static_cast<std::uint32_t>(peek(kTickSeg, kTickOff)) |
                                static_cast<std::uint32_t>(peek(kTickSeg, kTickOff + 2)) << 16;
    const ClockTime now = time_of(ticks);
    two_digits(clock_atime, now.hours);
    clock_atime[2] = ':';
    two_digits(clock_atime + 3, now.minutes);
    clock_atime[5] = ':';
    two_digits(clock_atime + 6, now.seconds);
    wake_when_the_time_changes(ticks);

    // A clock whose window was released has neither window nor cells.
    if (CLOCK* c = p_clock; c && c->p_win && c->addr) {
        const auto attribute = static_cast<unsigned>(c->att);
        p_clock_atime = clock_atime;
        for (int i = 0; i < kClockCells; ++i) {
            c->addr[i] = cell_kit::cell_of(attribute, static_cast<unsigned char>(*p_clock_atime++));
        }
        if (c->p_win->priority != 0) w_writer_(c->p_win, static_cast<int>(c->w_row));
    }
    clock_busy = false;
}

}  // namespace winlib
