// Frequency entry (key F).
#pragma once

#include "entry_box.h"
#include "winlib/winlib.h"

namespace rxpanel {

struct Panel;

// The frequency entry's box as it is first made.
EntryBox frequency_entry_box();
// Key F: the frequency typed into the panel's frec, onto the panel and to
// the receiver, then the poll.
void freq(Panel& panel);
// The field's error routine.
int u_err(winlib::FIELD* f, int* key);

}  // namespace rxpanel
