// Texts that leave the cursor after them: the port name, the suspend
// message, the frame line put back and the typed channel's echo.  Cells at
// screen positions (0-based) with a whole attribute byte, written through
// the window library like every other cell the panel writes.
#pragma once

#include <cstdint>
#include <string_view>

namespace rxpanel {

// Writes text from screen position (col, row) in the attribute; the cursor
// ends on the cell after it.
void put_text_at(int col, int row, std::uint8_t attribute, std::string_view text);
// Puts the cursor on screen position (col, row).
void put_cursor_at(int col, int row);
// Echoes a typed character at the cursor, as a console does: BEL shows
// nothing, BS and CR move the cursor, LF moves it down (scrolling the screen
// from the last row), anything else is a cell in the normal attribute (07h).
void echo_at_cursor(char c);

}  // namespace rxpanel
