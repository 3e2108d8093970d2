// Displaying and hiding windows: the priority stack, the ownership map and
// the writers that copy a window's own cells to the write page.  Window
// coordinates.
#pragma once

#include "winlib/window.h"

namespace winlib {

[[nodiscard]] int display_window(WINDOW* w, int col, int row, int priority);
int hide_window(WINDOW* w);

void w_write_(WINDOW* w);
void w_writer_(WINDOW* w, int row);
void w_writec_(WINDOW* w, int col, int row);
void update_ownership_(WINDOW* w, int priority, int show);

}  // namespace winlib
