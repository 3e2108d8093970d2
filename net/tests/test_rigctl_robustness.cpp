// Hostile and careless clients, while a fake panel keeps polling the
// receiver: the panel must keep getting its records, the line must carry
// nothing but whole mapped commands, and a fresh client must still be served.
#include <sys/resource.h>

#include <random>

#include "net/rigctl_protocol.h"
#include "net/tests/net_fixture.h"

namespace {

using nettest::Client;

class RigctlRobustness : public nettest::LineTest {
  protected:
    void SetUp() override {
        LineTest::SetUp();
        start_panel(100);
    }

    // The panel still gets records, and a new client is answered.
    void expect_healthy() {
        const int before = panel_records();
        for (int i = 0; i < 100 && panel_records() < before + 3; ++i) pass();
        EXPECT_GE(panel_records(), before + 3) << "the panel stopped getting records";
        Client c(port());
        const std::string f = ask(c, "f", 1);
        EXPECT_TRUE(f.size() > 1 && f.back() == '\n' &&
                    f.find_first_not_of("0123456789") == f.size() - 1)
            << f;
    }

    // Every byte on the line belongs to a whole command the panel or the
    // server builds: status requests and the mapped setting commands.
    void expect_only_mapped_commands() {
        const std::string& got = sim().received();
        std::size_t i = 0;
        while (i < got.size()) {
            const std::size_t cr = got.find('\r', i);
            ASSERT_NE(cr, std::string::npos) << "a command without its end: " << got.substr(i);
            const std::string cmd = got.substr(i, cr - i);
            const bool ok = cmd == "RA" || cmd == "PO" || cmd == "PF" || cmd == "F" ||
                            (cmd.size() == 2 && std::string("MWAGBNVS").find(cmd[0]) != std::string::npos) ||
                            (cmd.size() == 3 && cmd[0] == 'C') || (cmd.size() == 10 && cmd[0] == 'F');
            EXPECT_TRUE(ok) << "not a mapped command: \"" << cmd << "\"";
            i = cr + 1;
        }
    }

    void wait_closed(Client& c, int passes = 200) {
        for (int i = 0; i < passes && !c.eof(); ++i) {
            pass();
            c.take();
        }
    }
};

TEST_F(RigctlRobustness, HundredConnectionsOpenedAndDropped) {
    for (int i = 0; i < 100; ++i) {
        Client c(port());
        ASSERT_TRUE(c.connected());
        switch (i % 4) {
            case 0: break;                    // says nothing
            case 1: c.put("f\n"); break;      // asks and leaves before the answer
            case 2: c.put("F 1423"); break;   // half a line
            case 3: c.put("F 14230000\n"); break;
        }
        pump::poll_once();
    }
    for (int i = 0; i < 50 && server().client_count() > 0; ++i) pass();
    EXPECT_EQ(server().client_count(), 0);
    expect_healthy();
    expect_only_mapped_commands();
}

TEST_F(RigctlRobustness, LineLimit) {
    Client fits(port());
    EXPECT_EQ(ask(fits, "f" + std::string(1023, ' '), 1), "15000000\n");  // 1024 bytes: a line

    Client over(port());
    over.put("f" + std::string(1024, ' ') + "\n");
    wait_closed(over);
    EXPECT_TRUE(over.eof());
    EXPECT_EQ(over.got(), "");

    // A megabyte without a line end: closed long before the end.
    Client flood(port());
    const std::string chunk(64 * 1024, 'F');
    long sent = 0;
    for (int i = 0; i < 400 && sent < (1 << 20) && !flood.eof(); ++i) {
        const long n = flood.put(chunk);
        if (n < 0) break;
        sent += n;
        pass();
        flood.take();
    }
    wait_closed(flood);
    EXPECT_TRUE(flood.eof());
    for (int i = 0; i < 20; ++i) pass();
    EXPECT_EQ(server().client_count(), 1);  // only `fits`
    expect_healthy();
    expect_only_mapped_commands();
}

TEST_F(RigctlRobustness, RandomBytes) {
    std::mt19937 rng(7);
    for (int round = 0; round < 20; ++round) {
        Client c(port());
        std::string junk;
        for (int i = 0; i < 4096; ++i) {
            char b = static_cast<char>(rng() & 0xff);
            if (rng() % 40 == 0) b = '\n';
            junk += b;
        }
        c.put(junk);
        for (int i = 0; i < 30; ++i) {
            pass();
            c.take();
        }
        // Whatever it was, each answer is text ending with a line end.
        for (char ch : c.got()) {
            const auto b = static_cast<unsigned char>(ch);
            EXPECT_TRUE(b == '\n' || b == '\t' || (b >= 0x20 && b < 0x7f)) << int(b);
        }
    }
    expect_healthy();
    expect_only_mapped_commands();
}

// A client that asks and asks and never reads: closed once its answers
// pile up past the bound, without holding up the panel.
TEST_F(RigctlRobustness, ClientThatNeverReads) {
    Client lazy(port(), 4096);
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "\\dump_state\n";
    bool closed = false;
    for (int round = 0; round < 2000 && !closed; ++round) {
        if (lazy.put(lines) < 0) closed = true;
        pass();
        closed = closed || server().client_count() == 0;
    }
    EXPECT_TRUE(closed);
    EXPECT_EQ(server().client_count(), 0);
    expect_healthy();
}

TEST_F(RigctlRobustness, AtMostEightClients) {
    std::vector<std::unique_ptr<Client>> eight;
    for (int i = 0; i < 8; ++i) {
        eight.push_back(std::make_unique<Client>(port()));
        EXPECT_EQ(ask(*eight.back(), "\\chk_vfo", 1), "0\n");
    }
    EXPECT_EQ(server().client_count(), 8);
    Client ninth(port());
    wait_closed(ninth);
    EXPECT_TRUE(ninth.eof());
    EXPECT_EQ(ninth.got(), "RPRT -14 too many clients\n");
    EXPECT_EQ(server().client_count(), 8);
    eight.pop_back();
    for (int i = 0; i < 20 && server().client_count() == 8; ++i) pass();
    Client another(port());
    EXPECT_EQ(ask(another, "f", 1), "15000000\n");
    EXPECT_EQ(server().client_count(), 8);
}

// Out of descriptors, accept fails while the connection stays queued: the
// listener rests instead of keeping every pump pass busy, and takes the
// queued connections once descriptors are free again.
TEST_F(RigctlRobustness, OutOfDescriptorsRestsTheListener) {
    stop_panel();
    for (int i = 0; i < 10; ++i) pass();
    // Connected, but not yet accepted: that needs a pump pass.
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<Client>(port()));
    for (auto& c : clients) ASSERT_TRUE(c->connected());
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    // The lowest free descriptor: the limit refuses it and every later one.
    const int probe = ::dup(0);
    ASSERT_GE(probe, 0);
    ::close(probe);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(probe);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const std::int64_t t0 = pump::now_ms();
    for (int i = 0; i < 50; ++i) pass();
    const std::int64_t rested = pump::now_ms() - t0;
    const int accepted_while_low = server().client_count();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(accepted_while_low, 0);
    // A spinning listener would count as served on every pass, and the
    // virtual clock would not move.
    EXPECT_GE(rested, 100);
    for (int i = 0; i < 50 && server().client_count() < 3; ++i) pass();
    EXPECT_EQ(server().client_count(), 3);
    for (auto& c : clients) EXPECT_EQ(ask(*c, "\\chk_vfo", 1), "0\n");
}

TEST_F(RigctlRobustness, StopClosesEveryClient) {
    Client a(port()), b(port());
    EXPECT_EQ(ask(a, "f", 1), "15000000\n");
    b.put("f\n");  // waiting, maybe
    server().stop();
    EXPECT_FALSE(server().listening());
    EXPECT_EQ(server().client_count(), 0);
    wait_closed(a, 20);
    wait_closed(b, 20);
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(b.eof());
    const int before = panel_records();
    for (int i = 0; i < 100 && panel_records() < before + 3; ++i) pass();
    EXPECT_GE(panel_records(), before + 3);
}

// Eight forgotten connections do not lock everyone out: once the one
// silent longest has said nothing for 60 s, a newcomer takes its place.
TEST_F(RigctlRobustness, IdleClientsMakeRoom) {
    std::vector<std::unique_ptr<Client>> eight;
    for (int i = 0; i < 8; ++i) {
        eight.push_back(std::make_unique<Client>(port()));
        EXPECT_EQ(ask(*eight.back(), "\\chk_vfo", 1), "0\n");
        pump::advance_ms(1000);  // the first is the one idle longest
    }
    // 59 s after the first spoke: every place still taken.
    pump::advance_ms(59000 - 8000);
    Client early(port());
    wait_closed(early);
    EXPECT_EQ(early.got(), "RPRT -14 too many clients\n");
    // One that keeps talking is never the one to go.
    EXPECT_EQ(ask(*eight[0], "\\chk_vfo", 1), "0\n");
    pump::advance_ms(2000);  // now the second has been silent 60 s
    Client ninth(port());
    EXPECT_EQ(ask(ninth, "f", 1), "15000000\n");
    EXPECT_EQ(server().client_count(), 8);
    wait_closed(*eight[1]);
    EXPECT_TRUE(eight[1]->eof()) << "the client silent longest was not closed";
    for (int i : {0, 2, 7}) {
        eight[static_cast<std::size_t>(i)]->take();
        EXPECT_FALSE(eight[static_cast<std::size_t>(i)]->eof()) << i;
    }
    EXPECT_EQ(ask(*eight[0], "\\chk_vfo", 1), "0\n");
}

// 128 "\dump_state" in one write: every answer, in order, for a client
// that reads them.
TEST_F(RigctlRobustness, PipelinedAnswersBeyondTheBacklogBound) {
    Client c(port());
    std::string lines;
    for (int i = 0; i < 128; ++i) lines += "\\dump_state\n";
    ASSERT_EQ(c.put(lines), static_cast<long>(lines.size()));
    const int per = nettest::count_lines(net::dump_state_text());
    const std::string got = answer(c, 128 * per, 20000);
    EXPECT_FALSE(c.eof());
    ASSERT_EQ(got.size(), 128 * net::dump_state_text().size());
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(got.substr(static_cast<std::size_t>(i) * net::dump_state_text().size(),
                             net::dump_state_text().size()),
                  net::dump_state_text())
            << i;
    EXPECT_EQ(ask(c, "\\chk_vfo", 1), "0\n");
}

// A flood of sets: the line carries whole commands only, each acknowledged
// set went out whole, and the receiver ends on the last one acknowledged.
// Paced, the transmit queue (4 KiB) fills and sets wait for room.
class RigctlFlood : public RigctlRobustness, public ::testing::WithParamInterface<bool> {
  protected:
    r8sim::Options sim_options() override {
        r8sim::Options o;
        o.paced = GetParam();
        return o;
    }
    bool virtual_clock() override { return !GetParam(); }
};

TEST_P(RigctlFlood, SetsStayWhole) {
    Client c(port());
    std::string lines;
    const int sets = GetParam() ? 450 : 8000;
    auto hz_of = [](int i) { return 7000000L + 10L * i; };
    for (int i = 0; i < sets; ++i) lines += "F " + std::to_string(hz_of(i)) + "\n";
    std::size_t sent = 0;
    for (int round = 0; round < 400000 && nettest::count_lines(c.got()) < sets && !c.eof(); ++round) {
        if (sent < lines.size()) {
            const long n = c.put(lines.substr(sent, 64 * 1024));
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        pump::wait(1);
        c.take();
    }
    const std::string got = c.got();
    ASSERT_EQ(nettest::count_lines(got), sets);
    int ok = 0, i = 0;
    long last_hz = 0;
    for (std::size_t p = 0; p < got.size(); ++i) {
        const std::size_t lf = got.find('\n', p);
        if (got.compare(p, lf - p, "RPRT 0") == 0) {
            ++ok;
            last_hz = hz_of(i);
        }
        p = lf + 1;
    }
    EXPECT_EQ(ok, sets) << "a set that waited for room must not time out on an unblocked line";
    // The paced line drains its queue at 960 characters a second.
    const auto want = static_cast<std::uint32_t>(last_hz / 10);
    const std::int64_t t0 = pump::now_ms();
    while (sim().receiver().setup().freq_10hz != want && pump::now_ms() - t0 < 20000) pass();
    // Nothing more sent, and what was sent all out: then every command is whole.
    stop_panel();
    auto drained = [this] { return ComLenTx() == 0 && sim().received().ends_with('\r'); };
    while (!drained() && pump::now_ms() - t0 < 25000) pass();
    expect_only_mapped_commands();
    EXPECT_EQ(sim().receiver().setup().freq_10hz, want);
    // Gets are answered again, with the last set, once the receiver's
    // answers still on their way have come.
    for (const std::int64_t t = pump::now_ms(); pump::now_ms() - t < 3000;) pass();
    c.got().clear();
    EXPECT_EQ(ask(c, "f", 1), std::to_string(last_hz) + "\n");
    start_panel(100);
    expect_healthy();
}

INSTANTIATE_TEST_SUITE_P(Lines, RigctlFlood, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Paced" : "Plain"; });

}  // namespace
