// Popup menus: a window listing items one per working-area row, a
// selection bar, hot characters and the keyboard dialogue that picks an
// item.
#pragma once

#include "winlib/virtual_screen.h"
#include "winlib/window.h"

namespace winlib {

using MENU_TEXT = const char*;      // one item text

// Key bindings: BIOS key words, 0 where none is wanted.
struct menu_keys {
    int topkey;
    int bottomkey;
    int upkey;
    int downkey;
    int selectkey;
    int pgupkey;                 // virtual-screen menus only
    int pgdnkey;
    int user_key1;
    int user_key2;
    const int* exitkeys;         // ended by 0
    int left_key, right_key, bol_key, eol_key, nw_key, pw_key;  // fields
    int delete_key;              // not consulted
};

using MENU_KEYS = menu_keys;

struct popup_menu {
    COLORS* p_colors;            // fc, bc items; hchfc hot characters; bfc, bbc bar
    BORDER* p_border;            // NULL: no frame
    SHADOW* p_shadow;            // NULL: no shadow
    MENU_KEYS* p_keys;
    int tfc, tbc;                // title colours
    unsigned tcol;               // title column, window coordinates
    const char* title;           // NULL: none
    int bch;                     // fill of the working area
    MENU_TEXT* text;             // item texts, ended by NULL
    unsigned max_item;           // last item index (set by create_popup_menu)
    unsigned nod;                // item rows shown (set by create_popup_menu)
    const int* hchar;            // hot-character position per item, -1 none; NULL: none at all
};

using POPUP = popup_menu;

using popup_handler = int (*)(WINDOW* w, int key);

extern unsigned lastkey;            // last key word read by get_selection or edit_field
extern int ERROR_KEY;               // 1 once get_selection returned an unbound key
extern popup_handler p_user_popup1;
extern popup_handler p_user_popup2;

[[nodiscard]] int create_popup_menu(WINDOW** pw, POPUP* pop, VSCREEN** pvs, int width, int height);
int get_selection(WINDOW* w);
int select_item(WINDOW* w, int row);
void add_select_bar(WINDOW* w, int fc, int bc, int row);
void remove_select_bar(WINDOW* w, int fc, int bc);
int popup_def_(POPUP* pop, int op, int code, int value);

}  // namespace winlib
