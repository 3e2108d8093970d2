// Memory mode (ALT-M).
#pragma once

#include "panel.h"

namespace rxpanel {

// ALT-M: memory mode until Esc, the panel following the receiver.
void memory(Panel& panel);

}  // namespace rxpanel
