// The program's entry, the key loop and shutdown.
#pragma once

namespace rxpanel {

// Entry point: display profile, arguments, terminal checks, presenter, the
// run.  Returns the exit code (0; 1 without a terminal; 2 for a refused
// argument or display).
int rxpanel_main(int argc, char** argv);
// Start-up, key loop until ALT-X, shutdown, on the screen device alone (the
// caller starts a presenter if it wants one).  Returns 0.
int run_panel();
// One pass of the key loop: reads a key and acts on it.  False once ALT-X
// has shut the program down.
bool key_command();
void shutdown_panel();
// Saves the port, closes it, removes the clock, shows the closing screen.
void Uninit();

}  // namespace rxpanel
