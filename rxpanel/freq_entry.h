// Frequency entry (key F).
#pragma once

#include "winlib/winlib.h"

namespace rxpanel {

extern char frec[40];  // the frequency entry's seven characters

void freq();
// The field's error routine.
int u_err(winlib::FIELD* f, int* key);

}  // namespace rxpanel
