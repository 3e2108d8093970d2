// ALT-S: suspend the link until the space bar.
#pragma once

#include "panel.h"

namespace rxpanel {

void re_open(Panel& panel);       // waits for the space bar and opens the panel's port again
void suspend_link(Panel& panel);  // ALT-S: closes the port, then re_open

}  // namespace rxpanel
