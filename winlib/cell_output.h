// The one way cells reach the write page: write_cells chooses between the
// BIOS video service, retrace-synchronised stores and plain stores, as the
// flags BIOS and SNOW (video.h) say.  The window writers and the direct
// output go through it; a program that draws outside the windows may too.
// Screen coordinates, 0-based.
#pragma once

#include "winlib/cell.h"

namespace winlib {

// Writes n cells from screen position (col, row) of the write page on, left
// to right (past the row's end into the next row).  The BIOS path leaves
// the write page's cursor after the last cell.  n <= 0 writes nothing.
void write_cells(int col, int row, const cell_t* cells, int n);

// Whether write_cells stores straight into video memory (neither BIOS nor
// SNOW set).  The other two paths have always built their rows in a buffer
// of fixed size, and the writers that cut a row there ask this.
bool direct_output();

// One cell at a screen position of the write page, through write_cells.
void put_cell_(int col, int row, cell_t cell);

// A cell of video memory through a far pointer; neither reaches outside the
// PC's memory (a store there is dropped, a load gives 0).
void store_cell_(far_ptr addr, cell_t cell);
cell_t load_cell_(const std::uint8_t* addr);

}  // namespace winlib
