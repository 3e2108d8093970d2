// Virtual screens: grids of cells that windows show a rectangle of.
// Virtual-screen coordinates (column, row from 0) unless a name says
// otherwise; a window's view is given in working-area coordinates.
#include "winlib/virtual_screen.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "winlib/cell_kit.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"

namespace winlib {

VSCREEN* vs_chain[256];

namespace {

using cell_kit::make_cell;

// Cell (col, row) of a virtual screen; the index is taken in 64 bits so that
// large screens never wrap.
cell_t* vs_cell(VSCREEN* vs, unsigned col, unsigned row) {
    return vs->p_buf + static_cast<std::size_t>(row) * vs->width + col;
}

// Working-area cell (col, row) of a window.
cell_t* work_cell(WINDOW* w, unsigned col, unsigned row) {
    return w->p_wbuf + static_cast<std::size_t>(row) * w->width + col;
}

bool is_displayed(const WINDOW* w) { return w != nullptr && w->priority != 0; }

// A format that stores every character unchanged: used while a virtual
// screen has none, so that vs_putc never reads through a NULL format.
FORMAT raw_format = {1, 0, 8, 0, 0, {}};

// The window that shows vs, or NULL.  A window that was released, or that
// shows another virtual screen since, is forgotten: p_win is compared with
// the live windows before it is followed.
WINDOW* viewer(VSCREEN* vs) {
    if (vs->p_win == nullptr) return nullptr;
    for (WINDOW* w : w_chain)
        if (w == vs->p_win && w->p_vs == vs) return w;
    vs->p_win = nullptr;
    return nullptr;
}

// Window cursor to the virtual cursor when that lies in a displayed view.
void follow_cursor(VSCREEN* vs) {
    WINDOW* w = viewer(vs);
    if (!is_displayed(w)) return;
    if (!isdisplayed_(vs, static_cast<int>(vs->cursor_col), static_cast<int>(vs->cursor_row)))
        return;
    w_cursor(w, static_cast<int>(vs->cursor_col) - vs->wfcol,
             static_cast<int>(vs->cursor_row) - vs->wfrow);
}

// After vs_putc: the stored cell goes to the screen when it is in the view
// (wherever the cursor went), and the window cursor follows the virtual one.
int finish_putc(VSCREEN* vs, bool stored, unsigned col, unsigned row) {
    if (stored) vs_writec_(vs, static_cast<int>(col), static_cast<int>(row));
    follow_cursor(vs);
    return 0;
}

int new_line(VSCREEN* vs) {
    if (vs->cursor_row + 1 >= vs->height) return -1;
    ++vs->cursor_row;
    vs->cursor_col = 0;
    return finish_putc(vs, false, 0, 0);
}

}  // namespace

int create_virtual_screen(VSCREEN** pvs, int width, int height) {
    if (pvs == nullptr) return -1;
    *pvs = static_cast<VSCREEN*>(std::calloc(1, sizeof(VSCREEN)));
    if (*pvs == nullptr) return -1;
    const unsigned w = width > 0 ? static_cast<unsigned>(width) : 0;
    const unsigned h = height > 0 ? static_cast<unsigned>(height) : 0;
    const std::size_t cells = static_cast<std::size_t>(w) * h;
    // At least one cell, so that an empty screen still has a buffer.
    (*pvs)->p_buf = static_cast<cell_t*>(std::calloc(cells > 0 ? cells : 1, sizeof(cell_t)));
    if ((*pvs)->p_buf == nullptr) {
        std::free(*pvs);
        *pvs = nullptr;
        return -2;
    }
    (*pvs)->width = w;
    (*pvs)->height = h;
    (*pvs)->cursor_col = 0;
    (*pvs)->cursor_row = 0;
    for (int id = 1; id <= kMaxVirtualScreens; ++id) {
        if (vs_chain[id] == nullptr) {
            vs_chain[id] = *pvs;
            (*pvs)->id = id;
            (*pvs)->fname = nullptr;
            return id;
        }
    }
    // The record stays with the caller, as the window layer's creation
    // does; release it here so that a failed creation leaks nothing.
    std::free((*pvs)->p_buf);
    std::free(*pvs);
    *pvs = nullptr;
    return -3;
}

void free_virtual_screen(VSCREEN** pvs) {
    if (pvs == nullptr || *pvs == nullptr) return;
    VSCREEN* vs = *pvs;
    if (vs->id >= 1 && vs->id <= kMaxVirtualScreens && vs_chain[vs->id] == vs)
        vs_chain[vs->id] = nullptr;
    for (WINDOW* w : w_chain)
        if (w != nullptr && w->p_vs == vs) w->p_vs = nullptr;
    std::free(vs->p_buf);
    std::free(vs);
    *pvs = nullptr;
}

int w_load_vs(WINDOW* w, VSCREEN* vs, int col, int row) {
    if (w == nullptr || vs == nullptr) return -1;
    w->p_vs = vs;
    vs->wfcol = col;
    vs->wfrow = row;
    vs->p_win = w;
    for (unsigned i = 0; i < w->bh; ++i) {
        const long r = static_cast<long>(row) + i;
        if (r >= static_cast<long>(vs->height)) break;
        if (r < 0) continue;  // a view above the first row keeps those cells
        for (unsigned j = 0; j < w->bw; ++j) {
            const long c = static_cast<long>(col) + j;
            if (c >= static_cast<long>(vs->width)) break;
            if (c < 0) continue;
            *work_cell(w, j, i) = *vs_cell(vs, static_cast<unsigned>(c), static_cast<unsigned>(r));
        }
    }
    if (is_displayed(w)) w_write_(w);
    return 0;
}

namespace {

// Resolves the clearing colours: -1 takes the record's, others are stored.
void resolve_colors(VSCREEN* vs, COLORS* c, int& fc, int& bc) {
    if (c != nullptr) vs->p_colors = c;
    COLORS* pc = vs->p_colors;
    const COLORS& record = cell_kit::colors_or_default(pc);
    if (fc == -1)
        fc = record.fc;
    else if (pc != nullptr)
        pc->fc = fc;
    if (bc == -1)
        bc = record.bc;
    else if (pc != nullptr)
        pc->bc = bc;
}

}  // namespace

void clear_virtual_screen(VSCREEN* vs, COLORS* c, int fc, int bc, int ch) {
    if (vs == nullptr) return;
    resolve_colors(vs, c, fc, bc);
    const cell_t cell = make_cell(fc, bc, ch == -1 ? ' ' : ch);
    const std::size_t cells = static_cast<std::size_t>(vs->width) * vs->height;
    for (std::size_t i = 0; i < cells; ++i) vs->p_buf[i] = cell;
}

void vs_clear(VSCREEN* vs, COLORS* c, int left, int top, int right, int bottom, int fc, int bc,
              int ch) {
    if (vs == nullptr) return;
    resolve_colors(vs, c, fc, bc);
    const cell_t cell = make_cell(fc, bc, ch == -1 ? ' ' : ch);
    const long l = left < 0 ? 0 : left;
    const long t = top < 0 ? 0 : top;
    const long r = right > static_cast<long>(vs->width) ? static_cast<long>(vs->width) : right;
    const long b = bottom > static_cast<long>(vs->height) ? static_cast<long>(vs->height) : bottom;
    for (long y = t; y < b; ++y)
        for (long x = l; x < r; ++x)
            *vs_cell(vs, static_cast<unsigned>(x), static_cast<unsigned>(y)) = cell;
}

int vs_printc(VSCREEN* vs, int col, int row, int fc, int bc, int ch) {
    if (vs == nullptr || vs->width == 0 || vs->height == 0) return -1;
    if (col == -1) col = static_cast<int>((vs->width - 1) / 2);
    if (row == -1) row = static_cast<int>((vs->height - 1) / 2);
    if (col < 0 || row < 0) return -1;
    if (static_cast<unsigned>(col) > vs->width - 1 || static_cast<unsigned>(row) > vs->height - 1)
        return -1;
    *vs_cell(vs, static_cast<unsigned>(col), static_cast<unsigned>(row)) = make_cell(fc, bc, ch);
    if (vs->p_win != nullptr) vs_writec_(vs, col, row);
    return 0;
}

int vs_prints(VSCREEN* vs, int col, int row, int fc, int bc, const char* s) {
    if (s == nullptr) return 0;
    // -1 centres the whole string, not its first character.
    if (vs != nullptr && col == -1) {
        const long n = static_cast<long>(std::strlen(s));
        col = n < static_cast<long>(vs->width) ? static_cast<int>((vs->width - n) / 2) : 0;
    }
    for (int i = 0; s[i] != '\0'; ++i)
        if (vs_printc(vs, col + i, row, fc, bc, static_cast<unsigned char>(s[i])) != 0) return -1;
    return 0;
}

int vs_printsf(VSCREEN* vs, int col, int row, int fc, int bc, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const cell_kit::FormattedText text = cell_kit::format_text(fmt, args);
    va_end(args);
    return vs_prints(vs, col, row, fc, bc, text.data());
}

int vs_putc(VSCREEN* vs, int fc, int bc, int ch) {
    if (vs == nullptr) return -1;
    if (vs->cursor_col >= vs->width || vs->cursor_row >= vs->height) return -1;
    FORMAT* f = vs->p_format != nullptr ? vs->p_format : &raw_format;
    int c = ch & 0xFF;
    bool backspace = false;

    if (f->f_raw == 0) {
        if (c == '\r') {
            switch (f->f_eol) {
                case 0:
                    vs->cursor_col = 0;
                    return finish_putc(vs, false, 0, 0);
                case 2: return new_line(vs);
                case 8: return 0;
                default: return -1;
            }
        } else if (c == '\n') {
            switch (f->f_eol) {
                case 0:
                    if (vs->cursor_row + 1 >= vs->height) return -1;
                    ++vs->cursor_row;
                    return finish_putc(vs, false, 0, 0);
                case 6: return new_line(vs);
                case 8: return 0;
                default: return -1;
            }
        } else if (c == '\b') {
            if (f->bspace == 0x5300) c = ' ';
            if (vs->cursor_col > 0) {
                --vs->cursor_col;
            } else if (vs->cursor_row > 0) {
                --vs->cursor_row;
                vs->cursor_col = vs->width - 1;
            } else {
                return -1;
            }
            backspace = true;
        } else if (c == '\t' && f->tabsize != 0) {
            const unsigned stop = static_cast<unsigned>(std::abs(f->tabsize));
            const int old_raw = f->f_raw;
            f->f_raw = 1;
            do {
                if (vs_putc(vs, fc, bc, ' ') != 0) break;
            } while (vs->cursor_col % stop != 0);
            f->f_raw = old_raw;
            return 0;
        } else if (c == '\t') {
            // tabsize 0: stored as a character
        } else if (c < 32 || c == 127) {
            if (f->cntrls[c == 127 ? 32 : c] == 0) return 0;
        } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            if (f->case_use == 21)
                c &= ~0x20;
            else if (f->case_use == 22)
                c |= 0x20;
        }
    }

    const unsigned col = vs->cursor_col;
    const unsigned row = vs->cursor_row;
    *vs_cell(vs, col, row) = make_cell(fc, bc, c);
    if (!backspace) {
        if (vs->cursor_col == vs->width - 1) {
            vs->cursor_col = 0;
            ++vs->cursor_row;
        } else {
            ++vs->cursor_col;
        }
    }
    return finish_putc(vs, true, col, row);
}

void vs_cursor(VSCREEN* vs, int col, int row) {
    if (vs == nullptr) return;
    vs->cursor_col = static_cast<unsigned>(col);
    vs->cursor_row = static_cast<unsigned>(row);
    follow_cursor(vs);
}

int isdisplayed_(VSCREEN* vs, int col, int row) {
    if (vs == nullptr) return 0;
    const WINDOW* w = viewer(vs);
    if (w == nullptr) return 0;
    return static_cast<unsigned>(col - vs->wfcol) < w->bw &&
                   static_cast<unsigned>(row - vs->wfrow) < w->bh
               ? 1
               : 0;
}

void vs_writec_(VSCREEN* vs, int col, int row) {
    if (!isdisplayed_(vs, col, row)) return;
    if (col < 0 || row < 0 || static_cast<unsigned>(col) >= vs->width ||
        static_cast<unsigned>(row) >= vs->height)
        return;
    WINDOW* w = viewer(vs);
    const unsigned wc = static_cast<unsigned>(col - vs->wfcol);
    const unsigned wr = static_cast<unsigned>(row - vs->wfrow);
    *work_cell(w, wc, wr) = *vs_cell(vs, static_cast<unsigned>(col), static_cast<unsigned>(row));
    // An undisplayed window has no place on the screen to write to.
    if (!is_displayed(w)) return;
    const cell_kit::Offset origin = cell_kit::work_origin(w->p_border, w->p_shadow);
    w_writec_(w, static_cast<int>(wc) + origin.col, static_cast<int>(wr) + origin.row);
}

}  // namespace winlib
