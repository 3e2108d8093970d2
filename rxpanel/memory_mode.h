// Memory mode (ALT-M).
#pragma once

namespace rxpanel {

void memory();

}  // namespace rxpanel
