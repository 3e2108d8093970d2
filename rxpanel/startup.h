// Start-up: the title and panel windows, the frame, the clock and the port.
#pragma once

#include <string>

#include "panel.h"

namespace rxpanel {

// Paints the panel (its windows w1 and w2 in the panel object), starts the
// clock in w1 (the library's p_clock), opens the port of r8init.in1.
// False when the windows or the clock cannot be made (no memory left).
[[nodiscard]] bool start_panel(Panel& panel);

// The frame around the frequency display, channel and mode at screen
// (42, 4)-(71, 10).
void draw_display_frame();

// curs(1), and when that leaves the cursor hidden (curs(0) after an
// init_video on a hidden cursor saves the hidden shape), the shape the
// cursor had when the program started.
void show_cursor(const Panel& panel);

void Init(Panel& panel);      // reads r8init.in1 into the panel's port, opens it and shows its name
// The port's name on the status line, the NET mark and the port's note
// (the design's NewParam).
void draw_port_status(Panel& panel);
void Reinit(Panel& panel);    // opens the panel's port again, with flow control
// Opens the panel's port; one that cannot be opened is not used, and the
// panel keeps why (drawn by draw_port_status / draw_port_note).
void open_chosen_port(Panel& panel, bool handshake);
// " NOT OPEN: " and the reason on the frame line while the chosen port is
// not open; the cells of an earlier note get the frame line back.  Drawn
// again after anything that puts the frame line back over it.
void draw_port_note(Panel& panel);
// For standard error at exit: the port, its device and why it was not
// opened; empty when it is open.
std::string port_exit_note(const Panel& panel);

}  // namespace rxpanel
