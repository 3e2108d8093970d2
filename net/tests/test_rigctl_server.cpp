// The server over the panel's real line to the simulated receiver, on the
// virtual clock: command -> bytes on the line -> answer; records young
// enough to answer at once; two clients; a suspended link; commands kept
// out of the middle of the panel's own.
#include "net/rigctl_protocol.h"
#include "net/tests/net_fixture.h"

namespace {

using nettest::Client;
using nettest::count_of;

class RigctlServer : public nettest::LineTest {
  protected:
    // Ages every record, so the next get asks the receiver again.
    void age() { pump::advance_ms(1000); }
};

struct Step {
    const char* line;
    std::string bytes;   // what the receiver gets for it
    std::string answer;
};

// A session in order, each step on a record older than the server reuses.
// A set that changes the receiver is followed by a status request, so the
// panel draws what it did.
TEST_F(RigctlServer, CommandsBytesAndAnswers) {
    const Step steps[] = {
        {"f", "RA\r", "15000000\n"},
        {"F 14230000", "F14.23000 \rRA\r", "RPRT 0\n"},
        {"f", "RA\r", "14230000\n"},
        {"+f", "RA\r", "get_freq:\nFrequency: 14230000\nRPRT 0\n"},
        {"M USB 2400", "M1\rW2\rRA\r", "RPRT 0\n"},
        {"m", "RA\r", "USB\n2300\n"},
        {"M CW 500", "M4\rW0\rRA\r", "RPRT 0\n"},
        {";m", "RA\r", "get_mode:;Mode: CW;Passband: 500;RPRT 0\n"},
        {"v", "RA\r", "VFOA\n"},
        {"V VFOB", "RA\rVB\rRA\r", "RPRT 0\n"},
        {"v", "RA\r", "VFOB\n"},
        {"L ATT 10", "G-\rRA\r", "RPRT 0\n"},
        {"l ATT", "RA\r", "10\n"},
        {"L PREAMP 0", "RA\r", "RPRT 0\n"},  // the preamp is not on: nothing to switch
        {"l ATT", "RA\r", "10\n"},
        {"L AGC 2", "AF\rRA\r", "RPRT 0\n"},
        {"l AGC", "RA\r", "2\n"},
        {"l STRENGTH", "RA\r", "-54\n"},
        {"U NB 1", "BN\rRA\r", "RPRT 0\n"},
        {"u NB", "RA\r", "1\n"},
        {"U MN 1", "NO\rRA\r", "RPRT 0\n"},
        {"u MN", "RA\r", "1\n"},
        {"E 5", "C05\rRA\r", "RPRT 0\n"},
        {"e", "RA\r", "5\n"},
        {"v", "RA\r", "MEM\n"},
        {"V VFOA", "RA\rF\rVA\rRA\r", "RPRT 0\n"},
        {"v", "RA\r", "VFOA\n"},
        {"\\get_powerstat", "RA\r", "1\n"},
        {"\\set_powerstat 0", "PF\rRA\r", "RPRT 0\n"},
        // No record within the second: off.  A request unanswered for 200 ms
        // counts as lost and is asked again.
        {"\\get_powerstat", "RA\rRA\rRA\rRA\rRA\r", "0\n"},
        {"f", "RA\rRA\rRA\rRA\rRA\r", "RPRT -5\n"},
        {"\\set_powerstat 1", "PO\rRA\r", "RPRT 0\n"},
        {"\\get_powerstat", "RA\r", "1\n"},
        {"T 1", "", "RPRT -11\n"},
        {"K", "", "RPRT -4\n"},
        {"F 99", "", "RPRT -1\n"},
        {"\\chk_vfo", "", "0\n"},
    };
    Client c(port());
    ASSERT_TRUE(c.connected());
    for (const Step& s : steps) {
        age();
        sim().clear_received();
        const std::string got = ask(c, s.line, nettest::count_lines(s.answer));
        until_received(s.bytes.size());
        settle();
        EXPECT_EQ(got, s.answer) << s.line;
        EXPECT_EQ(sim().received(), s.bytes) << s.line;
    }
    EXPECT_EQ(sim().receiver().frequency(), "15.00000");  // channel 5 holds the default setup
    EXPECT_EQ(sim().receiver().current_channel(), 5);
}

TEST_F(RigctlServer, DumpStateAtOpen) {
    Client c(port());
    EXPECT_EQ(ask(c, "\\chk_vfo", 1), "0\n");
    const std::string state = ask(c, "\\dump_state", nettest::count_lines(net::dump_state_text()));
    EXPECT_EQ(state, net::dump_state_text());
    EXPECT_TRUE(sim().received().empty());  // answered without the receiver
}

// "\get_info" answers what the panel's source says now, as one line.
TEST_F(RigctlServer, InfoFromTheSource) {
    Client c(port());
    EXPECT_EQ(ask(c, "\\get_info", 1), "\n");  // none set
    std::string station = "R Habana Cuba";
    server().set_info_source([&station] { return station; });
    EXPECT_EQ(ask(c, "\\get_info", 1), "R Habana Cuba\n");
    station = "HCJB\nAUS";
    EXPECT_EQ(ask(c, "+_", 3), "get_info:\nInfo: HCJB AUS\nRPRT 0\n");
    station.clear();
    EXPECT_EQ(ask(c, "_", 1), "\n");
    EXPECT_TRUE(sim().received().empty());
}

// A line holding only a NUL is an unknown command, not "\dump_state".
TEST_F(RigctlServer, NulLineIsUnknown) {
    Client c(port());
    EXPECT_EQ(ask(c, std::string(1, '\0'), 1), "RPRT -4\n");
    EXPECT_EQ(ask(c, "\\chk_vfo", 1), "0\n");
}

TEST_F(RigctlServer, QuitAnswersAndCloses) {
    Client c(port());
    EXPECT_EQ(ask(c, "q", 1), "RPRT 0\n");
    for (int i = 0; i < 50 && !c.eof(); ++i) {
        pass();
        c.take();
    }
    EXPECT_TRUE(c.eof());
    EXPECT_EQ(server().client_count(), 0);
}

// Lines sent together are answered one by one, in order.
TEST_F(RigctlServer, PipelinedLinesInOrder) {
    Client c(port());
    c.put("F 7100000\nf\nM AM 0\nm\n\\chk_vfo\n");
    EXPECT_EQ(answer(c, 6), "RPRT 0\n7100000\nRPRT 0\nAM\n6000\n0\n");
}

TEST_F(RigctlServer, YoungRecordAnswersWithoutAsking) {
    Client c(port());
    EXPECT_EQ(ask(c, "f", 1), "15000000\n");
    sim().clear_received();
    pump::advance_ms(200);
    EXPECT_EQ(ask(c, "m", 2), "AM\n6000\n");
    EXPECT_EQ(ask(c, "v", 1), "VFOA\n");
    settle();
    EXPECT_EQ(sim().received(), "");  // both from the record 200 ms old
    pump::advance_ms(400);
    EXPECT_EQ(ask(c, "f", 1), "15000000\n");
    until_received(3);
    EXPECT_EQ(sim().received(), "RA\r");
}

// A record from before a set never answers a get after it.
TEST_F(RigctlServer, SetThenGetSeesTheSet) {
    Client c(port());
    EXPECT_EQ(ask(c, "f", 1), "15000000\n");
    EXPECT_EQ(ask(c, "F 9000000", 1), "RPRT 0\n");
    EXPECT_EQ(ask(c, "f", 1), "9000000\n");
}

TEST_F(RigctlServer, TwoClientsShareOneRecordRequest) {
    Client a(port()), b(port());
    a.put("f\n");
    b.put("m\n");
    const std::string ga = answer(a, 1), gb = answer(b, 2);
    EXPECT_EQ(ga, "15000000\n");
    EXPECT_EQ(gb, "AM\n6000\n");
    settle();
    EXPECT_EQ(count_of(sim().received(), "RA\r"), 1);
    EXPECT_EQ(server().client_count(), 2);

    // A set from one and a get from the other: each command whole.
    age();
    sim().clear_received();
    a.put("F 7100000\n");
    b.put("E 42\n");
    EXPECT_EQ(answer(a, 1), "RPRT 0\n");
    EXPECT_EQ(answer(b, 1), "RPRT 0\n");
    until_received(20);
    settle();
    std::string got = sim().received();
    EXPECT_TRUE(got.ends_with("RA\r")) << got;  // the panel is shown what they did
    for (std::size_t p; (p = got.find("RA\r")) != std::string::npos;) got.erase(p, 3);
    EXPECT_TRUE(got == "F07.10000 \rC42\r" || got == "C42\rF07.10000 \r") << got;
}

TEST_F(RigctlServer, SuspendedLinkAnswersAtOnce) {
    Client c(port());
    usable_ = false;
    const std::int64_t t0 = pump::now_ms();
    EXPECT_EQ(ask(c, "f", 1), "RPRT -5\n");
    EXPECT_EQ(ask(c, "F 14230000", 1), "RPRT -5\n");
    EXPECT_EQ(ask(c, "\\get_powerstat", 1), "RPRT -5\n");
    EXPECT_EQ(ask(c, "+m", 2), "get_mode:\nRPRT -5\n");
    EXPECT_EQ(ask(c, "\\chk_vfo", 1), "0\n");  // needs no line
    EXPECT_LT(pump::now_ms() - t0, 100);
    settle();
    EXPECT_EQ(sim().received(), "");

    usable_ = true;
    EXPECT_EQ(ask(c, "f", 1), "15000000\n");

    // Suspended while a get waits for its record: answered then, not after the second.
    sim().receiver().set_power(false);
    age();
    c.put("f\n");
    for (int i = 0; i < 5; ++i) pump::poll_once();
    const std::int64_t t1 = pump::now_ms();
    usable_ = false;
    EXPECT_EQ(answer(c, 1), "RPRT -5\n");
    EXPECT_LT(pump::now_ms() - t1, 100);
}

// The panel's own command is never split: a network command waits for its end.
TEST_F(RigctlServer, WaitsForThePanelsCommandToEnd) {
    Client c(port());
    r8::send_char('C');  // the panel's recall, its first byte
    c.put("F 14230000\n");
    for (int i = 0; i < 20; ++i) pass();
    c.take();
    EXPECT_EQ(c.got(), "");
    EXPECT_EQ(sim().received(), "C");
    r8::send(r8::Command{"07\r"});  // the rest of the panel's command
    EXPECT_EQ(answer(c, 1), "RPRT 0\n");
    until_received(18);
    EXPECT_EQ(sim().received(), "C07\rF14.23000 \rRA\r");

    // A panel command that never ends (a key passed through before the
    // client came) holds the client back only a while: then a CR ends it,
    // and the client's command goes after it.
    sim().clear_received();
    r8::send_char('C');
    c.put("F 7000000\n");
    EXPECT_EQ(answer(c, 1), "RPRT 0\n");
    until_received(16);
    EXPECT_EQ(sim().received(), "C\rF07.00000 \rRA\r");
}

TEST_F(RigctlServer, PanelPollingKeepsRecordsFresh) {
    start_panel(100);
    Client c(port());
    for (int i = 0; i < 10; ++i) {
        pump::advance_ms(30);
        EXPECT_EQ(ask(c, "f", 1), "15000000\n");
    }
    settle();
    stop_panel();
    // The server asked once, before the panel's first record; the rest came
    // from records the panel polled.
    EXPECT_EQ(count_of(sim().received(), "RA\r") - panel_polls(), 1) << sim().received();
    EXPECT_GE(panel_records(), 2);
}

// A status request whose record never comes (eaten, or the receiver did
// not answer) is asked again within the get's second, not waited out.
TEST_F(RigctlServer, ALostRequestIsAskedAgain) {
    Client c(port());
    sim().receiver().set_power(false);  // the first request goes unanswered
    c.put("f\n");
    until_received(3);
    EXPECT_EQ(sim().received(), "RA\r");
    sim().receiver().set_power(true);
    const std::int64_t t0 = pump::now_ms();
    EXPECT_EQ(answer(c, 1), "15000000\n");
    EXPECT_LT(pump::now_ms() - t0, 400);
    EXPECT_EQ(count_of(sim().received(), "RA\r"), 2);
}

// A set the receiver refuses is never shown by a record: a get after it
// answers what the receiver holds, within its second, not RPRT -5.
class RigctlRefusedSet : public nettest::LineTest {
  protected:
    r8sim::Options sim_options() override {
        r8sim::Options o;
        o.faults.refuse = {2};  // "RA" of the first get, then the set
        return o;
    }
};

TEST_F(RigctlRefusedSet, GetAnswersTheReceiversState) {
    Client c(port());
    EXPECT_EQ(ask(c, "f", 1), "15000000\n");
    EXPECT_EQ(ask(c, "F 9000000", 1), "RPRT 0\n");
    const std::int64_t t0 = pump::now_ms();
    EXPECT_EQ(ask(c, "f", 1), "15000000\n");
    EXPECT_LT(pump::now_ms() - t0, 1000);
    EXPECT_EQ(sim().receiver().frequency(), "15.00000");
}

}  // namespace
