// The panel's control port for other programs (rxpanel --listen): the
// rig-control network protocol over the panel's own line, and its mark on
// the bottom frame line.
#pragma once

#include <optional>
#include <string>

#include "net/listen_option.h"
#include "panel.h"

namespace rxpanel {

// The value of a "--listen" or "--listen=ADDRESS:PORT" argument; nullopt for
// any other argument or a bad value.
std::optional<net::ListenAddress> listen_argument(const char* arg);

// Opens the port, its mark drawn for the panel; false (with the reason in
// *why) when it cannot.
[[nodiscard]] bool open_network_port(Panel& panel, const net::ListenAddress& where, std::string* why);
// Closes the port; its mark is no longer drawn.
void close_network_port(Panel& panel);

// The mark " NET n " (n clients) beside the port name while the port is
// open; redrawn when the count changed, or always with force (the help page
// covered it).  The open port redraws it itself whenever a client comes or
// goes, also while a dialog is open.  The shared line's mark beside it is
// drawn with it (draw_line_mark).  Neither is drawn over a frame message.
void draw_network_mark(Panel& panel, bool force = false);

// The warning for standard error when the port is open beyond this
// computer; "" for a loopback address.
std::string network_warning(const net::ListenAddress& where);
// Once, on the prompt row, while the open port is reachable from the
// network: a note that it is open without a password.
void show_network_warning(const Panel& panel);

}  // namespace rxpanel
