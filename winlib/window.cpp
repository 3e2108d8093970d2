// Window records: creating and releasing them, and the window table.
// Window coordinates count from the window's outer corner.
#include "winlib/window.h"

#include <cstdlib>
#include <new>

#include "winlib/clock_internal.h"
#include "winlib/window_stack.h"

namespace winlib {

// Holds the shared window tables, and allocates and releases the records registered in them.
// Creation takes memory for the record, then for its cells, then an identifier, and undoes the
// earlier steps when a later one fails. Release takes the window off the screen and out of the
// tables before freeing its memory.
WINDOW* w_chain[256];
WINDOW* w_priority[256];
int w_top;
std::uint8_t s_matrix[kMatrixRows][kMatrixCols];
WINDOW* W0;

int create_window(WINDOW** pw, int width, int height) {
    if (!pw) return -1;
    *pw = new (std::nothrow) WINDOW{};
    WINDOW* w = *pw;
    if (!w) return -1;
    if (width < 0 || height < 0) {
        delete w;
        *pw = nullptr;
        return -2;
    }
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A window with no cells still gets an array of one, so ptr is a real allocation; the trailing
    // () value-initialises the cells.
    w->ptr = new (std::nothrow) cell_t[cells == 0 ? 1 : cells]();
    if (!w->ptr) {
        delete w;
        *pw = nullptr;
        return -2;
    }
    w->p_wbuf = w->ptr;
    w->bw = w->width = static_cast<unsigned>(width);
    w->bh = w->height = static_cast<unsigned>(height);
    w->inc = 0;
    w->priority = 0;
    // The lowest free identifier is taken, so one released earlier is handed out again.
    for (int id = 1; id <= kMaxWindows; ++id) {
        if (!w_chain[id]) {
            w_chain[id] = w;
            w->id = id;
            w->p_colors = nullptr;
            w->p_border = nullptr;
            w->p_shadow = nullptr;
            w->p_format = nullptr;
            return id;
        }
    }
    // No identifier: nothing may stay allocated or half-registered.
    delete[] w->ptr;
    delete w;
    *pw = nullptr;
    return -3;
}

void free_window_memory(WINDOW** pw) {
    if (!pw || !*pw) return;
    WINDOW* w = *pw;
    const bool background = w_priority[kBackgroundLevel] == w;
    // Hiding reads the window's position and stack level, so it comes before the clearing below.
    // The background skips it and only loses its stack entries.
    if (w->priority != 0 && !background) hide_window(w);
    if (background) {
        w_priority[kBackgroundLevel] = nullptr;
        if (w_top + 1 < kBackgroundLevel && w_priority[w_top + 1] == w) w_priority[w_top + 1] = nullptr;
    }
    // No stack entry may keep pointing at the released record.
    for (WINDOW*& entry : w_priority) {
        if (entry == w) entry = nullptr;
    }
    if (W0 == w) W0 = nullptr;
    clock_detail::forget_window(w);
    if (w->id >= 1 && w->id <= kMaxWindows && w_chain[w->id] == w) w_chain[w->id] = nullptr;
    delete[] w->ptr;
    w->ptr = nullptr;
    w->p_vs = nullptr;
    std::free(w->fname);
    delete w;
    *pw = nullptr;
}

}  // namespace winlib
