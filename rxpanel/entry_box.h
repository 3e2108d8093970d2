// The one-line entry box at screen (2, 4) that the frequency, channel and
// memo entries share, and the error box shown under it.
#pragma once

#include <array>

#include "winlib/winlib.h"

namespace rxpanel {

// What one entry box shows, and its records (made on the first opening and
// reused, so repeated openings take no new table entries).
struct EntryBox {
    int width;                   // box and virtual screen, 3 rows
    const char* prompt;          // at virtual (0, 0), yellow on blue
    int field_col;               // virtual column of the field
    const char* tmpl;
    int case_use;                // 21 upper case, 3 letters as typed
    winlib::field_handler on_error;
    // Keys handed to on_key before the field acts on them, ended by 0;
    // on_key answers as a field's p_uentry does (> 0: dealt with, 0: the
    // field goes on with the key).
    const int* user_keys = nullptr;
    winlib::field_handler on_key = nullptr;
    winlib::WINDOW* w = nullptr;
    winlib::BORDER b{};
    winlib::COLORS cbox{15, 0, 0, 0, 0, 0, 0};
    winlib::VSCREEN* vs = nullptr;
    winlib::COLORS cvs{};
    winlib::FORMAT form{};
    winlib::FIELD* f = nullptr;
    std::array<int, 3> exits{};  // Esc, Enter
    winlib::MENU_KEYS keys{};
    std::array<int, 4> neutrals{};
};
struct Panel;

// Opens the box with an empty field, edits it until Esc or Enter and copies
// the typed characters into typed; the box stays shown.  The panel follows
// the receiver's records meanwhile.  False (nothing edited, nothing left
// shown) when the box or its field cannot be made.  The key that ended the
// entry is box.f->lastkey.
[[nodiscard]] bool edit_entry_box(Panel& panel, EntryBox& box, char* typed);
// " Error " in bright white on red at (10, 8) for 0.3 seconds.
int entry_error_box();

}  // namespace rxpanel
