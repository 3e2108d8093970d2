// Where the panel puts things, shared by every part of the program.
//
// Coordinates: screen positions (column, row) from 0 at the top-left cell;
// window positions from 0 at a window's outer corner.  Window position
// (c, r) of the panel window is screen position (c, r + 3).
#pragma once

#include <cstdint>

namespace rxpanel {

// The bottom border row of the panel window doubles as a status line.
inline constexpr int kStatusRow = 24;         // screen row
inline constexpr int kPromptCol = 40;         // menus' and memory mode's prompts
inline constexpr int kPanelTop = 3;           // screen row of the panel window's row 0
inline constexpr int kPortNameCol = 3;        // the port's name on the status line
inline constexpr int kNetMarkCol = 8;         // the control port's mark, " NET n "
inline constexpr int kNetMarkWidth = 7;
inline constexpr int kLineMarkWidth = 6;      // the shared line's, " LINE ", right of it (or at kNetMarkCol)
inline constexpr int kPortNoteCol = 7;        // " NOT OPEN: ..." right of the port name
inline constexpr int kPortNoteAfterNetCol = 15;  // ... or right of the marks
inline constexpr std::uint8_t kFrameAttribute = 0x1F;  // the status line's texts: bright white on blue

// The indicator mark and a cleared slot, both yellow on blue.
inline constexpr char kMark = 0x04;
inline constexpr char kNotchMenuMark = static_cast<char>(0xF9);
inline constexpr std::uint8_t kRule = 0xC4;   // single horizontal line

// Power slots, drawn by the shell and the power menu, never by the decoder.
inline constexpr int kPowerCol = 33, kPowerOnRow = 7, kPowerOffRow = 8;

}  // namespace rxpanel
