// The point typed in the frequency entry: the megahertz as a listener says
// them, "5.95" for 05.95000 and "15.4" for 15.40000.
#pragma once

#include "winlib/winlib.h"

namespace rxpanel {

// The keys the entry hands to frequency_point (the point of the main and of
// the numeric keypad), ended by 0.
const int* frequency_point_keys();

// The entry's handler for them.  Right after one digit the point makes it
// the units ("5." is "05."), right after two it stands where the mask's own
// point is; either way the kilohertz and the rest are filled with zeros and
// the cursor waits on the first of them.  Anywhere else the point is refused
// as any key the field refuses.  Answers as a field's p_uentry does.
int frequency_point(winlib::FIELD* f, int* key);

}  // namespace rxpanel
