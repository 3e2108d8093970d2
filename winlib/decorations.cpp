// Window decorations drawn into the window's own cells: the shadow along
// two sides and the border box.  Both shrink the working area.  Window
// coordinates; the shadow's cells are placed relative to the working area
// it is given on.
#include "winlib/decorations.h"

#include <cctype>

#include "winlib/cell_kit.h"
#include "winlib/window_stack.h"

namespace winlib {

namespace {

// The border records of windows that were given none, by identifier.
BORDER own_borders[kMaxWindows + 1];

// The record the library keeps for a window drawn with a border but given
// no record, so that the window counts as bordered; NULL for a window
// outside the table.
BORDER* own_border(const WINDOW* w) {
    if (w->id < 1 || w->id > kMaxWindows) return nullptr;
    own_borders[w->id] = BORDER{};
    return &own_borders[w->id];
}

int shadow_type(const WINDOW* w) { return w->p_shadow ? w->p_shadow->type : 0; }

struct BoxSet {
    char hch, vch;
    std::uint8_t chars[6];
};
// top-left, horizontal, top-right, vertical, bottom-right, bottom-left
constexpr BoxSet kBoxSets[] = {
    {'S', 'S', {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0}},
    {'D', 'D', {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8}},
    {'S', 'D', {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xD3}},
    {'D', 'S', {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xD4}},
};

}  // namespace

std::uint8_t* select_boxchar_(int hch, int vch) {
    static std::uint8_t chars[6];
    const int h = std::toupper(hch & 0xFF);
    int v = std::toupper(vch & 0xFF);
    if (h == 'S' || h == 'D') {
        // A line selector with a vertical that names no line: same line all round.
        if (v != 'S' && v != 'D') v = h;
        for (const BoxSet& set : kBoxSets) {
            if (set.hch == h && set.vch == v) {
                for (int i = 0; i < 6; ++i) chars[i] = set.chars[i];
                return chars;
            }
        }
    }
    const auto hc = static_cast<std::uint8_t>(hch);
    const auto vc = static_cast<std::uint8_t>(vch);
    chars[0] = chars[1] = chars[2] = chars[4] = chars[5] = hc;
    chars[3] = vc;
    return chars;
}

int shadow_window(WINDOW* w, SHADOW* s, int type, int color, int ch) {
    if (!w) return -1;
    SHADOW* record = s ? s : w->p_shadow;
    if (!record) return -1;
    if (type == -1) type = record->type;
    if (!(type >= 1 && type <= 4)) return -1;
    if (color == -1) color = static_cast<int>(record->color);
    if (ch == -1) ch = ' ';
    color &= 0xFF;
    const cell_t cell = cell_kit::cell_of(static_cast<unsigned>(color), ch);
    const int n = static_cast<int>(w->bw);
    const int h = static_cast<int>(w->bh);
    if (n < 2 || h < 2) return -1;

    const int stride = static_cast<int>(w->width);
    const int shadow_row = (type <= 2) ? 0 : h - 1;
    const int col_from = (type == 1 || type == 3) ? 0 : 1;
    const int col_to = (type == 1 || type == 3) ? n - 2 : n - 1;
    for (int col = col_from; col <= col_to; ++col) w->p_wbuf[shadow_row * stride + col] = cell;
    const int shadow_col = (type == 1 || type == 3) ? 0 : n - 1;
    for (int row = 0; row <= h - 2; ++row) w->p_wbuf[row * stride + shadow_col] = cell;

    const cell_kit::Offset shift = cell_kit::shadow_offset(type);
    w->p_wbuf += shift.row * stride + shift.col;
    w->p_shadow = record;
    record->type = type;
    record->color = static_cast<unsigned>(color);
    record->ch = static_cast<unsigned>(ch & 0xFF);
    --w->bw;
    --w->bh;
    ++w->inc;

    if (w->priority != 0) {
        const int col = w->sfcol;
        const int row = w->sfrow;
        const int priority = w->priority;
        hide_window(w);
        return display_window(w, col, row, priority);  // again where it was, now with its shadow
    }
    return 0;
}

void border_window(WINDOW* w, BORDER* b, int hch, int vch, int fc, int bc) {
    if (!w) return;
    if (b) w->p_border = b;
    BORDER* record = w->p_border;
    if (!record && (hch == -1 || vch == -1 || fc == -1 || bc == -1)) return;
    if (hch == -1) hch = static_cast<int>(record->hch);
    if (vch == -1) vch = static_cast<int>(record->vch);
    if (fc == -1) fc = static_cast<int>(record->fc);
    if (bc == -1) bc = static_cast<int>(record->bc);

    const cell_kit::Offset shift = cell_kit::shadow_offset(shadow_type(w));
    const int less = w->p_shadow ? 1 : 0;
    const int box_w = static_cast<int>(w->width) - less;
    const int box_h = static_cast<int>(w->height) - less;
    if (box_w < 2 || box_h < 2) return;
    if (!record) record = w->p_border = own_border(w);

    const std::uint8_t* box = select_boxchar_(hch, vch);
    const std::uint8_t attribute = cell_kit::attribute(fc, bc);
    auto box_cell = [attribute, box](int i) { return cell_kit::cell_of(attribute, box[i]); };
    const int stride = static_cast<int>(w->width);
    cell_t* top = w->ptr + shift.row * stride + shift.col;
    cell_t* bottom = top + (box_h - 1) * stride;
    for (int col = 0; col < box_w; ++col) {
        const bool first = col == 0;
        const bool last = col == box_w - 1;
        top[col] = box_cell(first ? 0 : last ? 2 : 1);
        bottom[col] = box_cell(first ? 5 : last ? 4 : 1);
    }
    for (int row = 1; row < box_h - 1; ++row) {
        top[row * stride] = box_cell(3);
        top[row * stride + box_w - 1] = box_cell(3);
    }

    if (record) {
        record->fc = static_cast<unsigned>(fc);
        record->bc = static_cast<unsigned>(bc);
        record->hch = static_cast<unsigned>(hch);
        record->vch = static_cast<unsigned>(vch);
    }
    w->bw = static_cast<unsigned>(box_w - 2);
    w->bh = static_cast<unsigned>(box_h - 2);
    const cell_kit::Offset origin = cell_kit::work_origin(true, shadow_type(w));
    w->p_wbuf = w->ptr + origin.row * stride + origin.col;

    if (w->priority != 0) {
        for (int row = 0; row < static_cast<int>(w->height); ++row) w_writer_(w, row);
    }
    w->inc += 2;
}

}  // namespace winlib
