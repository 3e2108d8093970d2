// rxpanel --listen: the argument, and a client on a socket tuning the
// receiver while the panel shows what it does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "net/listener.h"
#include "network_port.h"
#include "panel_fixture.h"

using namespace winlib;

namespace paneltest {
namespace {

TEST(ListenArgument, AddressAndPortOrNothing) {
    struct Case {
        const char* arg;
        bool taken;
        const char* address;
        int port;
    };
    const Case cases[] = {
        {"--listen", true, "127.0.0.1", 4532},       {"--listen=4600", true, "127.0.0.1", 4600},
        {"--listen=0.0.0.0:4601", true, "0.0.0.0", 4601}, {"--listen=99999", false, "", 0},
        {"--listenx", false, "", 0},                 {"--help", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const auto got = listen_argument(c.arg);
        ASSERT_EQ(got.has_value(), c.taken);
        if (!got) continue;
        EXPECT_EQ(got->address, c.address);
        EXPECT_EQ(got->port, c.port);
    }
}

// A blocking client of our own.
struct Client {
    int fd = -1;
    explicit Client(int port) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd);
            fd = -1;
        }
    }
    ~Client() {
        if (fd >= 0) close(fd);
    }
    void send(const std::string& s) const { ASSERT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size())); }
    std::string read_now() const {
        std::string got;
        char buf[512];
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, std::size_t(n));
        }
        return got;
    }
};

TEST_F(PanelTest, AClientTunesTheReceiverAndThePanelShowsIt) {
    std::string why;
    ASSERT_TRUE(open_network_port({"127.0.0.1", 0}, &why)) << why;
    const int port = net::listener_port();
    std::unique_ptr<Client> client;
    drive().then([&] {
        client = std::make_unique<Client>(port);
        ASSERT_GE(client->fd, 0);
        client->send("F 14230000\nf\n");
    });
    drive().then([&] {
        EXPECT_EQ(client->read_now(), "RPRT 0\n14230000\n");
        EXPECT_EQ(sim().receiver().setup().freq_10hz, 1423000u);
        // The panel drew the record the client's read asked for, and counts it.
        EXPECT_EQ(text(56, 5, 10), "14.230.00 ");
        EXPECT_EQ(text(8, 24, 7), " NET 1 ");
        client.reset();
    });
    drive().then([&] { EXPECT_EQ(text(8, 24, 7), " NET 0 "); });
    drive().quit();
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(net::listening()) << "the port closes with the program";
}

}  // namespace
}  // namespace paneltest
