// Private to the library: how a cell and its attribute are packed, where
// borders and shadows put a window's working area, the colours used where
// a record is missing, and the buffer of the formatted-text calls.
#pragma once

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "winlib/cell.h"
#include "winlib/window.h"

namespace winlib::cell_kit {

// Attribute byte: background * 16 + foreground, kept in one byte.  Every
// writer packs it so, clear_box too: where the two overlap (a foreground
// past 15, a blink bit on both sides) the sum carries, an OR would not.
constexpr std::uint8_t attribute(int fc, int bc) { return static_cast<std::uint8_t>(((bc << 4) + fc) & 0xFF); }

// A cell from an attribute byte and a character.
constexpr cell_t cell_of(unsigned attr, int ch) {
    return static_cast<cell_t>(((attr & 0xFFu) << 8) | (static_cast<unsigned>(ch) & 0xFFu));
}

constexpr cell_t make_cell(int fc, int bc, int ch) { return cell_of(attribute(fc, bc), ch); }

// The same character under another attribute.
constexpr cell_t recoloured(cell_t cell, unsigned attr) { return cell_of(attr, cell & 0xFF); }

// A shift of a window position, in columns and rows.
struct Offset {
    int col, row;
};

// How far a shadow of the given type moves the working area: it lies along
// the top for types 1 and 2, along the left for types 1 and 3.
constexpr Offset shadow_offset(int type) {
    return {type == 1 || type == 3 ? 1 : 0, type == 1 || type == 2 ? 1 : 0};
}

// The window position of the working area's first cell: one cell in for a
// border, plus the shadow's shift.
constexpr Offset work_origin(bool bordered, int shadow_type) {
    const Offset s = shadow_offset(shadow_type);
    const int b = bordered ? 1 : 0;
    return {b + s.col, b + s.row};
}

inline Offset work_origin(const BORDER* b, const SHADOW* s) {
    return work_origin(b != nullptr, s != nullptr ? s->type : 0);
}

// White on black; for the menu dialogue the bar is black on white.  Used
// wherever a colour record is missing, and never written.
inline constexpr COLORS kDefaultColors{7, 0, -1, 0, 7, 7, 0};

inline const COLORS& colors_or_default(const COLORS* c) { return c != nullptr ? *c : kDefaultColors; }

// The text of printsf, w_printsf and vs_printsf: at most 265 characters
// and the NUL.
using FormattedText = std::array<char, 266>;

__attribute__((format(printf, 1, 0))) inline FormattedText format_text(const char* fmt, va_list args) {
    FormattedText text{};
    std::vsnprintf(text.data(), text.size(), fmt, args);
    return text;
}

}  // namespace winlib::cell_kit
