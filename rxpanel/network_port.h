// The panel's control port for other programs (rxpanel --listen): the
// rig-control network protocol over the panel's own line, and its mark on
// the bottom frame line.
#pragma once

#include <optional>
#include <string>

#include "net/listen_option.h"

// The value of a "--listen" or "--listen=ADDRESS:PORT" argument; nullopt for
// any other argument or a bad value.
std::optional<net::ListenAddress> listen_argument(const char* arg);

// Opens the port; false (with the reason in *why) when it cannot.
bool open_network_port(const net::ListenAddress& where, std::string* why);
void close_network_port();

// The mark " NET n " (n clients) beside the port name while the port is
// open; redrawn when the count changed, or always with force (the help page
// covered it).
void draw_network_mark(bool force = false);
