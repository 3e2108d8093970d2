// Virtual screens: grids of cells that windows show a rectangle of.
// Virtual-screen coordinates: column and row from 0 at the first cell.
#pragma once

#include "winlib/window.h"

namespace winlib {

struct field;  // FIELD, field.h

struct vsdb {
    cell_t* p_buf;               // width x height cells, row by row
    unsigned width;
    unsigned height;
    cell_t* vbegin;              // not used by the library
    int wfcol;                   // virtual column shown in the working area's first column
    int wfrow;                   // virtual row shown in its first row
    int id;                      // 1-254
    colors* p_colors;            // used by the clearing operations; NULL until given
    wdb* p_win;                  // window showing it (w_load_vs); NULL until then
    field* pf;                   // not used by the library
    unsigned cursor_col;         // where vs_putc stores the next character
    unsigned cursor_row;
    int cursor_top, cursor_bot;  // not used by the library
    format* p_format;            // followed by vs_putc
    char* fname;                 // NULL
};

using VSCREEN = vsdb;

inline constexpr int kMaxVirtualScreens = 254;
extern VSCREEN* vs_chain[256];      // by identifier; 1-254 used

[[nodiscard]] int create_virtual_screen(VSCREEN** pvs, int width, int height);
// Releases a virtual screen and its identifier; a window showing it is
// left without one.  *pvs becomes NULL.  NULL or *pvs NULL does nothing.
void free_virtual_screen(VSCREEN** pvs);
int w_load_vs(WINDOW* w, VSCREEN* vs, int col, int row);
void clear_virtual_screen(VSCREEN* vs, COLORS* c, int fc, int bc, int ch);
void vs_clear(VSCREEN* vs, COLORS* c, int left, int top, int right, int bottom, int fc, int bc,
              int ch);
int vs_printc(VSCREEN* vs, int col, int row, int fc, int bc, int ch);
int vs_prints(VSCREEN* vs, int col, int row, int fc, int bc, const char* s);
int vs_printsf(VSCREEN* vs, int col, int row, int fc, int bc, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
int vs_putc(VSCREEN* vs, int fc, int bc, int ch);
void vs_cursor(VSCREEN* vs, int col, int row);
int isdisplayed_(VSCREEN* vs, int col, int row);
void vs_writec_(VSCREEN* vs, int col, int row);

}  // namespace winlib
