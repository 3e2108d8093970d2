// Text output straight to the write page at screen positions, bypassing the
// windows, through write_cells; and two small helpers.  Screen coordinates,
// 0-based.
#include "winlib/direct_output.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <string_view>

#include "winlib/cell_kit.h"
#include "winlib/cell_output.h"
#include "winlib/video.h"

namespace winlib {

namespace {

// The rows the BIOS and retrace paths build hold this many cells.
constexpr int kMaxStringCells = 132;
constexpr int kMaxBoxRowCells = 136;

int centred(int width, int length) { return width > length ? (width - length) / 2 : 0; }

// n cells from (col, row) on, each made by cell_at(i), through a buffer of
// N cells.  Stored directly, nothing is cut; on the other paths the cells
// past the buffer are left out, as those paths always did.
template <int N, class CellAt>
void write_through_buffer(int col, int row, int n, CellAt cell_at) {
    if (!direct_output()) n = std::min(n, N);
    std::array<cell_t, N> cells;
    for (int done = 0; done < n;) {
        const int chunk = std::min(n - done, N);
        for (int i = 0; i < chunk; ++i) cells[static_cast<std::size_t>(i)] = cell_at(done + i);
        write_cells(col + done, row, cells.data(), chunk);
        done += chunk;
    }
}

}  // namespace

void prints(int col, int row, int fc, int bc, const char* s) {
    if (!s) return;
    const std::string_view text(s);
    const int length = static_cast<int>(text.size());
    if (col == -1) col = centred(screen.cols, length);
    const std::uint8_t attr = cell_kit::attribute(fc, bc);
    write_through_buffer<kMaxStringCells>(col, row, length, [&](int i) {
        return cell_kit::cell_of(attr, static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
    });
}

void printsf(int col, int row, int fc, int bc, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const cell_kit::FormattedText text = cell_kit::format_text(fmt, args);
    va_end(args);
    prints(col, row, fc, bc, text.data());
}

void printc(int col, int row, int fc, int bc, int ch) {
    if (col == -1) col = (screen.cols - 1) / 2;
    put_cell_(col, row, cell_kit::make_cell(fc, bc, ch));
}

void clear_box(int left, int top, int right, int bottom, int fc, int bc, int ch) {
    const cell_t cell = cell_kit::make_cell(fc, bc, ch);
    for (int row = top; row <= bottom; ++row) {
        write_through_buffer<kMaxBoxRowCells>(left, row, right - left + 1, [cell](int) { return cell; });
    }
}

int isinset_(const int* set, int value) {
    if (!set || value == 0) return 0;
    for (; *set; ++set) {
        if (*set == value) return 1;
    }
    return 0;
}

int cvrt_(char* buf, int n) {
    buf[0] = static_cast<char>('0' + n / 10 % 10);
    buf[1] = static_cast<char>('0' + n % 10);
    return 0;
}

}  // namespace winlib
