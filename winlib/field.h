// Data-entry fields: a row of positions on a virtual screen built from a
// template, the character checks, reading and refilling.  Field positions
// count from 0; the field's position 0 lies at virtual column col, row row
// of its virtual screen.
#pragma once

#include "winlib/popup_menu.h"
#include "winlib/virtual_screen.h"

namespace winlib {

// Position codes of a field's frame string.
inline constexpr char kPosFixed = '0';       // a template character outside items
inline constexpr char kPosItemStart = '1';   // first entry position of an item
inline constexpr char kPosItemMore = '2';    // further entry position of an item

inline constexpr int kFieldMaxPositions = 131;
inline constexpr int kFieldBufferSize = 132;

using field_handler = int (*)(field* f, int* key);

struct field {
    VSCREEN* pvs;                // NULL until vs_load_field
    int id;
    unsigned col;                // virtual-screen column of position 0
    unsigned row;
    int len;                     // positions, fixed and entry
    int ccol;                    // cursor position 0 .. len - 1
    COLORS* pc;                  // fc, bc: the field's colours
    int bch;                     // blank character (clear_field)
    int secret;                  // 0, or shown in place of every character
    const int* a_n;              // neutral keys, ended by 0
    const int* a_keys;           // keys for p_uentry / p_uexit, ended by 0; NULL: none
    field_handler p_uerr;        // refused characters
    field_handler p_uentry;
    field_handler p_uexit;
    char* template_;             // own copy of the template
    char* literal;               // display text: len characters and a NUL
    char* frame;                 // position codes: len characters, one more, a NUL
    MENU_KEYS* p_keys;
    field* prev;
    field* next;
    int lastkey;                 // last key word read; the exit key after edit_field
    int used;                    // one past the last position in use, at most len - 1
};

using FIELD = field;

[[nodiscard]] int create_field(FIELD** pf, COLORS* pc, const int* a_n, const int* a_keys, int id,
                 const char* tmpl);
int vs_load_field(FIELD* f, VSCREEN* vs, int col, int row);
int get_field(FIELD* f, char* buf);
void free_field_memory(FIELD** pf);
int init_field(FIELD* f, const char* s);
int clear_field(FIELD* f, int fc, int bc, int ch);
int recolor_field(FIELD* f, int fc, int bc, int ch);
int parse_field(FIELD* f, char* buf, int n);
int field_def(FIELD* f, int op, int code, int value);
int f_cursor(FIELD* f, int pos, int n);
int f_putc_(FIELD* f, int fc, int bc, int ch);
int in_set_(const char* set, int ch);
int isneutral_(const int* list, int key);

}  // namespace winlib
