// The help page of F1.
#pragma once

namespace rxpanel {

void r8help();

}  // namespace rxpanel
