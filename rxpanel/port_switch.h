// ALT-C: the next COM port.
#pragma once

namespace rxpanel {

void switch_port();

}  // namespace rxpanel
