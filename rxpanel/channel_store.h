// The memory-channel entry of ALT-L.
#pragma once

#include <cstdint>

#include "winlib/winlib.h"

namespace rxpanel {

extern std::int16_t memch[3];  // ALT-L: the two channel digit characters

// The entry; memch[0] when Enter ended it, -1 when Esc abandoned it (or the
// box could not be made): nothing is to be stored then.
int mem_ch();
// The field's error routine.
int u_err_mem(winlib::FIELD* f, int* key);

}  // namespace rxpanel
