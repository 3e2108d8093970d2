// The two types every part of the library passes around: a cell of the
// text screen and a "far" pointer into the substitute PC's memory.
#pragma once

#include <cstdint>

namespace winlib {

// A cell: character (code page 437) low, attribute high.  Attribute =
// background * 16 + foreground; bit 7 blinks while blinking is on.
using cell_t = std::uint16_t;

// "far" pointers: plain pointers into pc_memory().
using far_ptr = std::uint8_t*;

}  // namespace winlib
