// rxpanel --listen: the argument, and a client on a socket tuning the
// receiver while the panel shows what it does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/listener.h"
#include "key_pass_through.h"
#include "network_port.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "panel_fixture.h"

using namespace winlib;
using namespace rxpanel;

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


TEST_F(PanelTest, AClientTunesTheReceiverAndThePanelShowsIt) {
    std::string why;
    ASSERT_TRUE(open_network_port(panel(), {"127.0.0.1", 0}, &why)) << why;
    const int port = net::listener_port();
    std::unique_ptr<PortClient> client;
    drive().then([&] {
        client = std::make_unique<PortClient>(port);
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

bool is_frequency_answer(const std::string& s) {
    return s.size() > 1 && s.back() == '\n' && s.find_first_not_of("0123456789") == s.size() - 1;
}

// The panel with its control port open, and a client asking while a dialog
// is open.
class NetPanelTest : public PanelTest {
  protected:
    // Opens the port on a free port of `address`; the port's number.
    int listen_on(const char* address = "127.0.0.1") {
        std::string why;
        EXPECT_TRUE(open_network_port(panel(), {address, 0}, &why)) << why;
        return net::listener_port();
    }
    // With the dialog whose text `prompt` stands at (40, 24) open: `line`
    // is sent, then its answer checked, and the dialog is still open.
    void ask_while_open(std::unique_ptr<PortClient>& client, const std::string& prompt, const std::string& line,
                        std::function<void(const std::string&)> check) {
        const int len = static_cast<int>(prompt.size());
        drive().then([&client, prompt, line, len] {
            EXPECT_EQ(text(40, 24, len), prompt);
            client->send(line);
        });
        drive().then([&client, prompt, check, len] {
            check(client->read_now());
            EXPECT_EQ(text(40, 24, len), prompt) << "the dialog closed";
        });
    }
};

// The menus pass keys through one byte at a time; a network get asked for
// meanwhile must still get its record, on a line at the real pace.
TEST_F(NetPanelTest, AGetWhileEachMenuIsOpenOnAPacedLineAnswers) {
    sim({.paced = true});
    const int port = listen_on();
    std::unique_ptr<PortClient> client;
    drive().then([&] { client = std::make_unique<PortClient>(port); });
    for (const char menu : std::string("WGPBANY")) {
        drive().keys(std::string(1, menu));
        ask_while_open(client, " Press ESC to exit ", "f\n", [menu](const std::string& got) {
            EXPECT_TRUE(is_frequency_answer(got)) << "menu " << menu << ": " << got;
        });
        drive().key(kbd::kEsc);
    }
    drive().then([&] { client.reset(); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// The bare "C" of memory mode leaves the line between commands: a network
// get answers before the first key there, and memory mode stays.
TEST_F(NetPanelTest, AGetInMemoryModeBeforeTheFirstKeyAnswers) {
    const int port = listen_on();
    std::unique_ptr<PortClient> client;
    drive().key(kbd::alt('M'));
    drive().then([&] { client = std::make_unique<PortClient>(port); });
    ask_while_open(client, "   MEMORY MODE   ", "f\nv\n",
                   [](const std::string& got) { EXPECT_EQ(got, "15000000\nMEM\n"); });
    drive().key(kbd::kEsc);
    drive().then([&] { client.reset(); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// The menus' pass-through sends a waiting key's byte to the receiver when
// a byte has come from it.  With a client connected that byte would join
// the front of the client's next command: then the key stays for the menu,
// and the client's set that follows goes whole.
TEST_F(NetPanelTest, WithAClientThePassThroughSendsNoKeyByte) {
    sim();
    const int port = listen_on();
    std::unique_ptr<PortClient> client;
    drive().keys("W");
    // A line end waits in the receive queue, as an acknowledgement does.
    const auto pass_through_with_a_key = [&](bool key_sent) {
        drive().then([&, key_sent] {
            take_received();
            sim().inject("\n\n");
            for (int i = 0; i < 1000 && r8::rx_waiting() == 0; ++i) (void)pump::poll_once();
            ASSERT_GT(r8::rx_waiting(), 0u);
            ASSERT_TRUE(kbd::push_key(kbd::kEnter));  // its CR ends an empty command
            key_pass_through();
            EXPECT_EQ(kbd::key_waiting(), !key_sent) << "a key not sent stays for the menu";
            kbd::discard_keys();
        });
        drive().then([&, key_sent] { EXPECT_EQ(take_received(), key_sent ? "\r" : ""); });
    };
    pass_through_with_a_key(true);  // no client: as the panel always did
    drive().then([&] { client = std::make_unique<PortClient>(port); });
    pass_through_with_a_key(false);
    drive().then([&] { client->send("F 9580000\n"); });
    drive().then([&] {
        EXPECT_EQ(client->read_now(), "RPRT 0\n");
        EXPECT_EQ(sim().receiver().setup().freq_10hz, 958000u);
        EXPECT_EQ(sim().received().find('\x1B'), std::string::npos);
    });
    drive().key(kbd::kEsc);
    drive().then([&] { client.reset(); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// With the control port open the port's note stands right of the NET
// mark, which keeps its place.
TEST_F(NetPanelTest, APortNoteStandsRightOfTheNetMark) {
    sim();
    listen_on();
    setenv("KORVANE_COM2", "/dev/ttyUSB7-missing", 1);
    drive().key(kbd::alt('C'));
    drive().then([&] {
        EXPECT_EQ(text(3, 24, 4), "COM2");
        EXPECT_EQ(text(8, 24, 7), " NET 0 ");
        EXPECT_EQ(text(15, 24, 26), " NOT OPEN: NO SUCH DEVICE ");
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// With any dialog open, a client's set shows on the panel at once where the
// dialog leaves it in view; the help page, which covers it all, shows the
// receiver as it is the moment it closes, with no other key.
TEST_F(NetPanelTest, ThePanelFollowsAClientsSetInEveryDialog) {
    sim({.paced = true});
    const int port = listen_on();
    struct Case {
        const char* name;
        std::vector<std::uint16_t> open;
        std::uint16_t close;
        bool covered;  // the dialog hides the frequency until it closes
    };
    const std::vector<Case> cases = {
        {"BW menu", {kbd::plain('W')}, kbd::kEsc, false},
        {"mode menu", {kbd::plain('M')}, kbd::kEsc, false},
        {"AGC menu", {kbd::plain('G')}, kbd::kEsc, false},
        {"power menu", {kbd::plain('R')}, kbd::kEsc, false},
        {"channel entry", {kbd::alt('L')}, kbd::kEsc, false},
        {"scan box", {kbd::kF2}, kbd::kEsc, false},
        {"memory mode", {kbd::alt('M')}, kbd::kEsc, false},
        {"help page", {kbd::kF1}, kbd::kEsc, true},
    };
    std::unique_ptr<PortClient> client;
    drive().then([&] { client = std::make_unique<PortClient>(port); });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const int khz = 9580 + 10 * static_cast<int>(i);
        const std::string want = " " + std::to_string(khz / 1000) + "." + std::to_string(khz % 1000) + ".00 ";
        for (std::uint16_t k : c.open) drive().key(k);
        drive().then([&client, khz] { client->send("F " + std::to_string(khz * 1000) + "\n"); });
        drive().then([&, want] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(client->read_now(), "RPRT 0\n");
            if (c.covered) EXPECT_NE(text(56, 5, 10), want) << "drawn over the dialog";
            else EXPECT_EQ(text(56, 5, 10), want) << "not followed while open";
        });
        drive().key(c.close);
        drive().then([&, want] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(text(56, 5, 10), want) << "not right once closed";
        });
    }
    drive().then([&] { client.reset(); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// The mark follows the clients also while a menu is open.
TEST_F(NetPanelTest, TheNetMarkFollowsClientsUnderAMenu) {
    const int port = listen_on();
    std::vector<std::unique_ptr<PortClient>> clients;
    drive().keys("M");
    drive().then([&] {
        EXPECT_EQ(text(40, 24, 19), " Press ESC to exit ");
        for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<PortClient>(port));
    });
    drive().then([&] {
        EXPECT_EQ(text(8, 24, 7), " NET 3 ");
        clients.pop_back();
    });
    drive().then([&] {
        EXPECT_EQ(text(8, 24, 7), " NET 2 ");
        EXPECT_EQ(text(40, 24, 19), " Press ESC to exit ");
    });
    drive().key(kbd::kEsc);
    drive().then([&] { clients.clear(); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// A set alone (no get) is followed by a status request: the panel shows
// what it did.
TEST_F(NetPanelTest, ThePanelShowsANetworkSet) {
    const int port = listen_on();
    std::unique_ptr<PortClient> client;
    drive().then([&] {
        client = std::make_unique<PortClient>(port);
        client->send("F 9580000\n");
    });
    drive().then([&] {
        EXPECT_EQ(client->read_now(), "RPRT 0\n");
        EXPECT_EQ(text(56, 5, 10), " 9.580.00 ");
        client.reset();
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST(NetworkWarning, OnlyBeyondLoopback) {
    EXPECT_EQ(network_warning({"127.0.0.1", 4532}), "");
    EXPECT_EQ(network_warning({"::1", 4532}), "");
    const std::string w = network_warning({"0.0.0.0", 4600});
    EXPECT_NE(w.find("0.0.0.0:4600"), std::string::npos) << w;
    EXPECT_NE(w.find("without a password"), std::string::npos) << w;
}

// Listening beyond loopback: a note on the prompt row at start.
TEST_F(NetPanelTest, ANoteWhenThePortIsOpenToTheNetwork) {
    listen_on("0.0.0.0");
    drive().then([&] { EXPECT_EQ(text(40, 24, 18), " NET: NO PASSWORD "); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST_F(NetPanelTest, NoNoteOnLoopback) {
    listen_on();
    drive().then([&] { EXPECT_EQ(text(40, 24, 19), std::string(19, '\xC4')); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

}  // namespace
}  // namespace paneltest
