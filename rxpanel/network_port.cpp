// The control port and its mark.  Screen positions, 0-based: the mark sits
// on the bottom frame line right of the port name (columns 3-6).
#include "network_port.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "net/listener.h"
#include "frame_message.h"
#include "panel_layout.h"
#include "shared_line_mark.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {
constexpr int kMarkCol = kNetMarkCol;
// Within the 19 columns the menus' prompt takes and gives back.
constexpr const char* kOpenNote = " NET: NO PASSWORD ";
}  // namespace

std::optional<net::ListenAddress> listen_argument(const char* arg) {
    constexpr const char* kOption = "--listen";
    const std::size_t n = std::strlen(kOption);
    if (std::strncmp(arg, kOption, n) != 0) return std::nullopt;
    if (arg[n] == '\0') return net::parse_listen_option("");
    if (arg[n] != '=') return std::nullopt;
    return net::parse_listen_option(arg + n + 1);
}

bool open_network_port(Panel& panel, const net::ListenAddress& where, std::string* why) {
    panel.shown_clients = -1;
    panel.open_to_network = false;
    if (!net::start_listener(where.address, where.port)) {
        if (why) *why = net::listener_error();
        return false;
    }
    panel.open_to_network = !net::is_loopback(where.address);
    // Drawn into video memory as clients come and go, so the mark is right
    // under a menu too; the presenter shows it.
    net::set_count_watcher([&panel](int) { draw_network_mark(panel); });
    return true;
}

void close_network_port(Panel& panel) {
    net::set_count_watcher({});
    net::stop_listener();
    panel.shown_clients = -1;
    panel.open_to_network = false;
}

std::string network_warning(const net::ListenAddress& where) {
    if (net::is_loopback(where.address)) return {};
    return "rxpanel: warning: the control port on " + where.address + ":" + std::to_string(where.port) +
           " is open to the network without a password: anyone who reaches it can tune the receiver";
}

void show_network_warning(const Panel& panel) {
    if (!net::listening() || !panel.open_to_network) return;
    prints(kPromptCol, kStatusRow, white + bright, blue, kOpenNote);
}

void draw_network_mark(Panel& panel, bool force) {
    draw_line_mark(panel, force);
    if (!net::listening() || frame_message_standing() || panel.marks_covered > 0) return;
    const int clients = net::client_count();
    if (!force && clients == panel.shown_clients) return;
    panel.shown_clients = clients;
    char text[16];
    std::snprintf(text, sizeof text, " NET %d ", clients);
    prints(kMarkCol, kStatusRow, white + bright, blue, text);
}

}  // namespace rxpanel
