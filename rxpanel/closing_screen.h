// The closing screen shown at the end of the run.
#pragma once

namespace rxpanel {

void r8final();      // shows it until a key is pressed
void print_title();  // its texts on the write page

}  // namespace rxpanel
