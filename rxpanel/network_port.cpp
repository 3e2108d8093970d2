// The control port and its mark.  Screen positions, 0-based: the mark sits
// on the bottom frame line right of the port name (columns 3-6).
#include "network_port.h"

#include <cstring>

#include "net/listener.h"
#include "panel_layout.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace {
constexpr int kMarkCol = 8;
int shown_clients = -1;  // -1: nothing drawn yet
}  // namespace

std::optional<net::ListenAddress> listen_argument(const char* arg) {
    constexpr const char* kOption = "--listen";
    const std::size_t n = std::strlen(kOption);
    if (std::strncmp(arg, kOption, n) != 0) return std::nullopt;
    if (arg[n] == '\0') return net::parse_listen_option("");
    if (arg[n] != '=') return std::nullopt;
    return net::parse_listen_option(arg + n + 1);
}

bool open_network_port(const net::ListenAddress& where, std::string* why) {
    shown_clients = -1;
    if (net::start_listener(where.address, where.port)) return true;
    if (why) *why = net::listener_error();
    return false;
}

void close_network_port() {
    net::stop_listener();
    shown_clients = -1;
}

void draw_network_mark(bool force) {
    if (!net::listening()) return;
    const int clients = net::client_count();
    if (!force && clients == shown_clients) return;
    shown_clients = clients;
    char text[16];
    std::snprintf(text, sizeof text, " NET %d ", clients);
    prints(kMarkCol, kStatusRow, white + bright, blue, text);
}
