// How a cell of the adapter looks in a terminal.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace term {

// How one cell looks in a terminal that offers the given number of colours
// (16 or more, 8, or 0 for none).  Colours are PC colour numbers 0-15 after
// the palette; on 8 colours a bright foreground is 0-7 with bold.
struct CellLook {
    char32_t glyph;
    int fg, bg;
    bool bold, blink, underline, reverse;
};
CellLook look_of(std::uint8_t ch, std::uint8_t attr, const DisplayView& view, int colours);

}  // namespace term
