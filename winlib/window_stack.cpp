// Displaying and hiding windows: the priority stack, the ownership map
// (which window's cell each screen cell shows) and the writers that copy a
// window's own cells to the write page.  Window coordinates, except where
// a name says screen.
#include "winlib/window_stack.h"

#include <algorithm>

#include "winlib/cell_output.h"
#include "winlib/video.h"

namespace winlib {

namespace {

// Keeps displayed windows in a stack of levels and derives from it a map that names the owner of a
// screen cell. display_window places a window, enters it in the stack, which renews the map, and
// then writes its cells; hide_window takes it out and redraws its rectangle from whichever windows
// the map now names. The writers consult the map to skip covered cells, so stack and map must be
// settled before cells are written.
bool in_matrix(int col, int row) { return col >= 0 && row >= 0 && col < kMatrixCols && row < kMatrixRows; }

// A screen cell that may be written: on the screen and covered by the map.
bool writable(int col, int row) { return in_matrix(col, row) && col < screen.cols && row < screen.rows; }

bool valid_shadow_type(int type) { return type >= 1 && type <= 4; }

// The two corners a shadow leaves to what lies beneath.
bool unowned_corner(const WINDOW* w, int col, int row) {
    if (!w->p_shadow) return false;
    const int last_col = static_cast<int>(w->width) - 1;
    const int last_row = static_cast<int>(w->height) - 1;
    // On a 10 by 5 window, type 1 leaves out (9, 0) and (0, 4); type 2 leaves out (0, 0) and (9,
    // 4).
    switch (w->p_shadow->type) {
        case 1:
        case 4: return (row == 0 && col == last_col) || (row == last_row && col == 0);
        case 2:
        case 3: return (row == 0 && col == 0) || (row == last_row && col == last_col);
        default: return false;
    }
}

void claim(const WINDOW* w) {
    if (w->p_shadow && !valid_shadow_type(w->p_shadow->type)) return;
    const auto id = static_cast<std::uint8_t>(w->id);
    for (int row = 0; row < static_cast<int>(w->height); ++row) {
        for (int col = 0; col < static_cast<int>(w->width); ++col) {
            const int sc = w->sfcol + col;
            const int sr = w->sfrow + row;
            if (in_matrix(sc, sr) && !unowned_corner(w, col, row)) s_matrix[sr][sc] = id;
        }
    }
}

// Visits the levels from `from` down to `to`; the top-most window that
// covers a cell is the last to claim it.
void claim_pass(int from, int to) {
    for (int level = std::min(from, kBackgroundLevel); level >= std::max(to, 0); --level) {
        if (const WINDOW* w = w_priority[level]) claim(w);
    }
}

// Writes cells [first, first + n) of one window row to the screen, as one run.
void write_run(const WINDOW* w, int row, int first, int n) {
    write_cells(w->sfcol + first, w->sfrow + row, w->ptr + row * w->width + first, n);
}

void write_row(const WINDOW* w, int row) {
    const int sr = w->sfrow + row;
    const int width = static_cast<int>(w->width);
    // The top-most window without a shadow owns all of its cells.
    const bool all_own = w->priority == 1 && !w->p_shadow;
    const auto id = static_cast<std::uint8_t>(w->id);
    int col = 0;
    while (col < width) {
        const int sc = w->sfcol + col;
        // Neighbouring own cells are gathered into one run: with cells 3-5 of a 10-cell row
        // covered, the runs are 0-2 and 6-9.
        if (!writable(sc, sr) || (!all_own && s_matrix[sr][sc] != id)) {
            ++col;
            continue;
        }
        int end = col + 1;
        while (end < width && writable(w->sfcol + end, sr) && (all_own || s_matrix[sr][w->sfcol + end] == id)) ++end;
        write_run(w, row, col, end - col);
        col = end;
    }
}

WINDOW* background() { return w_priority[kBackgroundLevel]; }

void enter(WINDOW* w, int p) {
    WINDOW* bg = background();
    if (p == kBackgroundLevel) {
        w_priority[kBackgroundLevel] = w;
        // The background sits at 255 and also just below the deepest window, at w_top + 1, where
        // the short claim passes reach it. Later insertions and removals move that second entry
        // along, while its priority stays 255.
        if (w_top + 1 < kBackgroundLevel) w_priority[w_top + 1] = w;
        w->priority = kBackgroundLevel;
        claim_pass(kBackgroundLevel, 1);
        return;
    }
    // Levels may be skipped: with w_top 2 and p 5, levels 3 and 4 stay empty and the background's
    // second entry moves from 3 to 6.
    if (p > w_top) {
        if (bg) {
            if (w_top + 1 < kBackgroundLevel && w_priority[w_top + 1] == bg) w_priority[w_top + 1] = nullptr;
            if (p + 1 < kBackgroundLevel) w_priority[p + 1] = bg;
        }
        w_top = p;
    } else if (w_priority[p]) {
        // The level is taken, so the entries from p on move one deeper, up to the first gap. The
        // background's second entry can fill w_top + 1, hence the limit of w_top + 2. With windows
        // at 1-3, the background at 4 and p 2, q is 5, w_top becomes 4, and entries 4, 3 and 2
        // move to 5, 4 and 3. A gap within the stack leaves w_top unchanged.
        const int limit = std::min(w_top + 2, kMaxWindows);
        int q = 0;
        for (int level = p; level <= limit; ++level) {
            if (!w_priority[level]) {
                q = level;
                break;
            }
        }
        if (q == 0) return;  // every level taken: the window stays undisplayed
        if (q > w_top) ++w_top;
        for (int level = q - 1; level >= p; --level) {
            WINDOW* moved = w_priority[level];
            w_priority[level + 1] = moved;
            if (moved && moved != bg) moved->priority = level + 1;
        }
    }
    w_priority[p] = w;
    w->priority = p;
    // Deeper windows need no new claim: the pass lets the new window take its cells, then the
    // levels above it take theirs back.
    claim_pass(p + 1, 1);
}

void take_out(WINDOW* w) {
    WINDOW* bg = background();
    if (w == bg) {
        // The background leaves both of its entries; the stack stays.
        if (w_top + 1 < kBackgroundLevel && w_priority[w_top + 1] == w) w_priority[w_top + 1] = nullptr;
        w_priority[kBackgroundLevel] = nullptr;
        claim_pass(w_top, 0);
        w->priority = 0;
        return;
    }
    int level = w->priority;
    // The stored level is used only if the stack agrees with it. Otherwise the stack is searched,
    // and a window found nowhere just has its priority cleared.
    if (level < 1 || level > kMaxWindows || w_priority[level] != w) {
        level = 0;
        for (int l = 1; l <= kMaxWindows; ++l) {
            if (w_priority[l] == w) {
                level = l;
                break;
            }
        }
        if (level == 0) {
            w->priority = 0;
            return;
        }
    }
    for (int l = level; l <= w_top && l < kBackgroundLevel; ++l) {
        // Everything deeper moves up one: removing level 2 with w_top 3 brings level 3 to 2 and
        // the background's entry from 4 to 3, and w_top becomes 2. With w_top 254 the background
        // has no second entry, so it is fetched from 255.
        WINDOW* moved = l + 1 < kBackgroundLevel ? w_priority[l + 1] : bg;
        w_priority[l] = moved;
        if (moved && moved != bg) moved->priority = l;
    }
    if (w_top + 1 < kBackgroundLevel) w_priority[w_top + 1] = nullptr;
    if (w_top > 0) --w_top;
    claim_pass(w_top + 1, 0);
    w->priority = 0;
}

}  // namespace

void update_ownership_(WINDOW* w, int priority, int show) {
    if (!w) return;
    if (show == 1) {
        if (priority < 1 || priority > kBackgroundLevel) return;
        enter(w, priority);
    } else {
        take_out(w);
    }
}

int display_window(WINDOW* w, int col, int row, int priority) {
    if (!w || w->priority != 0) return -1;
    if (priority < 1 || priority > kBackgroundLevel) return -1;
    if (col == -1) col = (screen.cols - static_cast<int>(w->width)) / 2;
    if (row == -1) row = (screen.rows - static_cast<int>(w->height)) / 2;
    w->spos = col * 2 + row * screen.cols * 2;
    w->sfcol = col;
    w->sfrow = row;
    w->slcol = col + static_cast<int>(w->width) - 1;
    w->slrow = row + static_cast<int>(w->height) - 1;
    std::uint8_t& on_page = w->on_page[screen.write_page & 15];
    on_page = static_cast<std::uint8_t>(priority);
    update_ownership_(w, priority, 1);
    // The priority is still 0 when no level could be freed; the page entry made above is then
    // withdrawn.
    if (w->priority == 0) {
        on_page = 0;
        return -1;
    }
    w_write_(w);
    return 0;
}

int hide_window(WINDOW* w) {
    if (!w || w->priority == 0) return -1;
    w->on_page[screen.write_page & 15] = 0;
    update_ownership_(w, 0, 0);
    for (int sr = w->sfrow; sr <= w->slrow; ++sr) {
        for (int sc = w->sfcol; sc <= w->slcol; ++sc) {
            if (!writable(sc, sr)) continue;
            const WINDOW* owner = w_chain[s_matrix[sr][sc]];
            if (!owner) continue;
            const int oc = sc - owner->sfcol;
            const int orow = sr - owner->sfrow;
            // The window named by the map may not span this cell, so its buffer is indexed only
            // after that is ruled out.
            if (oc < 0 || orow < 0 || oc >= static_cast<int>(owner->width) || orow >= static_cast<int>(owner->height)) {
                continue;
            }
            put_cell_(sc, sr, owner->ptr[orow * owner->width + oc]);
        }
    }
    return 0;
}

void w_write_(WINDOW* w) {
    if (!w) return;
    for (int row = 0; row < static_cast<int>(w->height); ++row) write_row(w, row);
}

void w_writer_(WINDOW* w, int row) {
    if (!w || row < 0 || row >= static_cast<int>(w->height)) return;
    write_row(w, row);
}

void w_writec_(WINDOW* w, int col, int row) {
    if (!w || col < 0 || row < 0 || col >= static_cast<int>(w->width) || row >= static_cast<int>(w->height)) return;
    const int sc = w->sfcol + col;
    const int sr = w->sfrow + row;
    if (!writable(sc, sr) || s_matrix[sr][sc] != static_cast<std::uint8_t>(w->id)) return;
    put_cell_(sc, sr, w->ptr[row * w->width + col]);
}

}  // namespace winlib
