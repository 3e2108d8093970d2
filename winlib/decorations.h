// Window decorations drawn into the window's own cells: the shadow along
// two sides and the border box.  Both shrink the working area.
#pragma once

#include <cstdint>

#include "winlib/window.h"

namespace winlib {

// With no record given and none kept, a border drawn from four explicit
// values is remembered in a record the library keeps for the window, so
// the window counts as bordered (w_cursor, vs_writec_) and -1 later takes
// those values.  Without a record, -1 draws nothing.
void border_window(WINDOW* w, BORDER* b, int hch, int vch, int fc, int bc);
int shadow_window(WINDOW* w, SHADOW* s, int type, int color, int ch);

// Six characters: top-left, horizontal, top-right, vertical, bottom-right,
// bottom-left; static storage rebuilt by every call.
std::uint8_t* select_boxchar_(int hch, int vch);

}  // namespace winlib
