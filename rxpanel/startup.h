// Start-up: the title and panel windows, the frame, the clock and the port.
#pragma once

#include "panel.h"

namespace rxpanel {

// Paints the panel (its windows w1 and w2 in the panel object), starts the
// clock in w1 (the library's p_clock), opens the port of r8init.in1.
// False when the windows or the clock cannot be made (no memory left).
[[nodiscard]] bool start_panel(Panel& panel);

// curs(1), and when that leaves the cursor hidden (curs(0) after an
// init_video on a hidden cursor saves the hidden shape), the shape the
// cursor had when the program started.
void show_cursor(const Panel& panel);

void Init(Panel& panel);          // reads r8init.in1 into the panel's port, shows its name and opens it
void NewParam(Panel& panel);      // writes the port's name on the status line
void Reinit(const Panel& panel);  // opens the panel's port again, with flow control
// Opens the panel's port; one that cannot be opened is not used.
void open_chosen_port(const Panel& panel, bool handshake);

}  // namespace rxpanel
