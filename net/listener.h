// The panel's one network listener: the rigctld-protocol server over the
// panel's own serial line (net/link_port.h).  This is all rxpanel calls.
#pragma once

#include <functional>
#include <string>

#include "net/listen_option.h"

namespace net {

// Starts listening (closing a listener already running).  False when the
// socket cannot be set up; listener_error() says why.
[[nodiscard]] bool start_listener(const std::string& address = kDefaultAddress, int port = kDefaultPort);
// Closes the listener and every client.
void stop_listener();
bool listening();
// Clients connected now (for the panel's mark).
int client_count();
// Called with the client count whenever it changes, from inside the pump
// (whatever dialog the panel is in); not when the listener stops.
void set_count_watcher(std::function<void(int)> watcher);
// The port listened on (the one asked for, or the free one port 0 got), or 0.
int listener_port();
// Why the last start_listener failed ("" after a success).
const std::string& listener_error();
// What "\get_info" answers: the source's text made one line (empty when
// unset or when it gives "").
void set_info_source(std::function<std::string()> source);

}  // namespace net
