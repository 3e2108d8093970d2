// Parsing the listen option's value.
#include "net/listen_option.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <string>

namespace net {

namespace {

// A port passes when the whole text is one number from 1 to 65535, so "80x" and "" both fail. On
// failure `port` keeps its old value.
bool parse_port(std::string_view s, int& port) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() || v < 1 || v > 65535) return false;
    port = v;
    return true;
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool is_loopback(std::string_view address) {
    if (address.empty() || address == "localhost") return true;
    const std::string a(address);
    in_addr v4{};
    if (::inet_pton(AF_INET, a.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, a.c_str(), &v6) != 1) return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // In ::ffff:a.b.c.d the bytes 12 to 15 hold the IPv4 address, so byte 12 is its first octet.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

std::optional<ListenAddress> parse_listen_option(std::string_view v) {
    ListenAddress a;
    if (v.empty()) return a;
    if (v.front() == '[') {
        const std::size_t close = v.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        a.address = std::string(v.substr(1, close - 1));
        std::string_view rest = v.substr(close + 1);
        if (rest.empty()) return a;
        if (rest.front() != ':' || !parse_port(rest.substr(1), a.port)) return std::nullopt;
        return a;
    }
    // Tested before the colon search, which would take "8080" for an address.
    if (all_digits(v)) {
        if (!parse_port(v, a.port)) return std::nullopt;
        return a;
    }
    const std::size_t colon = v.rfind(':');
    // More than one colon without brackets: a bare IPv6 address.
    if (colon == std::string_view::npos || v.find(':') != colon) {
        a.address = std::string(v);
        return a;
    }
    // Both halves are required here: ":4532" and "localhost:" are refused.
    if (colon == 0 || !parse_port(v.substr(colon + 1), a.port)) return std::nullopt;
    a.address = std::string(v.substr(0, colon));
    return a;
}

}  // namespace net
