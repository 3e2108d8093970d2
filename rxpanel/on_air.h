// The broadcaster on the air on the tuned frequency now, from the listener's
// schedule file (rxpanel --schedule), and its row on the panel.
#pragma once

#include <string>

// The name of the best-matching station on the air for the last record drawn,
// in the panel's code page; "" when none matches or no schedule is loaded.
std::string on_air_station();
