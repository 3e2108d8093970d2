// Start-up: the title and panel windows, the frame, the clock and the port.
#pragma once

#include "winlib/winlib.h"

namespace rxpanel {

extern winlib::WINDOW* w1;      // title window, 79 x 3 at (0, 0), priority 1
extern winlib::WINDOW* w2;      // panel window, 79 x 22 at (0, 3), priority 2
extern winlib::BORDER b1, b2;
extern winlib::COLORS c1, c2;
// The clock in w1 is the library's p_clock (winlib::p_clock), installed by
// install_int1c_(w1, &p_clock, ...).

// Paints the panel, starts the clock, opens the port of r8init.in1.
void start_panel();

// curs(1), and when that leaves the cursor hidden (curs(0) after an
// init_video on a hidden cursor saves the hidden shape), the shape the
// cursor had when the program started.
void show_cursor();

void Init();      // reads r8init.in1, shows the stored port's name and opens it
void NewParam();  // the port name on the status line
void Reinit();    // opens the port of indx.com with flow control
// Opens the port of indx.com; one that cannot be opened is not used.
void open_chosen_port(bool handshake);

}  // namespace rxpanel
