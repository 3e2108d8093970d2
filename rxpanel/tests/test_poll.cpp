// The status poll end to end: records from the line drawn onto the panel,
// line ends and short lines between them, acknowledgements on and off.
#include <string>

#include "panel_fixture.h"
#include "pump/pump.h"
#include "serial/cport.h"

using namespace winlib;
using namespace rxpanel;

namespace paneltest {
namespace {

// Expected marks: (group, index) pairs; every other slot must be blank.
struct Mark {
    const char* group;
    int index;
};

std::uint8_t screen_ch(int col, int row) {
    DisplayView v = pc_display();
    return v.cells[(row * v.cols + col) * 2];
}

void expect_marks(const std::vector<Mark>& marks) {
    for (const NamedSlot& s : all_slots()) {
        bool want = false;
        for (const Mark& m : marks)
            if (std::string(m.group) == s.group && m.index == s.index) want = true;
        std::uint8_t c = screen_ch(s.slot.col, s.slot.row);
        EXPECT_EQ(c, want ? 0x04 : ' ') << s.group << " " << s.index;
    }
}

}  // namespace

class PollTest : public PanelTest {
  protected:
    // S starts a poll (the step command is answered by a lone LF); the
    // bytes are injected while the poll runs.
    void poll_with(std::string bytes) {
        drive().key(kbd::plain('S'));
        drive().then([this, bytes] { sim().inject(bytes); });
    }
};

TEST_F(PollTest, MemoryChannelCwRecordMarksEveryGroupAndTheFrequency) {
    poll_with(record('*', "12", "28998", "15.00500"));
    drive().then([&] {
        EXPECT_EQ(text(56, 5, 10), "15.005.00 ");
        EXPECT_EQ(text(66, 5, 4), "MHz.");
        EXPECT_EQ(text(61, 6, 2), "12");
        EXPECT_EQ(attr(61, 6), kMarkAttr);  // yellow: a memory channel
        expect_marks({{"agc", 2}, {"blanker", 0}, {"gain", 2}, {"notch", 0}, {"mode", 2}, {"antenna", 1},
                      {"bandwidth", 3}, {"vfo", 0}, {"synchro", 1}});
        for (const NamedSlot& s : all_slots()) EXPECT_EQ(attr(s.slot.col, s.slot.row), kMarkAttr) << s.group;
    });
    drive().quit();
    run();
}

TEST_F(PollTest, TwoRecordsQueuedAreDecodedInTurn) {
    // Both are drawn, the second last: its channel in white (no memory).
    poll_with(record('*', "34", "28998", "15.00500") + record(' ', "56", "04400", " 7.12345"));
    drive().then([&] {
        EXPECT_EQ(text(61, 6, 2), "56");
        EXPECT_EQ(attr(61, 6), 0x17);
        EXPECT_EQ(text(56, 5, 10), " 7.123.45 ");
        expect_marks({{"agc", 0}, {"blanker", 0}, {"gain", 1}, {"notch", 0}, {"mode", 4}, {"antenna", 2},
                      {"bandwidth", 4}, {"vfo", 1}, {"synchro", 1}});
    });
    drive().quit();
    run();
}

TEST_F(PollTest, FmDropsAgcBlankerBandwidthNotchAndSynchro) {
    poll_with(record(' ', "07", "3:24<", "09.99999"));
    drive().then([&] {
        EXPECT_EQ(attr(61, 6), 0x17);  // white: not a memory channel
        EXPECT_EQ(text(61, 6, 2), "07");
        expect_marks({{"mode", 1}, {"gain", 2}, {"antenna", 0}, {"vfo", 0}});
    });
    drive().quit();
    run();
}

// A line whose first character is neither "*" nor a blank has no record's
// form (line noise): the panel keeps the last good record.  Decoded on its
// own, such a marker shows no channel and keeps the digits shown.
TEST_F(PollTest, MarkerNeitherStarNorBlankIsNoRecord) {
    poll_with(record('*', "12", "28998", "15.00500"));
    drive().then([&] { sim().inject(record('?', "99", "00000", "01.00000")); });
    drive().then([&] {
        EXPECT_EQ(text(61, 6, 2), "12");
        EXPECT_EQ(attr(61, 6), kMarkAttr);
        EXPECT_EQ(text(56, 5, 10), "15.005.00 ");
        getinfo(panel(), taken(record('?', "99", "00000", "01.00000")));
        EXPECT_EQ(text(61, 6, 2), "12");
        EXPECT_EQ(text(56, 5, 10), "01.000.00 ");
    });
    drive().quit();
    run();
}

TEST_F(PollTest, DecodedRecordBlanksTheMemo) {
    poll_with(record('*', "12", "28998", "15.00500"));
    drive().then([&] { prints(12, 12, yellow, blue, "a memo"); });
    drive().then([&] { sim().inject(record('*', "12", "28998", "15.00500")); });
    drive().then([&] { EXPECT_EQ(text(12, 12, 30), std::string(30, ' ')); });
    drive().quit();
    run();
}

struct StreamCase {
    const char* what;
    std::string bytes;
};

class LineEndTest : public PollTest, public ::testing::WithParamInterface<StreamCase> {};

// Whatever stands around it, the panel shows exactly the last full record.
TEST_P(LineEndTest, PanelShowsTheLastFullRecord) {
    const std::string good = record('*', "42", "0?410", "12.34567");
    poll_with(GetParam().bytes + good + GetParam().bytes);
    drive().then([&] {
        EXPECT_EQ(text(61, 6, 2), "42");
        EXPECT_EQ(text(56, 5, 10), "12.345.67 ");
        expect_marks({{"agc", 0}, {"blanker", 0}, {"mode", 4}, {"antenna", 2}, {"bandwidth", 3}, {"vfo", 1},
                      {"synchro", 1}});
    });
    drive().quit();
    run();
}

INSTANTIATE_TEST_SUITE_P(
    Poll, LineEndTest,
    ::testing::Values(StreamCase{"lone_cr", "\r"}, StreamCase{"lone_lf", "\n"}, StreamCase{"crlf", "\r\n"},
                      StreamCase{"many_line_ends", "\r\r\n\n\r\r\r\n"},
                      StreamCase{"short_line", "RF\r\n"},
                      StreamCase{"nineteen_characters", "*99 ?????  01.00000\r\n"},
                      StreamCase{"short_lines_and_crs", "\rR8\r\n\r\n\r"}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(PollTest, PartialRecordWaitsForItsRest) {
    const std::string second = record(' ', "01", "00000", "02.00000");
    poll_with(record('*', "12", "28998", "15.00500") + second.substr(0, 10));
    drive().then([&] {
        EXPECT_EQ(text(56, 5, 10), "15.005.00 ");
        sim().inject(second.substr(10));
    });
    drive().then([&] {
        EXPECT_EQ(text(56, 5, 10), "02.000.00 ");
        EXPECT_EQ(text(61, 6, 2), "01");
    });
    drive().quit();
    run();
}

// When the screen shows each of the channels named, on the virtual clock:
// the poll takes every line that waits before it sleeps, so a record behind
// another (or behind a backlog of noise) is drawn in the same wake-up, not
// at the clock's next second.
class ArrivalTest : public PollTest {
  protected:
    void inject_and_watch(std::string bytes, std::vector<std::string> channels) {
        drive().then([this, bytes, channels] {
            injected_ms_ = pump::now_ms();
            const r8::TakenRecord* last = r8::latest_record();
            seq_at_inject_ = last ? last->seq : 0;
            drawn_ms_.assign(channels.size(), -1);
            watch_ = pump::every_pass([this, channels] {
                for (std::size_t i = 0; i < channels.size(); ++i)
                    if (drawn_ms_[i] < 0 && text(61, 6, 2) == channels[i]) drawn_ms_[i] = pump::now_ms();
            });
            sim().inject(bytes);
        });
    }
    void TearDown() override {
        if (watch_) pump::unwatch(watch_);
        PollTest::TearDown();
    }
    pump::WatchId watch_ = 0;
    std::int64_t injected_ms_ = -1;
    std::uint64_t seq_at_inject_ = 0;
    std::vector<std::int64_t> drawn_ms_;
};

TEST_F(ArrivalTest, TheSecondOfTwoRecordsInOneWriteIsDrawnWithTheFirst) {
    drive().key(kbd::plain('S'));
    inject_and_watch(record('*', "34", "28998", "15.00500") + record(' ', "56", "04400", " 7.12345"), {"34", "56"});
    drive().then([&] {
        // Both are taken in one wake-up, so no pump pass may see the first
        // on the screen before the second replaces it.
        ASSERT_GE(drawn_ms_[1], 0);
        EXPECT_LT(drawn_ms_[1] - injected_ms_, 50);
        if (drawn_ms_[0] >= 0) {
            EXPECT_LT(drawn_ms_[1] - drawn_ms_[0], 50);
        }
        ASSERT_NE(r8::latest_record(), nullptr);
        EXPECT_EQ(r8::latest_record()->seq, seq_at_inject_ + 2) << "both records taken";
        EXPECT_EQ(text(56, 5, 10), " 7.123.45 ");
    });
    drive().quit();
    run();
}

TEST_F(ArrivalTest, ARecordBehindTenKilobytesOfNoiseIsDrawnAtOnce) {
    drive().key(kbd::plain('S'));
    std::string noise;
    for (int i = 0; noise.size() < 10 * 1024; ++i) noise += static_cast<char>('A' + i % 26);
    inject_and_watch(noise + "\r\n" + record(' ', "42", "04400", " 9.58000"), {"42"});
    drive().then([&] {
        ASSERT_GE(drawn_ms_[0], 0);
        EXPECT_LT(drawn_ms_[0] - injected_ms_, 200);
        EXPECT_EQ(text(56, 5, 10), " 9.580.00 ");
    });
    drive().quit();
    run();
}

// The panel follows the receiver through menu picks with the receiver's
// acknowledgements on and off.
class AckTest : public PanelTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AckTest, PanelFollowsTheReceiver) {
    r8sim::Options o;
    o.acks = GetParam();
    r8sim::Setup s;
    s.freq_10hz = 1423000;
    s.mode = r8sim::Mode::kLsb;
    s.bandwidth = r8sim::Bandwidth::k2_3;
    s.agc = r8sim::Agc::kFast;
    s.gain = r8sim::Gain::kPreamp;
    s.blanker = r8sim::Blanker::kNarrow;
    s.vfo = r8sim::Vfo::kB;
    s.antenna = r8sim::Antenna::k2;
    s.notch = true;
    s.synchro = false;
    sim(o).receiver().set_setup(s);
    // Settings that answer with LF, then the mode menu's pick and record.
    drive().keys("W4");
    drive().key(kbd::kEsc);
    drive().keys("Mu");  // USB: "M1" CR, "RA" CR, the poll
    drive().then([&] {
        EXPECT_EQ(text(56, 5, 10), "14.230.00 ");
        expect_marks({{"mode", 5}, {"bandwidth", 1}, {"agc", 2}, {"gain", 2}, {"blanker", 1}, {"vfo", 1},
                      {"antenna", 1}, {"notch", 1}, {"synchro", 1}});
    });
    drive().key(kbd::kEsc);
    drive().keys("Va");  // VFO A, with its own status request
    drive().then([&] {
        expect_marks({{"mode", 5}, {"bandwidth", 1}, {"agc", 2}, {"gain", 2}, {"blanker", 1}, {"vfo", 0},
                      {"antenna", 1}, {"notch", 1}, {"synchro", 1}});
        EXPECT_EQ(take_received(), "W4\rM1\rRA\rVA\rRA\r");
    });
    drive().key(kbd::kEsc);
    const std::vector<Mark> after_vfo = {{"mode", 5},    {"bandwidth", 1}, {"agc", 2},   {"gain", 2},
                                         {"blanker", 1}, {"vfo", 0},       {"antenna", 1}, {"notch", 1},
                                         {"synchro", 1}};
    // A frequency the receiver refuses (a lone CR with acknowledgements on),
    // then one it takes (CR LF): each time the record that follows is drawn
    // exactly.
    drive().key(kbd::plain('F'));
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), "F  .      \rRA\r");
        EXPECT_EQ(text(56, 5, 10), "14.230.00 ");
        EXPECT_EQ(text(61, 6, 2), "00");
        expect_marks(after_vfo);
    });
    drive().keys("F0712345");
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), "F07.12345 \rRA\r");
        EXPECT_EQ(text(56, 5, 10), " 7.123.45 ");
        expect_marks(after_vfo);
    });
    drive().quit();
    run();
}

INSTANTIATE_TEST_SUITE_P(Poll, AckTest, ::testing::Values(true, false),
                         [](const auto& p) { return p.param ? "acks_on" : "acks_off"; });

}  // namespace paneltest

namespace paneltest {

TEST_F(PanelTest, KeyWaitingWhenThePollStartsReturnsAtOnce) {
    const std::string rec = record('*', "12", "28998", "15.00500");
    sim();
    init_video();
    ASSERT_EQ(r8::open_port(0, true), 0);
    sim().inject(rec);
    for (int i = 0; i < 500 && r8::rx_waiting() < rec.size(); ++i) pump::wait(10);
    ASSERT_EQ(r8::rx_waiting(), rec.size());

    EXPECT_TRUE(kbd::push_key(kbd::kEsc));
    poll_rad(panel());
    EXPECT_TRUE(kbd::key_waiting());
    EXPECT_EQ(r8::rx_waiting(), rec.size());
    EXPECT_EQ(panel().last.seq, 0u);

    kbd::clear_keys();
    kbd::script_key_after(200, kbd::kEsc);
    poll_rad(panel());
    EXPECT_EQ(std::string(panel().last.text), rec.substr(0, 23));
    EXPECT_EQ(r8::rx_waiting(), 0u);
    ComClose();
}

}  // namespace paneltest

namespace paneltest {
namespace {

// Line noise (random bytes, lines without LF, short lines) never stops the
// panel; two clean records after it, and the panel is exact again.
TEST_F(PanelTest, PanelRecoversFromLineNoise) {
    r8sim::Options o;
    o.noise = 0.6;
    o.seed = 7;
    r8sim::Setup s;
    s.freq_10hz = 712345;
    s.mode = r8sim::Mode::kCw;
    s.bandwidth = r8sim::Bandwidth::k1_8;
    s.agc = r8sim::Agc::kOff;
    s.gain = r8sim::Gain::kAttenuator;
    s.blanker = r8sim::Blanker::kWide;
    s.vfo = r8sim::Vfo::kB;
    s.antenna = r8sim::Antenna::kThird;
    s.notch = false;
    s.synchro = true;
    sim(o).receiver().set_setup(s);
    drive().key(kbd::plain('V'));
    for (int i = 0; i < 40; ++i) drive().key(kbd::plain(i % 2 ? 'a' : 'b'));
    drive().then([&] { sim().receiver().set_noise(0); });
    drive().keys("bb");
    drive().then([&] {
        EXPECT_EQ(text(56, 5, 10), " 7.123.45 ");
        expect_marks({{"mode", 2}, {"bandwidth", 3}, {"agc", 0}, {"gain", 1}, {"blanker", 2}, {"vfo", 1},
                      {"antenna", 2}, {"notch", 0}, {"synchro", 0}});
    });
    drive().key(kbd::kEsc);
    drive().quit();
    run();
}

}  // namespace
}  // namespace paneltest
