// The panel's one listener over the real line: start, serve, stop, a port
// that failed, and a start that cannot bind.
#include <netinet/in.h>
#include <sys/socket.h>

#include "net/listener.h"
#include "net/tests/net_fixture.h"

namespace {

using nettest::Client;

class Listener : public nettest::LineTest {
  protected:
    void TearDown() override {
        net::stop_listener();
        LineTest::TearDown();
    }
};

TEST_F(Listener, StartServeStop) {
    ASSERT_TRUE(net::start_listener(net::kDefaultAddress, 0)) << net::listener_error();
    EXPECT_TRUE(net::listening());
    EXPECT_EQ(net::listener_error(), "");
    const int port = net::listener_port();
    ASSERT_GT(port, 0);

    Client c(port);
    EXPECT_EQ(ask(c, "f", 1), "15000000\n");
    EXPECT_EQ(net::client_count(), 1);
    EXPECT_EQ(ask(c, "F 9500000", 1), "RPRT 0\n");
    until_received(11);
    EXPECT_EQ(sim().receiver().frequency(), " 9.50000");

    net::stop_listener();
    EXPECT_FALSE(net::listening());
    EXPECT_EQ(net::client_count(), 0);
    EXPECT_EQ(net::listener_port(), 0);
    for (int i = 0; i < 20 && !c.eof(); ++i) {
        pass();
        c.take();
    }
    EXPECT_TRUE(c.eof());
    Client late(port);
    EXPECT_FALSE(late.connected());
}

// A port that has failed (here: closed) takes no network command either.
TEST_F(Listener, ClosedPortAnswersNoAnswer) {
    ASSERT_TRUE(net::start_listener(net::kDefaultAddress, 0)) << net::listener_error();
    Client c(net::listener_port());
    ComClose();
    EXPECT_EQ(ask(c, "f", 1), "RPRT -5\n");
    EXPECT_EQ(ask(c, "E 3", 1), "RPRT -5\n");
    EXPECT_EQ(ask(c, "\\chk_vfo", 1), "0\n");
}

TEST_F(Listener, StartThatCannotListen) {
    EXPECT_FALSE(net::start_listener("1.2.3.4.5", 4532));
    EXPECT_FALSE(net::listening());
    EXPECT_NE(net::listener_error(), "");

    // The port is taken by the server the fixture runs.
    EXPECT_FALSE(net::start_listener("127.0.0.1", port()));
    EXPECT_FALSE(net::listening());
    EXPECT_NE(net::listener_error().find("in use"), std::string::npos) << net::listener_error();
}

}  // namespace
