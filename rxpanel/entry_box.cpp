// The one-line entry box that the frequency, channel and memo entries share:
// a framed window at screen (2, 4) showing a virtual screen with a prompt
// and one field, and the error box shown under it for a refused key.
//
// Coordinates: screen positions for the box and the error box; virtual
// positions (column, row from 0) for the prompt and the field.
//
// The window and the virtual screen are made on the first opening and kept:
// every later opening clears and refills them, so hundreds of openings use
// the same two table entries.  The field is made anew each time (its mask
// starts empty); create_field releases the previous one.
#include "entry_box.h"

#include <array>
#include "pc/keyboard.h"
#include "record_follow.h"
#include "record_wait.h"
#include "winlib/winlib.h"


using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kBoxCol = 2, kBoxRow = 4, kBoxRows = 3;
constexpr int kErrorCol = 10, kErrorRow = 7;

constexpr int kFormatEolNewLine = 6;
constexpr int kFormatBlankBackspace = kbd::kDelete;
constexpr int kControlsShown = 20;  // control characters 0-19 are stored as glyphs

// Makes the box and its virtual screen unless they exist; false when either
// cannot be made (then nothing of the box is left half made).
bool make_box(EntryBox& box) {
    if (box.w == nullptr) {
        WINDOW* w = nullptr;
        if (create_window(&w, box.width, kBoxRows) <= 0) {
            if (w != nullptr) free_window_memory(&w);
            return false;
        }
        border_window(w, &box.b, 's', 's', yellow, blue);
        box.w = w;
    }
    if (box.vs == nullptr) {
        VSCREEN* vs = nullptr;
        if (create_virtual_screen(&vs, box.width, kBoxRows) <= 0) {
            if (vs != nullptr) free_virtual_screen(&vs);
            return false;
        }
        box.vs = vs;
    }
    return true;
}

// The box's text format, its exit and neutral keys and its key bindings.
void set_records(EntryBox& box) {
    box.form = FORMAT{};
    box.form.f_raw = 0;
    box.form.tabsize = 4;
    box.form.f_eol = kFormatEolNewLine;
    box.form.bspace = kFormatBlankBackspace;
    box.form.case_use = box.case_use;
    for (int c = 0; c < kControlsShown; ++c) box.form.cntrls[c] = 1;

    box.exits = {kbd::kEsc, kbd::kEnter, 0};
    box.neutrals = {kbd::kRight, kbd::kEsc, kbd::kEnter, 0};
    box.keys = MENU_KEYS{};
    box.keys.exitkeys = box.exits.data();
    box.keys.left_key = kbd::kLeft;
    box.keys.right_key = kbd::kRight;
    box.keys.bol_key = kbd::kHome;
    box.keys.eol_key = kbd::kEnd;
    box.keys.nw_key = kbd::kCtrlRight;
    box.keys.pw_key = kbd::kCtrlLeft;
}

}  // namespace

bool edit_entry_box(Panel& panel, EntryBox& box, char* typed) {
    if (preserve_screen(80, 25) <= 0 || !make_box(box)) return false;
    set_records(box);

    if (display_window(box.w, kBoxCol, kBoxRow, 1) != 0) return false;
    clear_window(box.w, &box.cbox, yellow, blue, -1);
    box.w->p_format = &box.form;

    box.vs->p_format = &box.form;
    clear_virtual_screen(box.vs, &box.cvs, black, white, -1);
    w_load_vs(box.w, box.vs, 0, 0);
    vs_prints(box.vs, 0, 0, yellow, blue, box.prompt);

    if (create_field(&box.f, &box.cvs, box.neutrals.data(), box.user_keys, 1, box.tmpl) != 0 || box.f == nullptr) {
        hide_window(box.w);
        return false;
    }
    vs_load_field(box.f, box.vs, box.field_col, 0);
    box.f->p_uerr = box.on_error;
    box.f->p_uentry = box.on_key;
    box.f->p_keys = &box.keys;

    curs(0);
    {
        const FollowRecords follow(panel, FollowRecords::Covers::kBox);
        edit_field(box.f, -1, -1, -1, -1);
    }
    get_field(box.f, typed);
    return true;
}

int entry_error_box() {
    prints(kErrorCol, kErrorRow, lwhite, red, "       ");
    prints(kErrorCol, kErrorRow + 1, lwhite, red, " Error ");
    prints(kErrorCol, kErrorRow + 2, lwhite, red, "       ");
    pause_for(0.3);
    for (int r = 0; r < 3; ++r) prints(kErrorCol, kErrorRow + r, lwhite, blue, "       ");
    return 0;
}

}  // namespace rxpanel
