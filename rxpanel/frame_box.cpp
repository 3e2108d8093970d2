// The frame that start-up draws around the frequency group: box characters
// straight onto the write page through the library's one cell output (which
// picks the BIOS, retrace-synchronised or direct path), the inside left
// alone.  The frame belongs to no window.
//
// Coordinates: screen positions.
#include "frame_box.h"

#include <array>
#include <vector>

#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

// Box characters in the order select_boxchar_ gives them.
enum BoxChar { kTopLeft, kHorizontal, kTopRight, kVertical, kBottomRight, kBottomLeft };

// The BIOS and retrace-synchronised paths have always built a row in a
// buffer of 265 bytes: 131 cells and a closing 0 cell.  A wider frame is
// refused there, as it always was.
constexpr int kRowBufferBytes = 265;
constexpr int kMaxFrameCols = (kRowBufferBytes - 2) / 2;

}  // namespace

// A frame on the current output path; the inside is not touched.  0, or -1
// when the frame is wider than a row buffer on a path that builds one.
std::int16_t my_box(std::uint16_t fcol, std::uint16_t frow, std::uint16_t lcol, std::uint16_t lrow, std::uint16_t h,
                    std::uint16_t v, std::uint16_t fcolor, std::uint16_t bcolor) {
    const std::uint8_t* box = select_boxchar_(h, v);
    const std::array<std::uint8_t, 6> bc{box[0], box[1], box[2], box[3], box[4], box[5]};
    const auto att = static_cast<cell_t>(((bcolor * 16 + fcolor) & 0xFF) << 8);
    auto cell = [att](std::uint8_t ch) { return static_cast<cell_t>(att | ch); };
    const int width = lcol - fcol + 1;
    if (width <= 0 || lrow < frow) return 0;
    if (!direct_output() && width > kMaxFrameCols) return -1;

    std::vector<cell_t> row(static_cast<std::size_t>(width), cell(bc[kHorizontal]));
    row.front() = cell(bc[kTopLeft]);
    row.back() = cell(bc[kTopRight]);
    write_cells(fcol, frow, row.data(), width);
    row.front() = cell(bc[kBottomLeft]);
    row.back() = cell(bc[kBottomRight]);
    write_cells(fcol, lrow, row.data(), width);
    for (int r = frow + 1; r < lrow; ++r) {
        put_cell_(fcol, r, cell(bc[kVertical]));
        put_cell_(lcol, r, cell(bc[kVertical]));
    }
    return 0;
}

}  // namespace rxpanel
