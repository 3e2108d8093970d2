// What the field modules share: template items and position tests.
// Positions count from 0 at the field's first position.
#pragma once

#include <string>

#include "winlib/field.h"

namespace winlib::field_detail {

// One template item: "%" width "." precision "[" set "]" type.
struct Item {
    int width = 1;        // entry positions
    int precision = 0;    // digits after the point (type f)
    bool has_set = false;
    std::string set;      // the characters between "[" and "]"
    char type = 0;        // c, d, f, s; anything else refuses every character
};

// Parses the item whose "%" is at *p; returns the first character after it.
const char* parse_item(const char* p, Item& item);

// The k-th item (counted from 1) of a template; false when it has fewer.
bool nth_item(const char* tmpl, int k, Item& item);

// The item that governs position pos (the number of item starts up to pos).
bool item_at(const FIELD* f, int pos, Item& item);

inline bool is_fixed(const FIELD* f, int pos) { return f->frame[pos] == kPosFixed; }

// The field's virtual screen while it exists; a released one is forgotten.
VSCREEN* screen_of(FIELD* f);

// Writes position pos with its display character (or ch when not -1).
void put_position(FIELD* f, int pos, int fc, int bc, int ch = -1);

// The character check: is c (from key word key) accepted at
// the cursor?
bool accepts(FIELD* f, int key, int c);

}  // namespace winlib::field_detail
