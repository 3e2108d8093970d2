// The timer-tick hook on interrupt 1Ch: up to three handlers, called in
// slot order at every tick.  install_int1c_ can also make the record of an
// on-screen clock (clock.h) for one of them.
#pragma once

#include "pc/pc.h"
#include "winlib/window.h"

namespace winlib {

// Handlers called from the timer tick (no arguments, nothing returned).
using tick_handler = void (*)();

struct tsr_clock;  // CLOCK, clock.h

extern tick_handler a_isrs[3];      // installed tick handlers; NULL: free
extern InterruptHandler old_int1C;  // previous 1Ch vector; NULL while not hooked

// Puts isr into a free slot and returns the slot, or -1 when none is free.
// With pc, a clock record for window w is made into *pc, its eight cells
// at window (col, row); -1 when w is NULL or they do not fit in the window.
[[nodiscard]] int install_int1c_(WINDOW* w, tsr_clock** pc, int col, int row, int fc, int bc, tick_handler isr);
// Frees the clock's slot and the record; the vector goes back once no
// slot is in use.
void deinstall_int1c_(tsr_clock* c);

}  // namespace winlib
