// The program's entry, the key loop and shutdown.
#pragma once

#include "panel.h"

namespace rxpanel {

// The program's entry: display profile, arguments, terminal checks, the
// panel object, presenter, the run.  Returns the exit code (0; 1 without a
// terminal; 2 for a refused argument or display).
int program_main(int argc, char** argv);
// Start-up, key loop until ALT-X, shutdown, on the screen device alone (the
// caller starts a presenter if it wants one).  Returns 0 after ALT-X, or 1
// when the panel's windows cannot be made (panel.exit_note says so).
int run_panel(Panel& panel);
// One pass of the key loop: reads a key and hands the panel to its handler.
// False once ALT-X has shut the program down.
bool key_command(Panel& panel);
// Shows the cursor, hides the panel's windows, gives the screen back, Uninit.
void shutdown_panel(Panel& panel);
// Saves the panel's port, closes it and the control port, removes the clock,
// shows the closing screen.
void Uninit(Panel& panel);

}  // namespace rxpanel
