// Texts that leave the cursor after them.  Screen positions, 0-based.
#include "cursor_text.h"

#include <algorithm>
#include <array>

#include "winlib/winlib.h"

namespace rxpanel {

namespace {

constexpr std::uint8_t kNormalAttribute = 0x07;  // the console's, which the echo has always had
constexpr int kRows = 25;                        // the console's rows, whatever the adapter says

winlib::cell_t cell_of(std::uint8_t attribute, char c) {
    return static_cast<winlib::cell_t>((attribute << 8) | static_cast<unsigned char>(c));
}

// The whole screen one row up, the last row blank in the normal attribute.
void scroll_screen_up() {
    const int cols = winlib::screen.cols;
    for (int row = 1; row < kRows; ++row)
        for (int col = 0; col < cols; ++col)
            winlib::put_cell_(col, row - 1, winlib::load_cell_(winlib::video.w_addr + (row * cols + col) * 2));
    for (int col = 0; col < cols; ++col) winlib::put_cell_(col, kRows - 1, cell_of(kNormalAttribute, ' '));
}

}  // namespace

void put_text_at(int col, int row, std::uint8_t attribute, std::string_view text) {
    std::array<winlib::cell_t, 80> cells{};
    const int n = static_cast<int>(std::min(text.size(), cells.size()));
    for (int i = 0; i < n; ++i)
        cells[static_cast<std::size_t>(i)] = cell_of(attribute, text[static_cast<std::size_t>(i)]);
    winlib::write_cells(col, row, cells.data(), n);
    put_cursor_at(col + n, row);
}

void put_cursor_at(int col, int row) { winlib::cursor(col, row); }

void echo_at_cursor(char c) {
    int col = 0, row = 0;
    winlib::get_cursor_position(&col, &row);
    switch (c) {
        case '\a': return;
        case '\b':
            if (col > 0) --col;
            break;
        case '\r': col = 0; break;
        case '\n': ++row; break;
        default:
            winlib::put_cell_(col, row, cell_of(kNormalAttribute, c));
            if (++col >= winlib::screen.cols) {
                col = 0;
                ++row;
            }
    }
    if (row >= kRows) {
        scroll_screen_up();
        row = kRows - 1;
    }
    put_cursor_at(col, row);
}

}  // namespace rxpanel
