// A frame drawn straight onto the screen.
#pragma once

#include <cstdint>

namespace rxpanel {

// Corners (fcol, frow) and (lcol, lrow), line selectors h and v ('s' single,
// 'd' double), colours.  0, or -1 when the row buffer cannot be had.
std::int16_t my_box(std::uint16_t fcol, std::uint16_t frow, std::uint16_t lcol, std::uint16_t lrow,
                    std::uint16_t h, std::uint16_t v, std::uint16_t fcolor, std::uint16_t bcolor);

}  // namespace rxpanel
