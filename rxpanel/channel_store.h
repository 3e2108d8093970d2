// The memory-channel entry of ALT-L.
#pragma once

#include <cstdint>

#include "winlib/winlib.h"

extern std::int16_t memch[3];  // ALT-L: the two channel digit characters

// The entry; returns memch[0].
int mem_ch();
// The field's error routine.
int u_err_mem(winlib::FIELD* f, int* key);
