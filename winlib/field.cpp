// Data-entry fields: building a field from its template, placing it on a
// virtual screen, the character checks, reading and refilling it.
// Field positions count from 0; the field's position 0 lies at virtual
// column col, row row of its virtual screen.
#include "winlib/field.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "winlib/cell_kit.h"
#include "winlib/field_internal.h"
#include "winlib/key_service.h"

namespace winlib {

namespace field_detail {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

bool insert_mode() { return kbd_state_(2, 0x80) != 0; }

// Type f: the checks of a digit and of the other characters.
bool accepts_number(FIELD* f, const Item& item, int key, int c) {
    const int len = f->len;
    const int cur = f->ccol;
    const bool ins = insert_mode();
    const int p = item.precision;
    const char* lit = f->literal;
    if (is_digit(c)) {
        // No digit may stand left of a minus sign. Inserting pushes the character at the cursor to
        // the right, so it counts too; overwriting replaces it, so the scan starts one further on.
        for (int q = ins ? cur : cur + 1; q < len; ++q)
            if (!is_fixed(f, q) && lit[q] == '-') return false;
        for (int q = 0; q < cur; ++q) {
            if (lit[q] != '.') continue;
            // Overwriting adds no position, so the distance from the point decides. With precision
            // 2 and the point at 3, positions 4 and 5 pass and 6 is refused.
            if (!ins) {
                if (cur - q > p) return false;
            } else {
                // Inserting adds a digit, so the ones already behind the point are counted: with
                // precision 2, "1.2" takes one more and "1.23" takes none.
                if (p == 0) return false;
                int digits = 0;
                for (int i = q + 1; i < f->used && i < len; ++i)
                    if (is_digit(lit[i])) ++digits;
                if (digits >= p) return false;
            }
        }
        return !item.has_set || in_set_(item.set.c_str(), c);
    }
    // Tested after the digits, so a digit on the neutral list still has to pass the checks above.
    if (isneutral_(f->a_n, key)) return true;
    if (c == '.') {
        for (int q = 0; q < len; ++q)
            if (lit[q] == '.') return false;
        // A point turns the digits that follow it into decimals. Inserted before "345" with
        // precision 2 it is refused, as the run of 3 is too long.
        int run = 0;
        for (int q = ins ? cur : cur + 1; q < len && is_digit(lit[q]); ++q) ++run;
        return run <= p;
    }
    if (c == '-') {
        for (int q = cur; q < len; ++q)
            if (lit[q] == '-') return false;
        // A minus is taken only on the item's first position.
        return f->frame[cur] == kPosItemStart;
    }
    return false;
}

}  // namespace

// Reads one item and returns the place just past it, clearing what item held before. "%5.2[0-9]f"
// gives width 5, precision 2, the set "0-9" and type f.
const char* parse_item(const char* p, Item& item) {
    item = Item{};
    if (*p == '%') ++p;
    int width = -1;
    // At most two digits are read: "%123c" gets width 12, and the "3c" left over becomes fixed
    // text with the item typeless.
    for (int n = 0; n < 2 && is_digit(*p); ++n, ++p) width = (width < 0 ? 0 : width * 10) + (*p - '0');
    // A width of 0 (or none) makes one position: every item has at least one.
    item.width = width < 1 ? 1 : width;
    if (*p == '.') {
        ++p;
        if (is_digit(*p)) item.precision = *p++ - '0';
    }
    if (*p == '[') {
        ++p;
        item.has_set = true;
        while (*p != '\0' && *p != ']') item.set += *p++;
        // A set without its closing bracket runs to the end of the template, and the NUL is not
        // stepped over.
        if (*p == ']') ++p;
    }
    // Only a letter is a type; anything else is left for the template walk.
    if (std::isalpha(static_cast<unsigned char>(*p))) item.type = *p++;
    return p;
}

// Finds the k-th item, counted from 1, by parsing the template from its start. On failure item may
// hold the last one parsed, so callers must look at the result first.
bool nth_item(const char* tmpl, int k, Item& item) {
    if (tmpl == nullptr || k < 1) return false;
    int seen = 0;
    const char* p = tmpl;
    while (*p != '\0') {
        if (*p != '%') {
            ++p;
            continue;
        }
        const char* next = parse_item(p, item);
        if (++seen == k) return true;
        p = next;
    }
    return false;
}

// Counts the item starts in the frame up to pos and parses that item again. In "%2c-%2d" position
// 3 is the second start and gives the second item. A fixed position gives the item before it, or
// false when there is none.
bool item_at(const FIELD* f, int pos, Item& item) {
    int k = 0;
    for (int i = 0; i <= pos && i < f->len; ++i)
        if (f->frame[i] == kPosItemStart) ++k;
    return nth_item(f->template_, k, item);
}

// Looks for the screen by address in vs_chain and never follows f->pvs itself, so a screen that
// has left the chain is not touched. The field then drops the pointer.
VSCREEN* screen_of(FIELD* f) {
    if (f->pvs == nullptr) return nullptr;
    for (VSCREEN* v : vs_chain)
        if (v == f->pvs) return v;
    f->pvs = nullptr;
    return nullptr;
}

// f_putc_ writes at ccol and moves it on, so ccol is borrowed and put back. A ch of -1 shows the
// stored character.
void put_position(FIELD* f, int pos, int fc, int bc, int ch) {
    const int saved = f->ccol;
    f->ccol = pos;
    f_putc_(f, fc, bc, ch == -1 ? static_cast<unsigned char>(f->literal[pos]) : ch);
    f->ccol = saved;
}

// Decides for the item under the cursor; key goes to the neutral list, c to the digit and set
// tests. A neutral key gets past the set for types c and d, while type s ignores the neutral list.
// Without a known type nothing is accepted.
bool accepts(FIELD* f, int key, int c) {
    Item item;
    if (!item_at(f, f->ccol, item)) return false;
    const bool neutral = isneutral_(f->a_n, key) != 0;
    switch (item.type) {
        case 'c':
            if (neutral) return true;
            return !item.has_set || in_set_(item.set.c_str(), c);
        case 'd':
            return (is_digit(c) && (!item.has_set || in_set_(item.set.c_str(), c))) || neutral;
        case 's':
            return !item.has_set || in_set_(item.set.c_str(), c);
        case 'f':
            return accepts_number(f, item, key, c);
        default:
            return false;
    }
}

}  // namespace field_detail

using namespace field_detail;

// Returns 0, -1 for a bad argument or no memory for the record, or -2 when a buffer fails; *pf is
// set only on success. "%2c-%2d" makes five positions: two for the first item, one fixed, two for
// the second. The template is copied, but pc, a_n and a_keys are kept as pointers and must outlive
// the field.
int create_field(FIELD** pf, COLORS* pc, const int* a_n, const int* a_keys, int id,
                 const char* tmpl) {
    if (pf == nullptr) return -1;
    // The old field goes before tmpl is read, so tmpl must not point into it.
    if (*pf != nullptr) free_field_memory(pf);
    if (tmpl == nullptr) tmpl = "";
    FIELD* f = static_cast<FIELD*>(std::calloc(1, sizeof(FIELD)));
    if (f == nullptr) return -1;
    // The frame holds one code more than there are positions, and a NUL.
    f->frame = static_cast<char*>(std::calloc(kFieldBufferSize + 1, 1));
    f->literal = static_cast<char*>(std::calloc(kFieldBufferSize, 1));
    const std::size_t tlen = std::strlen(tmpl);
    f->template_ = static_cast<char*>(std::malloc(tlen + 1));
    if (f->frame == nullptr || f->literal == nullptr || f->template_ == nullptr) {
        // The record was zeroed, so buffers that were not obtained are null here, and std::free
        // accepts null.
        free_field_memory(&f);
        *pf = nullptr;
        return -2;
    }
    std::memcpy(f->template_, tmpl, tlen + 1);
    f->pvs = nullptr;
    f->id = id;
    f->col = f->row = 0;
    f->ccol = 0;
    f->pc = pc;
    f->bch = ' ';
    f->secret = 0;
    f->a_n = a_n;
    f->a_keys = a_keys;
    f->p_uerr = nullptr;
    f->lastkey = 0;
    f->used = 0;

    // Positions beyond the buffers' 131 are left out.
    int pos = 0;
    const char* p = f->template_;
    for (;;) {
        while (*p != '\0' && *p != '%') {
            if (pos < kFieldMaxPositions) {
                f->frame[pos] = kPosFixed;
                f->literal[pos] = *p;
                ++pos;
            }
            // Moves on even when the position is left out, or a long template would never end.
            ++p;
        }
        // Written before the end test, so one extra start code closes the frame behind the last
        // position. When an item follows, its first position writes the same code again.
        f->frame[pos] = kPosItemStart;
        if (*p == '\0') break;
        Item item;
        p = parse_item(p, item);
        for (int i = 0; i < item.width && pos < kFieldMaxPositions; ++i) {
            f->frame[pos] = i == 0 ? kPosItemStart : kPosItemMore;
            f->literal[pos] = ' ';
            ++pos;
        }
    }
    f->frame[pos + 1] = '\0';
    f->literal[pos] = '\0';
    f->len = pos;

    // A failed realloc leaves the old block valid. Each new pointer is stored before the check
    // below, so that free_field_memory releases the moved block and not the old address.
    char* frame = static_cast<char*>(std::realloc(f->frame, static_cast<std::size_t>(pos) + 2));
    if (frame != nullptr) f->frame = frame;
    char* literal = static_cast<char*>(std::realloc(f->literal, static_cast<std::size_t>(pos) + 1));
    if (literal != nullptr) f->literal = literal;
    if (frame == nullptr || literal == nullptr) {
        free_field_memory(&f);
        *pf = nullptr;
        return -2;
    }
    *pf = f;
    return 0;
}

int vs_load_field(FIELD* f, VSCREEN* vs, int col, int row) {
    if (f == nullptr || vs == nullptr) return -1;
    f->pvs = vs;
    f->col = static_cast<unsigned>(col);
    f->row = static_cast<unsigned>(row);
    const COLORS& c = cell_kit::colors_or_default(f->pc);
    return vs_prints(vs, col, row, c.fc, c.bc, f->literal);
}

// Copies the characters of the item positions, without fixed text, up to the first NUL that
// init_field left. With "%2c-%2d" filled from "1234" the result is "1234". buf needs room for len
// + 1 characters.
int get_field(FIELD* f, char* buf) {
    if (f == nullptr || buf == nullptr) return 0;
    int n = 0;
    for (int i = 0; i < f->len && f->literal[i] != '\0'; ++i)
        if (!is_fixed(f, i)) buf[n++] = f->literal[i];
    buf[n] = '\0';
    return n;
}

// Colours, key lists and the virtual screen belong to others and stay. *pf becomes null, so a
// second call does nothing.
void free_field_memory(FIELD** pf) {
    if (pf == nullptr || *pf == nullptr) return;
    std::free((*pf)->frame);
    std::free((*pf)->literal);
    std::free((*pf)->template_);
    std::free(*pf);
    *pf = nullptr;
}

// Fills the item positions from s and draws them. f_putc_ advances ccol in step with i but stops
// at the last position, so a completely filled field of 5 ends with used at 4.
int init_field(FIELD* f, const char* s) {
    if (f == nullptr || f->len <= 0) return 0;
    if (s == nullptr) s = "";
    const COLORS& c = cell_kit::colors_or_default(f->pc);
    f_cursor(f, 0, 0);
    f->used = 0;
    int i = 0;
    for (; i < f->len && *s != '\0'; ++i) {
        // Fixed positions take nothing from s: "1234" in "%2c-%2d" shows as "12-34".
        if (!is_fixed(f, i)) f->literal[i] = *s++;
        f_putc_(f, c.fc, c.bc, static_cast<unsigned char>(f->literal[i]));
        f->used = f->ccol;
    }
    // Unfilled item positions become NUL, which is where get_field stops; the fixed text among
    // them is still drawn.
    for (; i < f->len; ++i) {
        if (!is_fixed(f, i))
            f->literal[i] = '\0';
        else
            put_position(f, i, c.fc, c.bc);
    }
    return 0;
}

int clear_field(FIELD* f, int fc, int bc, int ch) {
    if (f == nullptr) return 0;
    // Given colours are kept in the field's record; without one there is
    // nothing to keep them in.
    const COLORS& c = cell_kit::colors_or_default(f->pc);
    if (fc == -1)
        fc = c.fc;
    else if (f->pc != nullptr)
        f->pc->fc = fc;
    if (bc == -1)
        bc = c.bc;
    else if (f->pc != nullptr)
        f->pc->bc = bc;
    if (ch == -1)
        ch = f->bch;
    else
        f->bch = ch;
    // Only the screen changes, fixed positions included; the stored characters stay.
    for (int i = 0; i < f->len; ++i) put_position(f, i, fc, bc, ch);
    return f->len;
}

// Redraws in the given colours without keeping them. With ch -1 it stops at the first NUL, so
// fixed text behind an unfilled position keeps its old colours; any other ch covers the item
// positions and leaves fixed text readable.
int recolor_field(FIELD* f, int fc, int bc, int ch) {
    if (f == nullptr || f->len <= 0) return 0;
    const COLORS& c = cell_kit::colors_or_default(f->pc);
    if (fc == -1) fc = c.fc;
    if (bc == -1) bc = c.bc;
    f_cursor(f, 0, 0);
    for (int i = 0; i < f->len; ++i) {
        if (ch == -1) {
            if (f->literal[i] == '\0') break;
            put_position(f, i, fc, bc);
        } else {
            put_position(f, i, fc, bc, is_fixed(f, i) ? static_cast<unsigned char>(f->literal[i]) : ch);
        }
    }
    f_cursor(f, 0, 0);
    return 0;
}

// Copies the n-th item, counted from 1, and returns its width, not the length of its text:
// unfilled positions are copied as NULs. buf needs the width plus one. Returns -1 when there is no
// such item.
int parse_field(FIELD* f, char* buf, int n) {
    if (f == nullptr || buf == nullptr || n < 1) return -1;
    int k = 0;
    for (int i = 0; i < f->len; ++i) {
        // k advances only on start codes, since || skips the second test elsewhere.
        if (f->frame[i] != kPosItemStart || ++k != n) continue;
        int count = 0;
        buf[count++] = f->literal[i];
        for (int j = i + 1; j < f->len && f->frame[j] == kPosItemMore; ++j) buf[count++] = f->literal[j];
        buf[count] = '\0';
        return count;
    }
    return -1;
}

// Op 2 reads a member and op 1 sets it; other ops return 0 and change nothing. An unknown code
// gives -1 whatever the op.
int field_def(FIELD* f, int op, int code, int value) {
    if (f == nullptr) return -1;
    int* member = nullptr;
    switch (code) {
        case 17: member = &f->bch; break;
        case 32: member = reinterpret_cast<int*>(&f->col); break;
        case 33: member = reinterpret_cast<int*>(&f->row); break;
        case 34: member = &f->secret; break;
        case 35: member = &f->len; break;
        default: return -1;
    }
    if (op == 2) return *member;
    if (op != 1) return 0;
    // A shorter length must pull ccol and used back inside: cutting 5 positions to 3 leaves both
    // at 2 or less. The frame keeps its codes, so the length can later grow to 5 again.
    if (code == 35) {
        // The buffers hold the positions the template made, no more.
        const int made = static_cast<int>(std::strlen(f->frame)) - 1;
        if (value < 0) value = 0;
        if (value > made) value = made;
        if (f->ccol > (value > 0 ? value - 1 : 0)) f->ccol = value > 0 ? value - 1 : 0;
        if (f->used > (value > 0 ? value - 1 : 0)) f->used = value > 0 ? value - 1 : 0;
    }
    *member = value;
    return 0;
}

int f_cursor(FIELD* f, int pos, int /*n*/) {
    if (f == nullptr) return 0;
    // The upper limit comes first, so an empty field gives -1 here and 0 after the next line.
    if (pos > f->len - 1) pos = f->len - 1;
    if (pos < 0) pos = 0;
    f->ccol = pos;
    if (VSCREEN* vs = screen_of(f); vs != nullptr)
        vs_cursor(vs, static_cast<int>(f->col) + pos, static_cast<int>(f->row));
    return 0;
}

// Draws one character at ccol and advances, stopping at the last position. The literal is not
// changed, and ccol moves even when the field is on no screen.
int f_putc_(FIELD* f, int fc, int bc, int ch) {
    if (f == nullptr || f->len <= 0) return 0;
    if (VSCREEN* vs = screen_of(f); vs != nullptr) {
        // The secret character replaces whatever is drawn, fixed text included.
        if (f->secret != 0) ch = f->secret;
        // Written where the position is, whatever the virtual cursor did.
        vs->cursor_col = f->col + static_cast<unsigned>(f->ccol);
        vs->cursor_row = f->row;
        // A line end, tab or backspace would move the cursor rather than
        // fill the position: such characters are stored as they are.
        const int c = ch & 0xFF;
        FORMAT* fmt = vs->p_format;
        const bool moves = c == '\r' || c == '\n' || c == '\b' || c == '\t';
        if (moves && fmt != nullptr) {
            // Raw mode is borrowed for this one character and then restored, as the format record
            // belongs to the screen.
            const int raw = fmt->f_raw;
            fmt->f_raw = 1;
            vs_putc(vs, fc, bc, ch);
            fmt->f_raw = raw;
        } else {
            vs_putc(vs, fc, bc, ch);
        }
    }
    if (f->ccol < f->len - 1) ++f->ccol;
    return 0;
}

// Looks for ch in a list of characters and ranges. In "0-9-" the first three characters are a
// range and the last "-" is itself. A range that runs backwards, such as "z-a", matches nothing.
int in_set_(const char* set, int ch) {
    if (set == nullptr) return 0;
    const int c = ch & 0xFF;
    for (std::size_t i = 0; set[i] != '\0';) {
        const int a = static_cast<unsigned char>(set[i]);
        // "a-z" is a range; a "-" first or last stands for itself.
        if (i > 0 || a != '-') {
            if (set[i + 1] == '-' && set[i + 2] != '\0') {
                const int b = static_cast<unsigned char>(set[i + 2]);
                if (c >= a && c <= b) return 1;
                i += 3;
                continue;
            }
        }
        if (c == a) return 1;
        ++i;
    }
    return 0;
}

// A key with a nonzero low byte is matched by that byte alone, so 0x1E61 matches an entry of 0x61.
// With a zero low byte the whole code must match. The list ends at its first 0, so key 0 is never
// found.
int isneutral_(const int* list, int key) {
    if (list == nullptr) return 0;
    const int c = key & 0xFF;
    for (; *list != 0; ++list) {
        if (c != 0 ? *list == c : *list == key) return 1;
    }
    return 0;
}

}  // namespace winlib
