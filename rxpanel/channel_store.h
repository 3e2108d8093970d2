// The memory-channel entry of ALT-L.
#pragma once

#include <cstdint>

#include "entry_box.h"
#include "winlib/winlib.h"

namespace rxpanel {

struct Panel;

// The channel entry's box as it is first made.
EntryBox channel_entry_box();
// The entry, into the panel's memch; memch[0] when Enter ended it, -1 when
// Esc abandoned it (or the box could not be made): nothing is to be stored
// then.
[[nodiscard]] int mem_ch(Panel& panel);
// The field's error routine.
int u_err_mem(winlib::FIELD* f, int* key);

}  // namespace rxpanel
