// Popup menus: a window listing items one per working-area row, a
// selection bar, hot characters and the keyboard dialogue that picks an
// item.  Window coordinates for the frame and title, working-area
// coordinates for items and the bar.
#include "winlib/popup_menu.h"

#include <algorithm>
#include <cstring>

#include "winlib/cell_kit.h"
#include "winlib/decorations.h"
#include "winlib/direct_output.h"
#include "winlib/key_service.h"
#include "winlib/scroll.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"

namespace winlib {

// Builds popup menus from a POPUP description and runs the dialogue that picks an item.
// create_popup_menu sizes the window, draws its decorations and writes the items either straight
// into it or onto a virtual screen that the window shows a part of. get_selection then reads keys
// and moves the bar, which is just a change of colours in the window's buffer. Both rely on the
// window's link to its POPUP and on cursor_row, the bar's row; with a virtual screen, wfrow is
// added to get the item number. popup_def_ reads or changes single values of a description by
// code.
unsigned lastkey;
// Set to 1 when get_selection returns a key word instead of an item number. get_selection does not
// set it back to 0, so a caller that tests it has to clear it first.
int ERROR_KEY = 0;
// Called by get_selection for user_key1 and user_key2 with the window and the key word. The
// dialogue ignores their result and goes on with the next key.
popup_handler p_user_popup1 = nullptr;
popup_handler p_user_popup2 = nullptr;

namespace {

// A menu described without colours is drawn in the library's defaults.
const COLORS& colors_of(const POPUP* pop) { return cell_kit::colors_or_default(pop->p_colors); }

// The item list ends with a NULL pointer; a missing list counts as empty.
unsigned item_count(const POPUP* pop) {
    unsigned n = 0;
    if (pop->text != nullptr)
        while (pop->text[n] != nullptr) ++n;
    return n;
}

int upper(int c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

// Position of item i's hot character, or -1 when it has none or the
// position lies outside its text.
int hot_pos(const POPUP* pop, unsigned i) {
    // The item number is checked first, because text[i] may be read only once the list is known to
    // reach that far.
    if (pop->hchar == nullptr || i >= item_count(pop)) return -1;
    const int h = pop->hchar[i];
    if (h < 0 || static_cast<std::size_t>(h) >= std::strlen(pop->text[i])) return -1;
    return h;
}

void set_attr(cell_t& cell, int fc, int bc) { cell = cell_kit::recoloured(cell, cell_kit::attribute(fc, bc)); }

// Rows lie a full window width apart, although the working area may be narrower: with width 20,
// column 3 of row 2 is cell 43. Callers check the range.
cell_t* work_cell(WINDOW* w, unsigned col, unsigned row) {
    return w->p_wbuf + static_cast<std::size_t>(row) * w->width + col;
}

// Writes s at window (col, row), cut before window column limit.
void prints_cut(WINDOW* w, int col, int row, int fc, int bc, const char* s, int limit) {
    if (s == nullptr || col < 0 || col >= limit || row < 0 || row >= static_cast<int>(w->height))
        return;
    char buf[512];
    // With column 7 and limit 10, three characters fit; the buffer sets a second limit of 511.
    std::size_t room = static_cast<std::size_t>(limit - col);
    if (room > sizeof buf - 1) room = sizeof buf - 1;
    std::size_t n = std::strlen(s);
    if (n > room) n = room;
    std::memcpy(buf, s, n);
    buf[n] = '\0';
    w_prints(w, col, row, fc, bc, buf);
}

// Used after scrolling, when the bar keeps its row but the contents under it have changed. Unlike
// select_item it does not first restore the row's normal colours.
void repaint_bar(WINDOW* w, POPUP* pop, int row) {
    const COLORS& c = colors_of(pop);
    add_select_bar(w, c.bfc, c.bbc, row);
    if (w->priority != 0) w_write_(w);
}

}  // namespace

// Returns 0 on success, -1 without a window pointer or description, or the result below 1 of the
// creation call that failed. A width or height of 0 is worked out from the items.
int create_popup_menu(WINDOW** pw, POPUP* pop, VSCREEN** pvs, int width, int height) {
    if (pw == nullptr || pop == nullptr) return -1;
    const bool framed = pop->p_border != nullptr;
    const bool shadowed = pop->p_shadow != nullptr;
    const int deco = (framed ? 2 : 0) + (shadowed ? 1 : 0);
    const COLORS& c = colors_of(pop);

    // nod is the number of rows that show items. Five items, the longest of 8 characters, with
    // border and shadow give width 11, height 8 and nod 5; a given height of 6 leaves nod 3.
    long nod = 0;
    if (height != 0) nod = height - deco;
    const unsigned count = item_count(pop);
    std::size_t longest = 0;
    for (unsigned i = 0; i < count; ++i) longest = std::max(longest, std::strlen(pop->text[i]));
    // An empty menu gets 0 as well, since count - 1 would wrap round in an unsigned value.
    pop->max_item = count > 0 ? count - 1 : 0;
    if (height == 0) nod = count;
    if (width == 0) width = static_cast<int>(longest) + deco;
    if (height == 0) height = static_cast<int>(count) + deco;
    if (width < 1) width = 1;
    if (height < 1) height = 1;
    // Only rows that hold an item can carry the bar.
    if (nod < 0) nod = 0;
    if (nod > static_cast<long>(count)) nod = count;
    pop->nod = static_cast<unsigned>(nod);

    // Window column and row of the first item cell.
    const cell_kit::Offset origin = cell_kit::work_origin(pop->p_border, pop->p_shadow);
    const int c0 = origin.col;
    const int r0 = origin.row;

    const int r = create_window(pw, width, height);
    if (r < 1) return r;
    WINDOW* w = *pw;
    // The window keeps this pointer, and the bar and key functions read the description through
    // it, so the POPUP must live as long as the menu is used.
    w->p_popup = pop;

    if (shadowed)
        shadow_window(w, pop->p_shadow, pop->p_shadow->type, static_cast<int>(pop->p_shadow->color),
                      static_cast<int>(pop->p_shadow->ch & 0xFFu));
    if (framed)
        border_window(w, pop->p_border, static_cast<int>(pop->p_border->hch),
                      static_cast<int>(pop->p_border->vch), static_cast<int>(pop->p_border->fc),
                      static_cast<int>(pop->p_border->bc));
    // Written after the border, so that the title replaces the border characters in its place.
    if (pop->title != nullptr) {
        const int tr = (shadowed && pop->p_shadow->type <= 2) ? 1 : 0;
        prints_cut(w, static_cast<int>(pop->tcol), tr, pop->tfc, pop->tbc, pop->title,
                   static_cast<int>(w->width));
    }

    // Item text is cut where the working area ends, which keeps long items off the decorations to
    // its right.
    const int item_limit = c0 + static_cast<int>(w->bw);
    // A hot colour of -1 means that hot characters are not set off from the rest of the text.
    const bool hot_colour = pop->hchar != nullptr && c.hchfc != -1;
    clear_window(w, pop->p_colors, c.fc, c.bc, pop->bch);
    if (pvs == nullptr) {
        for (unsigned j = 0; j < pop->nod; ++j) {
            prints_cut(w, c0, r0 + static_cast<int>(j), c.fc, c.bc, pop->text[j], item_limit);
            const int h = hot_pos(pop, j);
            if (hot_colour && h >= 0 && c0 + h < item_limit)
                w_printc(w, c0 + h, r0 + static_cast<int>(j), c.hchfc, c.bc,
                         static_cast<unsigned char>(pop->text[j][h]));
        }
    } else {
        // The virtual screen holds every item, not just the nod rows in view; max_item + 1 gives
        // an empty menu one row.
        const int rv = create_virtual_screen(pvs, width, static_cast<int>(pop->max_item) + 1);
        if (rv < 1) {
            // The window would be left in the table with nothing to show.
            free_window_memory(pw);
            return rv;
        }
        w->p_vs = *pvs;
        clear_virtual_screen(*pvs, pop->p_colors, c.fc, c.bc, pop->bch);
        for (unsigned j = 0; j < count; ++j) {
            vs_prints(*pvs, 0, static_cast<int>(j), c.fc, c.bc, pop->text[j]);
            const int h = hot_pos(pop, j);
            if (hot_colour && h >= 0)
                vs_printc(*pvs, h, static_cast<int>(j), c.hchfc, c.bc,
                          static_cast<unsigned char>(pop->text[j][h]));
        }
        w_load_vs(w, *pvs, 0, 0);
    }
    if (pop->nod > 0) add_select_bar(w, c.bfc, c.bbc, static_cast<int>(w->cursor_row));
    return 0;
}

// Records row as the bar's place and recolours it in the buffer. A row outside the working area is
// ignored and cursor_row stays as it was. The old bar is not removed here, and bringing the buffer
// to the screen is left to the caller.
void add_select_bar(WINDOW* w, int fc, int bc, int row) {
    if (w == nullptr || row == -1) return;
    if (row < 0 || static_cast<unsigned>(row) >= w->bh) return;
    w->cursor_row = static_cast<unsigned>(row);
    w_cursor(w, 0, row);
    for (unsigned j = 0; j < w->bw; ++j) set_attr(*work_cell(w, j, w->cursor_row), fc, bc);
}

// Gives the bar's row the passed colours, then colours its hot character again, because the bar
// painted over it and the old colours are not kept anywhere.
void remove_select_bar(WINDOW* w, int fc, int bc) {
    if (w == nullptr || w->cursor_row >= w->bh) return;
    const unsigned row = w->cursor_row;
    w_cursor(w, 0, static_cast<int>(row));
    for (unsigned j = 0; j < w->bw; ++j) set_attr(*work_cell(w, j, row), fc, bc);
    POPUP* pop = w->p_popup;
    if (pop == nullptr || pop->hchar == nullptr) return;
    const COLORS& c = colors_of(pop);
    // The row counts from the top of the window, hot characters from the first item: row 2 with
    // the virtual screen scrolled to 4 is item 6.
    const unsigned item = row + (w->p_vs != nullptr ? static_cast<unsigned>(w->p_vs->wfrow) : 0u);
    const int h = hot_pos(pop, item);
    if (h < 0 || c.hchfc == -1 || static_cast<unsigned>(h) >= w->bw) return;
    w_cursor(w, h, static_cast<int>(row));
    set_attr(*work_cell(w, static_cast<unsigned>(h), row), c.hchfc, c.bc);
}

// Moves the bar and returns the row it is on.
int select_item(WINDOW* w, int row) {
    if (w == nullptr || w->p_popup == nullptr) return -1;
    const COLORS& c = colors_of(w->p_popup);
    // The old bar must go first, since remove_select_bar finds it through cursor_row, which
    // add_select_bar overwrites.
    remove_select_bar(w, c.fc, c.bc);
    add_select_bar(w, c.bfc, c.bbc, row);
    if (w->priority != 0) w_write_(w);
    return static_cast<int>(w->cursor_row);
}

// Returns the chosen item's number, counted from 0, or -1 for an exit key or a window without menu
// or keys. A menu without hot characters also returns on a key that has no binding, with that key
// word and ERROR_KEY set.
int get_selection(WINDOW* w) {
    if (w == nullptr || w->p_popup == nullptr || w->p_popup->p_keys == nullptr) return -1;
    POPUP* pop = w->p_popup;
    const MENU_KEYS* keys = pop->p_keys;
    auto bound = [](int binding, int key) { return binding != 0 && binding == key; };
    for (;;) {
        const int k = bios_key(0);
        lastkey = static_cast<unsigned>(k);
        // Read again for each key, because a user handler is given the window and may change it,
        // and nod can be changed through popup_def_.
        VSCREEN* v = w->p_vs;
        // The bar only moves over rows that exist and hold an item.
        const int nod = static_cast<int>(std::min({pop->nod, w->bh, item_count(pop)}));
        const int row = static_cast<int>(w->cursor_row);
        const int first = v != nullptr ? v->wfrow : 0;

        // Tested before the other bindings, so a key that also has another use still leaves the
        // menu.
        if (isinset_(keys->exitkeys, k)) return -1;
        if (bound(keys->user_key1, k)) {
            if (p_user_popup1 != nullptr) p_user_popup1(w, k);
            continue;
        }
        if (bound(keys->user_key2, k)) {
            if (p_user_popup2 != nullptr) p_user_popup2(w, k);
            continue;
        }
        // Collected beforehand so that an empty menu drops these keys while others still reach the
        // code at the end.
        const bool movement = bound(keys->topkey, k) || bound(keys->bottomkey, k) ||
                              bound(keys->selectkey, k) || bound(keys->upkey, k) ||
                              bound(keys->downkey, k) || bound(keys->pgupkey, k) ||
                              bound(keys->pgdnkey, k);
        if (movement && nod == 0) continue;  // a menu without items has nothing to move to
        if (bound(keys->topkey, k)) {
            select_item(w, 0);
        } else if (bound(keys->bottomkey, k)) {
            select_item(w, nod - 1);
        } else if (bound(keys->selectkey, k)) {
            return first + row;
        } else if (bound(keys->upkey, k)) {
            // Without a virtual screen the bar wraps: with 5 rows, up from row 0 goes to 4. With
            // one, the bar stays on the edge row and the contents scroll beneath it.
            if (v == nullptr) {
                select_item(w, row == 0 ? nod - 1 : row - 1);
            } else if (row > 0) {
                select_item(w, row - 1);
            } else {
                scroll_window(w, -1, 0, 0);
                repaint_bar(w, pop, 0);
            }
        } else if (bound(keys->downkey, k)) {
            if (v == nullptr) {
                // The same rule downwards: row 4 of 5 wraps to 0, or the contents scroll by one.
                select_item(w, row >= nod - 1 ? 0 : row + 1);
            } else if (row < nod - 1) {
                select_item(w, row + 1);
            } else {
                scroll_window(w, 1, 0, 0);
                repaint_bar(w, pop, row);
            }
        } else if (bound(keys->pgupkey, k)) {
            // Scrolls one row less than is shown, so with 5 rows a page is 4 and one item stays in
            // view. Without a virtual screen the paging keys do nothing.
            if (v != nullptr) {
                scroll_window(w, -(nod - 1), 0, 0);
                repaint_bar(w, pop, row);
            }
        } else if (bound(keys->pgdnkey, k)) {
            if (v != nullptr) {
                scroll_window(w, nod - 1, 0, 0);
                repaint_bar(w, pop, row);
            }
        } else {
            if (pop->hchar == nullptr) {
                ERROR_KEY = 1;
                return k;
            }
            const int ch = upper(k & 0xFF);
            // Extended keys such as function keys carry character 0 and cannot match a hot
            // character.
            if (ch == 0) continue;
            // Only shown items can be picked: an item the menu does not show
            // has no row for the bar.
            const int last = std::min(first + nod - 1, static_cast<int>(item_count(pop)) - 1);
            // When two shown items share a hot character, the upper one is taken.
            for (int i = first; i <= last; ++i) {
                const int h = hot_pos(pop, static_cast<unsigned>(i));
                if (h < 0) continue;
                int hc = static_cast<unsigned char>(pop->text[i][h]);
                if (v == nullptr) hc = upper(hc);
                if (hc == ch) {
                    // Item numbers become window rows by taking off the first shown item: with
                    // first 4, item 6 moves the bar to row 2 and 6 is returned.
                    select_item(w, i - first);
                    return first + static_cast<int>(w->cursor_row);
                }
            }
        }
    }
}

namespace {

// The field a popup_def_ code names: an int or an unsigned, stored as a
// byte or as a whole word.  NULL when the record it lies in is missing.
struct DefField {
    // At most one of the two pointers is set; when both are NULL, the code has no value to read or
    // write.
    int* i = nullptr;
    unsigned* u = nullptr;
    bool byte = false;
};

// Maps a code to the address of its value, so that reading and writing share one table. Colours
// and characters are marked as bytes; keys, counts, the title column and the shadow type keep the
// whole value.
DefField def_field(POPUP* pop, int code) {
    COLORS* c = pop->p_colors;
    BORDER* b = pop->p_border;
    SHADOW* s = pop->p_shadow;
    MENU_KEYS* k = pop->p_keys;
    switch (code) {
        case 1: return {c ? &c->fc : nullptr, nullptr, true};
        case 2: return {c ? &c->bc : nullptr, nullptr, true};
        case 3: return {c ? &c->hchfc : nullptr, nullptr, true};
        case 4: return {c ? &c->bfc : nullptr, nullptr, true};
        case 5: return {c ? &c->bbc : nullptr, nullptr, true};
        case 6:
        case 7: return {c ? &c->icfc : nullptr, nullptr, true};
        case 8: return {nullptr, b ? &b->fc : nullptr, true};
        case 9: return {nullptr, b ? &b->bc : nullptr, true};
        case 10: return {nullptr, b ? &b->hch : nullptr, true};
        case 11: return {nullptr, b ? &b->vch : nullptr, true};
        case 12: return {&pop->tfc, nullptr, true};
        case 13: return {&pop->tbc, nullptr, true};
        case 14: return {nullptr, &pop->tcol, false};
        case 15: return {s ? &s->type : nullptr, nullptr, false};
        case 16: return {nullptr, s ? &s->color : nullptr, true};
        case 17: return {&pop->bch, nullptr, true};
        case 18: return {nullptr, &pop->max_item, false};
        case 19: return {nullptr, &pop->nod, false};
        case 20: return {k ? &k->topkey : nullptr, nullptr, false};
        case 21: return {k ? &k->bottomkey : nullptr, nullptr, false};
        case 22: return {k ? &k->upkey : nullptr, nullptr, false};
        case 23: return {k ? &k->downkey : nullptr, nullptr, false};
        case 24: return {k ? &k->selectkey : nullptr, nullptr, false};
        case 26: return {k ? &k->pgupkey : nullptr, nullptr, false};
        case 27: return {k ? &k->pgdnkey : nullptr, nullptr, false};
        default: return {};
    }
}

}  // namespace

// op 1 stores value and op 2 reads; another op does nothing and answers 0. An invalid code answers
// -1, but so does a read of a value that is itself -1, such as a switched-off hot colour.
int popup_def_(POPUP* pop, int op, int code, int value) {
    if (pop == nullptr || code < 1 || code > 27 || code == 25) return -1;
    if (op != 1 && op != 2) return 0;
    // The record a code points into must exist; a missing one answers -1.
    const DefField d = def_field(pop, code);
    if (d.i == nullptr && d.u == nullptr) return -1;
    if (op == 2) return d.i != nullptr ? *d.i : static_cast<int>(*d.u);
    // Byte values lose their higher bits: 141h is stored as 41h, and -1 as 255.
    const int v = d.byte ? (value & 0xFF) : value;
    if (d.i != nullptr)
        *d.i = v;
    else
        *d.u = static_cast<unsigned>(v);
    return 0;
}

}  // namespace winlib
