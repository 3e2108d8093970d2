// ALT-C: the next COM port.
#pragma once

#include "panel.h"

namespace rxpanel {

// ALT-C: the panel's port becomes the next one, opened and named.
void switch_port(Panel& panel);

}  // namespace rxpanel
