// Text and colour inside a window: clearing and recolouring the working
// area, characters and strings at window positions (decorations
// included), and the window's cursor (working-area position).
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "winlib/winlib.h"

namespace winlib {

namespace {

bool inside(const WINDOW* w, int col, int row) {
    return col >= 0 && row >= 0 && col < static_cast<int>(w->width) && row < static_cast<int>(w->height);
}

cell_t attribute_of(int fc, int bc) { return static_cast<cell_t>((((bc << 4) + fc) & 0xFF) << 8); }

}  // namespace

void clear_window(WINDOW* w, COLORS* c, int fc, int bc, int ch) {
    if (!w) return;
    if (c) w->p_colors = c;
    // Without a colour record, -1 means white on black.
    if (fc == -1) fc = w->p_colors ? w->p_colors->fc : 7;
    if (bc == -1) bc = w->p_colors ? w->p_colors->bc : 0;
    if (ch == -1) ch = ' ';
    const auto cell = static_cast<cell_t>(attribute_of(fc, bc) | (ch & 0xFF));
    for (unsigned row = 0; row < w->bh; ++row) {
        cell_t* line = w->p_wbuf + row * w->width;
        for (unsigned col = 0; col < w->bw; ++col) line[col] = cell;
    }
    if (w->p_colors) {
        w->p_colors->fc = fc;
        w->p_colors->bc = bc;
    }
    if (w->priority != 0) w_write_(w);
}

void recolor_window(WINDOW* w, int fc, int bc) {
    if (!w) return;
    const cell_t attribute = attribute_of(fc, bc);
    for (unsigned row = 0; row < w->bh; ++row) {
        cell_t* line = w->p_wbuf + row * w->width;
        for (unsigned col = 0; col < w->bw; ++col) line[col] = static_cast<cell_t>(attribute | (line[col] & 0xFF));
    }
    if (w->p_colors) {
        w->p_colors->fc = fc;
        w->p_colors->bc = bc;
    }
    if (w->priority != 0) w_write_(w);
}

void w_printc(WINDOW* w, int col, int row, int fc, int bc, int ch) {
    if (!w) return;
    if (col == -1) col = (static_cast<int>(w->width) - 1) / 2;
    if (row == -1) row = (static_cast<int>(w->height) - 1) / 2;
    if (!inside(w, col, row)) return;
    w->ptr[row * w->width + col] = static_cast<cell_t>(attribute_of(fc, bc) | (ch & 0xFF));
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
    const cell_t attribute = attribute_of(fc, bc);
    cell_t* cells = w->ptr + row * w->width + col;
    for (int i = 0; i < n; ++i) cells[i] = static_cast<cell_t>(attribute | static_cast<unsigned char>(s[i]));
    if (w->priority != 0) w_writer_(w, row);
}

void w_printsf(WINDOW* w, int col, int row, int fc, int bc, const char* fmt, ...) {
    static char buffer[266];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    w_prints(w, col, row, fc, bc, buffer);
}

void w_cursor(WINDOW* w, int col, int row) {
    if (!w) return;
    w->cursor_col = static_cast<unsigned>(col);
    w->cursor_row = static_cast<unsigned>(row);
    if (w->priority == 0) return;
    const int b = w->p_border ? 1 : 0;
    const int type = w->p_shadow ? w->p_shadow->type : 0;
    const int dc = (type == 1 || type == 3) ? 1 : 0;
    const int dr = (type == 1 || type == 2) ? 1 : 0;
    cursorx(w->sfcol + col + b + dc, w->sfrow + row + b + dr, screen.active_page);
}

}  // namespace winlib
