// The frame that start-up draws around the frequency group: box characters
// straight into screen memory on the current output path, the inside left
// alone.  The frame belongs to no window.
//
// Coordinates: screen positions.
#include "frame_box.h"

#include <array>
#include <memory>
#include <new>

#include "winlib/winlib.h"

using namespace winlib;

namespace {

// Box characters in the order select_boxchar_ gives them.
enum BoxChar { kTopLeft, kHorizontal, kTopRight, kVertical, kBottomRight, kBottomLeft };

// The row buffer of the snow and BIOS paths: 265 bytes, room for 131 cells
// and the closing 0 cell.
constexpr int kRowBufferBytes = 265;
constexpr int kMaxFrameCols = (kRowBufferBytes - 2) / 2;

}  // namespace

// A frame straight into screen memory on the current output path; the
// inside is not touched.  0, or -1 when the row buffer cannot be had.
std::int16_t my_box(std::uint16_t fcol, std::uint16_t frow, std::uint16_t lcol, std::uint16_t lrow, std::uint16_t h,
                    std::uint16_t v, std::uint16_t fcolor, std::uint16_t bcolor) {
    const std::uint8_t* box = select_boxchar_(h, v);
    const std::array<std::uint8_t, 6> bc{box[0], box[1], box[2], box[3], box[4], box[5]};
    const auto att = static_cast<cell_t>(((bcolor * 16 + fcolor) & 0xFF) << 8);
    auto cell = [att](std::uint8_t ch) { return static_cast<cell_t>(att | ch); };
    const int width = lcol - fcol + 1;

    if (!BIOS && !SNOW) {
        auto* page = reinterpret_cast<cell_t*>(video.w_addr);
        auto at = [&](int col, int row) -> cell_t& { return page[row * screen.cols + col]; };
        for (int c = fcol + 1; c < lcol; ++c) at(c, frow) = at(c, lrow) = cell(bc[kHorizontal]);
        at(fcol, frow) = cell(bc[kTopLeft]);
        at(lcol, frow) = cell(bc[kTopRight]);
        at(fcol, lrow) = cell(bc[kBottomLeft]);
        at(lcol, lrow) = cell(bc[kBottomRight]);
        for (int r = frow + 1; r < lrow; ++r) at(fcol, r) = at(lcol, r) = cell(bc[kVertical]);
        return 0;
    }

    if (width > kMaxFrameCols) return -1;
    std::unique_ptr<cell_t[]> rowbuf(new (std::nothrow) cell_t[kRowBufferBytes / 2 + 1]());
    if (!rowbuf) return -1;
    cell_t* cells = rowbuf.get();
    cells[0] = cell(bc[kTopLeft]);
    for (int i = 1; i < width - 1; ++i) cells[i] = cell(bc[kHorizontal]);
    cells[width - 1] = cell(bc[kTopRight]);
    cells[width] = 0;

    if (BIOS) {
        const cell_t side[2] = {cell(bc[kVertical]), 0};
        auto put = [](int col, int row, const cell_t* p) {
            cursorx(col, row, screen.write_page);
            bios_puts(p);
        };
        put(fcol, frow, cells);
        cells[0] = cell(bc[kBottomLeft]);
        cells[width - 1] = cell(bc[kBottomRight]);
        put(fcol, lrow, cells);
        for (int r = frow + 1; r < lrow; ++r) {
            put(fcol, r, side);
            put(lcol, r, side);
        }
        return 0;
    }

    auto addr = [](int col, int row) { return video.w_addr + (row * screen.cols + col) * 2; };
    snow_write_(addr(fcol, frow), cells, width);
    cells[0] = cell(bc[kBottomLeft]);
    cells[width - 1] = cell(bc[kBottomRight]);
    snow_write_(addr(fcol, lrow), cells, width);
    for (int r = frow + 1; r < lrow; ++r) {
        snow_writec_(addr(fcol, r), cell(bc[kVertical]));
        snow_writec_(addr(lcol, r), cell(bc[kVertical]));
    }
    return 0;
}
