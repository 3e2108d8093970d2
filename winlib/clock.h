// The on-screen clock: a tick handler that writes the time of day into its
// window's cells and, while the window is displayed, that row to the screen.
#pragma once

#include <cstdint>

#include "winlib/tick_hook.h"

namespace winlib {

struct tsr_clock {
    WINDOW* p_win;               // window that shows the clock; NULL once it is released
    cell_t* addr;                // first clock cell in the window's buffer; NULL likewise
    far_ptr saddr;               // first clock cell in the active page
    unsigned num;                // slot in a_isrs
    unsigned w_row;              // window row of the clock
    int att;
    int display;
    std::uint32_t alarm_time;
    unsigned alarm_armed;
    unsigned alarm_now;
    std::uint32_t start_time;    // tick count at installation
    tick_handler isr;
    tick_handler old_int1Ch;
};

using CLOCK = tsr_clock;

inline constexpr int kClockCells = 8;  // "hh:mm:ss"

extern char clock_atime[9];         // "hh:mm:ss"
extern char* p_clock_atime;
extern CLOCK* p_clock;              // the clock isr_clock_ shows

void isr_clock_();

}  // namespace winlib
