// Window records and the tables that hold them: the window table, the
// priority stack, the ownership map and the background window; creating
// and releasing a window.
//
// Coordinates: window positions count from 0 at the window's outer corner,
// decorations included; working-area positions from the first cell inside
// border and shadow.  Results: 0 success, -1 failure or nothing to change;
// creating operations return an identifier 1-254, or -1 (no memory for the
// record), -2 (no memory for the cells), -3 (no free identifier).
#pragma once

#include <cstdint>

#include "winlib/cell.h"

namespace winlib {

struct vsdb;        // VSCREEN, virtual_screen.h
struct popup_menu;  // POPUP, popup_menu.h

struct colors {
    int fc, bc;          // working area
    int hchfc;           // hot characters of menu items
    int bfc, bbc;        // selection bar
    int icfc, icbc;
};

struct border {
    unsigned fc, bc;
    unsigned hch, vch;   // selectors of the horizontal and vertical lines
};

struct shadow {
    int type;            // 1-4: the sides that carry the shadow
    unsigned color;      // attribute of the shadow cells
    unsigned ch;         // shadow character
};

// The text format vs_putc follows.
struct format {
    int f_raw;
    int tabsize;
    int f_eol;
    int bspace;
    int case_use;
    int cntrls[33];      // 0-31 control characters, 32 for DEL
};

struct wdb {
    cell_t* ptr;                 // width x height cells, row by row
    unsigned width;
    unsigned height;
    int sfcol, sfrow;            // screen position of the first cell
    int slcol, slrow;            // ... of the last cell
    int spos;                    // byte offset of the first cell in a page
    int priority;                // 0 while not displayed; 1 top-most .. 255 background
    int id;                      // 1-254
    cell_t* p_wbuf;              // first cell of the working area within ptr
    unsigned bw, bh;             // working area size
    int inc;                     // decoration cells across: border 2, shadow 1
    unsigned cursor_col;         // cursor in the working area
    unsigned cursor_row;
    int cursor_top, cursor_bot;
    colors* p_colors;
    border* p_border;            // the caller's record, or the library's own (border_window)
    shadow* p_shadow;
    format* p_format;
    vsdb* p_vs;
    popup_menu* p_popup;
    std::uint8_t on_page[16];    // level on each display page (0: not shown)
    char* fname;                 // heap string released with the window (malloc/strdup)
};

using WINDOW = wdb;
using COLORS = colors;
using BORDER = border;
using SHADOW = shadow;
using FORMAT = format;

inline constexpr int kMaxWindows = 254;
inline constexpr int kBackgroundLevel = 255;
inline constexpr int kMatrixRows = 50;
inline constexpr int kMatrixCols = 132;

extern WINDOW* w_chain[256];        // by identifier; 1-254 used
extern WINDOW* w_priority[256];     // by level; 1 top-most, 255 background
extern int w_top;                   // largest level in use apart from 255
extern std::uint8_t s_matrix[kMatrixRows][kMatrixCols];  // owner of each screen cell
extern WINDOW* W0;                  // background window

[[nodiscard]] int create_window(WINDOW** pw, int width, int height);
// Hides a displayed window first; a clock shown in it stops drawing.
// *pw becomes NULL.
void free_window_memory(WINDOW** pw);

}  // namespace winlib
