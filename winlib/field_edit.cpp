// The keyboard dialogue of a data-entry field: cursor movement over the
// entry positions, insert and overwrite, deletion, the character check and
// the caller's handlers.  Field positions count from 0.
#include "winlib/field_edit.h"

#include <algorithm>

#include "pc/keyboard.h"
#include "winlib/cell_kit.h"
#include "winlib/direct_output.h"
#include "winlib/field_internal.h"
#include "winlib/key_service.h"
#include "winlib/video.h"

namespace winlib {

using namespace field_detail;

namespace {

// Runs the keyboard dialogue of one entry field, changing its display text in place and redrawing
// as it goes. edit_field draws the field, places the cursor and loops: a key word passes the
// caller's entry handler, the exit keys and the movement table, and a character left over is
// deleted or entered through Editor. These steps share ccol, the cursor position, and used, the
// end of the text, so a change to the text is followed by adjust_used, which takes the cursor off
// fixed positions. After an exit key the field is repainted in its own colours and the old cursor
// comes back.
constexpr int kDeleteKey = kbd::kDelete;

// A binding of 0 means that no key is assigned; bios_key(0) reports a key word of 0 as FFFFh, so
// the two cannot meet.
bool bound(int binding, int key) { return binding != 0 && binding == key; }

bool alnum(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// One editing session's view of the field.
struct Editor {
    FIELD* f;
    int fc, bc;
    // Flips at deletions made while used stands at its limit; see remove.
    bool full = false;

    int last() const { return f->len - 1; }
    bool fixed(int pos) const { return is_fixed(f, pos); }
    // Tests the displayed character, so letters and digits of the template count as parts of words
    // too.
    bool word(int pos) const { return alnum(f->literal[pos]); }

    // Stops at position 0 even when that is fixed, as forward_over_fixed stops at the last one;
    // the settle functions then try the other direction.
    void back_over_fixed() {
        while (f->ccol > 0 && fixed(f->ccol)) --f->ccol;
    }
    void forward_over_fixed() {
        while (f->ccol < last() && fixed(f->ccol)) ++f->ccol;
    }
    // Forward, else (when that ends on a fixed position) back.
    void settle_forward() {
        forward_over_fixed();
        if (fixed(f->ccol)) back_over_fixed();
    }
    void settle_back() {
        back_over_fixed();
        if (fixed(f->ccol)) forward_over_fixed();
    }
    // The adjustment after a change: over fixed positions, keeping used.
    void adjust_used() {
        // Stepping past used takes used along: with cursor and used both at 2 on a fixed hyphen,
        // the cursor goes to 3 and used becomes 3.
        while (f->ccol < last() && fixed(f->ccol)) {
            ++f->ccol;
            if (f->ccol > f->used) f->used = std::min(f->used + 1, last());
        }
        // Finds a fixed position only when fixed characters run to the field's end; the cursor
        // then returns to the nearest entry position before them.
        while (f->ccol > 0 && fixed(f->ccol)) {
            --f->ccol;
            if (f->ccol > f->used) f->used = std::max(f->used - 1, 0);
        }
    }

    void left() {
        if (f->ccol > 0) --f->ccol;
        settle_back();
    }
    void right() {
        if (f->ccol < last()) {
            ++f->ccol;
            // A position the cursor steps onto counts as in use: with used 3, going from 2 to 3
            // makes used 4, capped at len - 1.
            if (f->ccol >= f->used) f->used = std::min(f->used + 1, last());
        }
        settle_forward();
    }
    void line_start() {
        f->ccol = 0;
        forward_over_fixed();
    }
    void line_end() {
        // used may point at a fixed position, so the cursor goes back to the entry position before
        // it, and forward only if there is none.
        f->ccol = std::clamp(f->used, 0, last());
        back_over_fixed();
        forward_over_fixed();
    }
    // Leaves the current word, crosses the gap after it, then falls back to used if the trailing
    // blanks carried it too far. In a field of 10 holding "ab cd" with used 5, position 0 leads to
    // 3, and 3 runs on to 9 and returns to 5.
    void next_word() {
        while (f->ccol < last() && word(f->ccol)) ++f->ccol;
        while (f->ccol < last() && !word(f->ccol)) ++f->ccol;
        while (f->ccol > f->used && f->ccol > 0) --f->ccol;
        // Never rest on a fixed character.
        settle_forward();
    }
    void previous_word() {
        int& c = f->ccol;
        // From the first character of a word the cursor must enter the gap first, or the loops
        // below would bring it back to the same word.
        if (word(c) && c > 0 && !word(c - 1)) --c;
        if (!word(c))
            while (!word(c) && c > 0) --c;
        while (word(c) && c > 0) --c;
        // The loop above ends one position before the word unless the word begins at 0, so step
        // back onto its first character.
        if (!word(c) && c < last()) ++c;
        settle_forward();
    }

    // Removes the character at the cursor; the rest of the entry moves left.
    void remove(bool backspace) {
        if (backspace) {
            --f->ccol;
            settle_back();
        }
        curs(0);
        const int start = f->ccol;
        // Characters move between entry positions and skip the fixed ones: deleting at 0 in
        // "12-34", with the hyphen fixed and used 4, gives "23-4" and a blank.
        for (int i = start; i < f->used && i < f->len; ++i) {
            if (fixed(i)) continue;
            int next = i + 1;
            while (next < f->len && fixed(next)) ++next;
            f->literal[i] = next < f->len ? f->literal[next] : ' ';
            put_position(f, i, fc, bc);
        }
        // The position at the end of the text has been copied to the left and must be blanked, or
        // its character would show twice.
        const int stop = f->used > start ? f->used : start;
        if (stop < f->len && !fixed(stop)) {
            f->literal[stop] = ' ';
            put_position(f, stop, fc, bc);
        }
        curs(1);
        f->ccol = start;
        // used cannot exceed len - 1, so it reads the same with the last position filled or empty.
        // The first deletion at that limit therefore keeps used and the second lowers it: with len
        // 5, used stays 4, then becomes 3.
        if (f->used == last()) full = !full;
        if (f->used > 0 && f->used > f->ccol && !full) --f->used;
    }

    // Puts c at the cursor if the position is an entry position and the character check accepts
    // it. The error handler gets a copy of the key word, so a change it makes there does not reach
    // the loop in edit_field.
    void enter(int key, int c) {
        if (fixed(f->ccol) || !accepts(f, key, c)) {
            if (f->p_uerr != nullptr) {
                int k = key;
                f->p_uerr(f, &k);
            }
            return;
        }
        if (c == '\r') return;
        // Bit 80h of the BIOS shift state is set while insert is on.
        if (kbd_state_(2, 0x80) != 0) {
            const int cur = f->ccol;
            int to = last();
            while (to > cur && fixed(to)) --to;
            // Works from right to left so that no character is overwritten before it has moved.
            // Inserting 9 at 0 in "12-34", with the hyphen fixed, gives "91-23"; the 4 drops out.
            for (int i = to; i > cur; --i) {
                if (fixed(i)) continue;
                int from = i - 1;
                while (from > cur && fixed(from)) --from;
                f->literal[i] = f->literal[from];
            }
            f->literal[cur] = static_cast<char>(c);
            for (int i = cur; i < f->len; ++i) put_position(f, i, fc, bc);
            f->ccol = std::min(cur + 1, last());
            if (f->used < last()) ++f->used;
        } else {
            f->literal[f->ccol] = static_cast<char>(c);
            f_putc_(f, fc, bc, c);
            if (f->used < last() && f->ccol >= f->used) ++f->used;
        }
    }

    // Writes the display text up to its first NUL from position 0.
    void show_text(int tfc, int tbc) {
        f_cursor(f, 0, 0);
        for (int i = 0; i < f->len && f->literal[i] != '\0'; ++i) put_position(f, i, tfc, tbc);
    }
};

// The movement keys of the bindings, in the order they are tested.
struct Movement {
    int MENU_KEYS::*key;
    void (Editor::*move)();
};

constexpr Movement kMovements[] = {
    {&MENU_KEYS::left_key, &Editor::left},        {&MENU_KEYS::right_key, &Editor::right},
    {&MENU_KEYS::bol_key, &Editor::line_start},   {&MENU_KEYS::eol_key, &Editor::line_end},
    {&MENU_KEYS::nw_key, &Editor::next_word},     {&MENU_KEYS::pw_key, &Editor::previous_word},
};

}  // namespace

void adjust_cursor_size_() {
    const int h = video.char_ht;
    if (kbd_state_(2, 0x80) != 0)
        set_absolute_cursor_size(h / 2, h - 1, ega.active != 0 ? 1 : 0);
    else if (ega.active == 0)
        set_absolute_cursor_size(h - 2, h - 1, 0);
    else if (video.mono != 0)
        set_absolute_cursor_size(12, 13, 0);
    else
        set_absolute_cursor_size(7, 8, 0);
}

// Returns 0 after an exit key, -1 when there is nothing to edit, or the negative answer of a
// handler, which comes back at once without the closing repaint. Colours of -1 stand for the
// field's own.
int edit_field(FIELD* f, int fc, int bc, int ch, int n) {
    // A field on no virtual screen, without keys or without positions has
    // nothing to edit.
    if (f == nullptr || screen_of(f) == nullptr || f->p_keys == nullptr || f->len <= 0) return -1;
    int old_col = 0;
    int old_row = 0;
    get_cursor_position(&old_col, &old_row);
    // The word holds the start line in its high byte and the end line in its low byte: 0607h is
    // restored as 6 and 7.
    const int old_shape = get_cursor_size();
    const COLORS& pc = cell_kit::colors_or_default(f->pc);
    if (fc == -1) fc = pc.fc;
    if (bc == -1) bc = pc.bc;
    Editor e{f, fc, bc};
    const MENU_KEYS* keys = f->p_keys;

    f_cursor(f, 0, 0);
    curs(0);
    // Any other ch covers the entry positions on the screen while the fixed ones show the
    // template; the stored text is not changed.
    if (ch == -1) {
        e.show_text(fc, bc);
    } else {
        for (int i = 0; i < f->len; ++i)
            put_position(f, i, fc, bc, e.fixed(i) ? static_cast<unsigned char>(f->literal[i]) : ch);
    }
    curs(1);

    f->ccol = 0;
    if (n < 0) n = 0;
    auto step = [&] {
        ++f->ccol;
        if (f->ccol > f->used) ++f->used;
    };
    while (f->ccol < e.last() && e.fixed(f->ccol)) step();
    // Fixed positions do not count towards n: in a field shaped like "12-34", n = 2 goes from 0 to
    // 1 and then over the hyphen to 3.
    for (int i = 0; i < n && f->ccol < e.last(); ++i) {
        step();
        while (f->ccol < e.last() && e.fixed(f->ccol)) step();
    }
    f_cursor(f, f->ccol, 0);

    int k = 0;
    for (;;) {
        adjust_cursor_size_();
        k = bios_key(0);
        f->lastkey = k;
        lastkey = static_cast<unsigned>(k);
        int c = k & 0xFF;

        // A positive answer means the handler has dealt with the key; 0 lets it go on, as the
        // handler may have changed it through the pointer.
        if (f->a_keys != nullptr && f->p_uentry != nullptr && isinset_(f->a_keys, k)) {
            const int r = f->p_uentry(f, &k);
            if (r < 0) return r;
            if (r > 0) {
                f_cursor(f, f->ccol, 0);
                continue;
            }
        }

        bool leave = false;
        bool moved = false;
        if (isinset_(keys->exitkeys, k)) {
            // Stored again because the entry handler may have replaced the key word since it was
            // read.
            f->lastkey = k;
            leave = true;
        } else {
            for (const Movement& m : kMovements) {
                if (bound(keys->*m.key, k)) {
                    (e.*m.move)();
                    moved = true;
                    break;
                }
            }
            // A key word with character byte 0 fails the next test; the blank lets Delete through
            // to remove, unless it is bound to a movement.
            if (!moved && k == kDeleteKey) c = ' ';
        }

        if (!leave && c != 0) {
            if (k == kDeleteKey) {
                e.remove(false);
                e.adjust_used();
            } else if (c == '\b') {
                if (f->ccol > 0) {
                    e.remove(true);
                    e.adjust_used();
                }
            } else {
                e.enter(k, c);
                e.adjust_used();
            }
        }
        f_cursor(f, f->ccol, 0);
        if (leave) break;
    }

    if (f->a_keys != nullptr && f->p_uexit != nullptr && isinset_(f->a_keys, k)) {
        const int r = f->p_uexit(f, &k);
        if (r < 0) return r;
    }
    f_cursor(f, 0, 0);
    curs(0);
    e.show_text(pc.fc, pc.bc);
    cursor(old_col, old_row);
    // A cursor hidden before the call reads back as start line 20h or more;
    // it is hidden again the library's way, so that curs() keeps knowing
    // it is hidden and shows the right shape later.
    if ((old_shape & 0x2000) != 0)
        set_absolute_cursor_size(0, 0, 0);
    else
        set_absolute_cursor_size((old_shape >> 8) & 0xFF, old_shape & 0xFF, 0);
    return 0;
}

}  // namespace winlib
