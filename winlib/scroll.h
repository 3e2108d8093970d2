// Scrolling and panning a window's working area: its own cells, or the view
// of the virtual screen it shows.  Working-area coordinates.
#pragma once

#include "winlib/window.h"

namespace winlib {

int scroll_window(WINDOW* w, int n, int fc, int bc);
int pan_window(WINDOW* w, int n);

}  // namespace winlib
