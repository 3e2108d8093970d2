// Retrace-synchronised access to video memory, for the CGA.
#pragma once

#include <cstdint>

#include "winlib/cell.h"

namespace winlib {

void snow_writec_(far_ptr addr, cell_t cell);
int snow_write_(far_ptr addr, const cell_t* p, int n);  // -1 when n <= 0
void snow_puts_(unsigned offset, int unused, const cell_t* p);
void snow_read_(char* buf, const std::uint8_t* addr, int n);

}  // namespace winlib
