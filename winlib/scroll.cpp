// Scrolling and panning a window's working area: its own cells, or the view
// of the virtual screen it shows.  Working-area coordinates.
#include "winlib/scroll.h"

#include <cstring>

#include "winlib/cell_kit.h"
#include "winlib/video.h"
#include "winlib/virtual_screen.h"
#include "winlib/window_stack.h"

namespace winlib {

namespace {

cell_t* work_row(WINDOW* w, unsigned row) {
    return w->p_wbuf + static_cast<std::size_t>(row) * w->width;
}

// Scrolls the working area's own cells by n rows (n limited to bh).
void scroll_cells(WINDOW* w, int n, int fc, int bc) {
    const int bh = static_cast<int>(w->bh);
    if (n > bh) n = bh;
    if (n < -bh) n = -bh;
    const cell_t blank = cell_kit::make_cell(fc, bc, ' ');
    const std::size_t bytes = static_cast<std::size_t>(w->bw) * sizeof(cell_t);
    if (n > 0) {
        for (int r = n; r < bh; ++r)
            std::memmove(work_row(w, static_cast<unsigned>(r - n)), work_row(w, static_cast<unsigned>(r)),
                         bytes);
        for (int r = bh - n; r < bh; ++r)
            for (unsigned c = 0; c < w->bw; ++c) work_row(w, static_cast<unsigned>(r))[c] = blank;
    } else {
        const int m = -n;
        for (int r = bh - 1 - m; r >= 0; --r)
            std::memmove(work_row(w, static_cast<unsigned>(r + m)), work_row(w, static_cast<unsigned>(r)),
                         bytes);
        for (int r = 0; r < m; ++r)
            for (unsigned c = 0; c < w->bw; ++c) work_row(w, static_cast<unsigned>(r))[c] = blank;
    }
    if (w->priority != 0) w_write_(w);
}

// The largest first row or column a view may start at (never negative, so
// that a virtual screen smaller than the view is shown from its start).
int last_start(unsigned extent, unsigned view) {
    return extent > view ? static_cast<int>(extent - view) : 0;
}

}  // namespace

int scroll_window(WINDOW* w, int n, int fc, int bc) {
    if (w == nullptr) return 0;
    VSCREEN* v = w->p_vs;
    if (n == 0) return v != nullptr ? v->wfrow : 0;
    const bool was_hidden = curs(0) == -1;
    if (v == nullptr) {
        scroll_cells(w, n, fc, bc);
    } else {
        const long height = static_cast<long>(v->height);
        if (n > 0) {
            if (static_cast<long>(v->wfrow) + n + static_cast<long>(w->bh) <= height)
                v->wfrow += n;
            else
                v->wfrow = last_start(v->height, w->bh);
        } else {
            if (static_cast<long>(v->wfrow) + n > 0)
                v->wfrow += n;
            else
                v->wfrow = 0;
        }
        w_load_vs(w, v, v->wfcol, v->wfrow);
    }
    if (!was_hidden) curs(1);
    return v != nullptr ? v->wfrow : 0;
}

int pan_window(WINDOW* w, int n) {
    if (w == nullptr || w->p_vs == nullptr) return -1;
    VSCREEN* v = w->p_vs;
    const bool was_hidden = curs(0) == -1;
    const long width = static_cast<long>(v->width);
    if (n > 0) {
        if (static_cast<long>(v->wfcol) + n + static_cast<long>(w->bw) < width)
            v->wfcol += n;
        else
            v->wfcol = last_start(v->width, w->bw);
    } else if (n < 0) {
        if (static_cast<long>(v->wfcol) + n > 0)
            v->wfcol += n;
        else
            v->wfcol = 0;
    }
    w_load_vs(w, v, v->wfcol, v->wfrow);
    if (!was_hidden) curs(1);
    return v->wfcol;
}

}  // namespace winlib
