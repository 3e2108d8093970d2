// Cell output and input through the BIOS video service, at the cursor of
// the write page.
#pragma once

#include "winlib/cell.h"

namespace winlib {

void bios_putc(cell_t cell);
void bios_puts(const cell_t* p);                         // up to the 0 cell
void bios_write(int col, int row, const cell_t* p, int n);
void bios_writec(int col, int row, cell_t cell);         // the cursor stays on the cell
void bios_gets(cell_t* p);                               // up to and with a 0 cell
void bios_read(char* buf, int n);

}  // namespace winlib
