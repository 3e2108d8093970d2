// The help page of F1.
#pragma once

#include "panel.h"

namespace rxpanel {

// F1: the help page over the whole screen until a key, the cursor then
// shown as the panel found it.
void r8help(Panel& panel);

}  // namespace rxpanel
