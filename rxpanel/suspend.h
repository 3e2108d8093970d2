// ALT-S: suspend the link until the space bar.
#pragma once

namespace rxpanel {

void re_open();       // waits for the space bar and resumes the link
void suspend_link();  // ALT-S, then re_open

}  // namespace rxpanel
