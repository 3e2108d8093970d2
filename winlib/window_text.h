// Text and colour inside a window: clearing and recolouring the working
// area, characters and strings at window positions (decorations
// included), and the window's cursor (working-area position).
#pragma once

#include "winlib/window.h"

namespace winlib {

void clear_window(WINDOW* w, COLORS* c, int fc, int bc, int ch);
void recolor_window(WINDOW* w, int fc, int bc);
void w_printc(WINDOW* w, int col, int row, int fc, int bc, int ch);
void w_prints(WINDOW* w, int col, int row, int fc, int bc, const char* s);
void w_printsf(WINDOW* w, int col, int row, int fc, int bc, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
void w_cursor(WINDOW* w, int col, int row);

}  // namespace winlib
