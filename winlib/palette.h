// EGA/VGA palette registers and the BIOS video parameter table.
#pragma once

#include "winlib/cell.h"

namespace winlib {

int init_palette();
int get_palette_(far_ptr dst, int entry);
int load_palette(int entry);
int set_color(int value, int index, int entry);
int load_color(int value, int index, int entry);
int get_egaparms();
int reset_saveptr();

}  // namespace winlib
