// Private to the library: what releasing a window tells the clocks.
#pragma once

#include "winlib/window.h"

namespace winlib::clock_detail {

// Every installed clock shown in w forgets it: it stops writing cells and
// rows, so a released window's memory is never written.
void forget_window(const WINDOW* w);

}  // namespace winlib::clock_detail
