// The value of rxpanel's "--listen[=ADDRESS:PORT]" option.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace net {

inline constexpr int kDefaultPort = 4532;  // rigctld's
inline constexpr const char* kDefaultAddress = "127.0.0.1";

struct ListenAddress {
    std::string address = kDefaultAddress;
    int port = kDefaultPort;
};

// "" (a bare --listen): 127.0.0.1:4532.  "PORT", "ADDRESS", "ADDRESS:PORT",
// "[IPv6]:PORT" or "[IPv6]".  nullopt when the port is not 1-65535 or the
// address is empty inside brackets.
[[nodiscard]] std::optional<ListenAddress> parse_listen_option(std::string_view value);

// True for an address only this computer reaches: 127.0.0.0/8, ::1 (also
// as ::ffff:127.x.x.x), "localhost", or "" (the default).  Anything else,
// "0.0.0.0" and "::" above all, opens the port to the network.
bool is_loopback(std::string_view address);

}  // namespace net
