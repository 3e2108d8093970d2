// The --listen value: defaults, address and port forms, and what is refused.
#include <gtest/gtest.h>

#include "net/listen_option.h"

namespace {

// Runs two tables of strings through parse_listen_option and is_loopback, naming the input in each
// failure so the row can be found.
TEST(ListenOption, Forms) {
    struct Row {
        const char* value;
        bool ok;
        const char* address;
        int port;
    };
    // Digits alone are a port, so "99999" is refused as out of range, not tried as an address. An
    // unbracketed "::1" is all address; an IPv6 address needs brackets before a port.
    const Row rows[] = {
        {"", true, "127.0.0.1", 4532},
        {"4533", true, "127.0.0.1", 4533},
        {"0.0.0.0", true, "0.0.0.0", 4532},
        {"192.168.1.5:4600", true, "192.168.1.5", 4600},
        {"localhost:4532", true, "localhost", 4532},
        {"[::1]:4532", true, "::1", 4532},
        {"[::]", true, "::", 4532},
        {"::1", true, "::1", 4532},
        {"127.0.0.1:0", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {":4532", false, "", 0},
        {"127.0.0.1:45x", false, "", 0},
        {"[]:4532", false, "", 0},
        {"[::1]4532", false, "", 0},
        {"99999", false, "", 0},
    };
    for (const Row& r : rows) {
        const auto got = net::parse_listen_option(r.value);
        ASSERT_EQ(got.has_value(), r.ok) << r.value;
        // Refused rows stop here, so their "" and 0 are placeholders that are not compared.
        if (!got) continue;
        EXPECT_EQ(got->address, r.address) << r.value;
        EXPECT_EQ(got->port, r.port) << r.value;
    }
}

// Which addresses keep the port on this computer.
TEST(ListenOption, Loopback) {
    struct Row {
        const char* address;
        bool loopback;
    };
    const Row rows[] = {
        {"", true},           {"localhost", true},      {"127.0.0.1", true},   {"127.1.2.3", true},
        {"::1", true},        {"::ffff:127.0.0.1", true}, {"0.0.0.0", false},  {"::", false},
        {"192.168.1.5", false}, {"128.0.0.1", false},   {"::ffff:10.0.0.1", false}, {"fe80::1", false},
        {"126.255.255.255", false}, {"not-an-address", false},
    };
    for (const Row& r : rows) EXPECT_EQ(net::is_loopback(r.address), r.loopback) << r.address;
}

}  // namespace
