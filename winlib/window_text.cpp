// Text and colour inside a window: clearing and recolouring the working
// area, characters and strings at window positions (decorations
// included), and the window's cursor (working-area position).
#include "winlib/window_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "winlib/cell_kit.h"
#include "winlib/video.h"
#include "winlib/window_stack.h"

namespace winlib {

namespace {

bool inside(const WINDOW* w, int col, int row) {
    return col >= 0 && row >= 0 && col < static_cast<int>(w->width) && row < static_cast<int>(w->height);
}

// Gives every working-area cell new_cell(cell), keeps fc and bc in the
// window's colour record, and shows the result when displayed.
template <class NewCell>
void repaint_work_area(WINDOW* w, int fc, int bc, NewCell new_cell) {
    for (unsigned row = 0; row < w->bh; ++row) {
        cell_t* line = w->p_wbuf + row * w->width;
        for (unsigned col = 0; col < w->bw; ++col) line[col] = new_cell(line[col]);
    }
    if (w->p_colors) {
        w->p_colors->fc = fc;
        w->p_colors->bc = bc;
    }
    if (w->priority != 0) w_write_(w);
}

}  // namespace

void clear_window(WINDOW* w, COLORS* c, int fc, int bc, int ch) {
    if (!w) return;
    if (c) w->p_colors = c;
    const COLORS& record = cell_kit::colors_or_default(w->p_colors);
    if (fc == -1) fc = record.fc;
    if (bc == -1) bc = record.bc;
    if (ch == -1) ch = ' ';
    const cell_t cell = cell_kit::make_cell(fc, bc, ch);
    repaint_work_area(w, fc, bc, [cell](cell_t) { return cell; });
}

void recolor_window(WINDOW* w, int fc, int bc) {
    if (!w) return;
    const std::uint8_t attribute = cell_kit::attribute(fc, bc);
    repaint_work_area(w, fc, bc, [attribute](cell_t old) { return cell_kit::recoloured(old, attribute); });
}

void w_printc(WINDOW* w, int col, int row, int fc, int bc, int ch) {
    if (!w) return;
    if (col == -1) col = (static_cast<int>(w->width) - 1) / 2;
    if (row == -1) row = (static_cast<int>(w->height) - 1) / 2;
    if (!inside(w, col, row)) return;
    w->ptr[row * w->width + col] = cell_kit::make_cell(fc, bc, ch);
    if (w->priority != 0) w_writer_(w, row);
}

void w_prints(WINDOW* w, int col, int row, int fc, int bc, const char* s) {
    if (!w || !s) return;
    const int length = static_cast<int>(std::strlen(s));
    const int width = static_cast<int>(w->width);
    if (col == -1) col = width > length ? (width - length) / 2 : 0;
    if (row == -1) row = (static_cast<int>(w->height) - 1) / 2;
    if (!inside(w, col, row)) return;
    // A string longer than the rest of the row is cut at the row's end.
    const int n = std::min(length, width - col);
    const std::uint8_t attribute = cell_kit::attribute(fc, bc);
    cell_t* cells = w->ptr + row * w->width + col;
    for (int i = 0; i < n; ++i) cells[i] = cell_kit::cell_of(attribute, static_cast<unsigned char>(s[i]));
    if (w->priority != 0) w_writer_(w, row);
}

void w_printsf(WINDOW* w, int col, int row, int fc, int bc, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const cell_kit::FormattedText text = cell_kit::format_text(fmt, args);
    va_end(args);
    w_prints(w, col, row, fc, bc, text.data());
}

void w_cursor(WINDOW* w, int col, int row) {
    if (!w) return;
    w->cursor_col = static_cast<unsigned>(col);
    w->cursor_row = static_cast<unsigned>(row);
    if (w->priority == 0) return;
    const cell_kit::Offset origin = cell_kit::work_origin(w->p_border, w->p_shadow);
    cursorx(w->sfcol + col + origin.col, w->sfrow + row + origin.row, screen.active_page);
}

}  // namespace winlib
