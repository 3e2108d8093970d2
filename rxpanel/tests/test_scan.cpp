// Scanning end to end against the simulator: the box's questions, the
// bytes of each step, where a scan stops and what the keys do there, the
// scan log, the control port served during a scan, and a receiver that
// stops answering.  Virtual clock throughout.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "net/listener.h"
#include "network_port.h"
#include "panel_fixture.h"
#include "pump/pump.h"
#include "scan_log.h"
#include "scan_plan.h"
#include "on_air.h"
#include "schedule_table.h"

using namespace winlib;
using namespace rxpanel;

namespace paneltest {
namespace {

// A function key gives no character, so the low byte is zero and the high byte carries its scan
// code. F2 opens the band scan's box, F3 the memory scan's.
constexpr std::uint16_t kF2 = 0x3C00, kF3 = 0x3D00;
// With a seven-character frequency such as 5.95000 the hit text is 62 characters long, so from
// column 15 it ends in column 76, inside the 80-column row.
constexpr int kHitCol = 15;

// The frequency must be written as mhz_text writes it ("5.95000", five decimals), since the result
// is compared with the screen character by character.
std::string hit_text(const char* mhz) {
    return std::string(" SIGNAL ON ") + mhz + " MHZ - SPACE GOES ON, ENTER LOGS, ESC STOPS ";
}


// Every frequency command in what the panel sent, as its eight characters.
std::vector<std::string> tuned_in_order(const std::string& sent) {
    std::vector<std::string> out;
    // A whole command is eleven characters: F, eight of frequency, a space and a carriage return.
    // "F05.90000 \rRA\r" gives "05.90000"; an F with too little behind it, or without that ending,
    // is passed over. The length is tested first so that the two index reads stay inside the
    // string.
    for (std::size_t at = sent.find('F'); at != std::string::npos; at = sent.find('F', at + 1))
        if (sent.size() >= at + 11 && sent[at + 9] == ' ' && sent[at + 10] == '\r') out.push_back(sent.substr(at + 1, 8));
    return out;
}

// The first moment (virtual ms) at which cond holds, seen at every pump
// pass; -1 until then.
class FirstMoment {
  public:
    // The watch keeps the object's own address. It may fire as soon as it is registered, and at is
    // already -1 by then because it is declared before id_. Once at is set, cond is not asked
    // again, so a condition that comes and goes leaves its first time.
    explicit FirstMoment(std::function<bool()> cond)
        : id_(pump::every_pass([this, c = std::move(cond)] {
              if (at < 0 && c()) at = pump::now_ms();
          })) {}
    // Without this the pump would go on calling a function that writes into a destroyed object.
    ~FirstMoment() { pump::unwatch(id_); }
    // A copy would share the watch id, so the watch would be removed twice while it still wrote to
    // the first object alone.
    FirstMoment(const FirstMoment&) = delete;
    FirstMoment& operator=(const FirstMoment&) = delete;
    std::int64_t at = -1;

  private:
    pump::WatchId id_;
};

// b came `ms` after a (to the ms the pump can see).
void expect_apart(const FirstMoment& a, const FirstMoment& b, std::int64_t ms) {
    // A moment that did not come is still -1 and would make the difference meaningless, so both
    // are checked before subtracting.
    ASSERT_GE(a.at, 0);
    ASSERT_GE(b.at, 0);
    EXPECT_GE(b.at - a.at, ms);
    // The margin covers the time between pump passes: for 2000 ms, differences from 2000 to 2049
    // pass.
    EXPECT_LT(b.at - a.at, ms + 50);
}

// Common ground of the scan tests. Calls on drive() write a script that is played while run()
// runs, so whatever a test wants to see during the scan has to be read inside a then step. Locals
// that such steps capture by reference must live until run() returns.
class Scan : public PanelTest {
  protected:
    // Each answer typed and ended with Enter ("" takes the default).
    void answers(std::initializer_list<const char*> typed) {
        // The order follows the box: lower edge, upper edge, step, dwell and hold for a band scan;
        // first channel, last channel, dwell and hold for a memory scan. The Enter after the last
        // answer starts the scan.
        for (const char* t : typed) {
            drive().keys(t);
            drive().key(kbd::kEnter);
        }
    }
    // Taken from the simulated receiver and not from the screen, in units of 10 Hz: 595000 is 5.95
    // MHz.
    std::uint32_t tuned() { return sim().receiver().setup().freq_10hz; }
    std::string bottom_row() { return text(0, 24, 80); }
    // The hit text as far as `want` goes.
    std::string hit_shown(const std::string& want) { return text(kHitCol, 24, static_cast<int>(want.size())); }
    bool shows_hit(const char* mhz) { return hit_shown(hit_text(mhz)) == hit_text(mhz); }
    // Keeps the script waiting (the driver runs it again) until cond holds,
    // then runs next; the rest of the script is added by next.  A condition
    // that does not come within a minute (virtual) fails the test.
    void await(std::function<bool()> cond, std::function<void()> next, std::int64_t since = -1) {
        // The minute counts from the first time this step runs, not from when the test wrote it:
        // since is still -1 then and is handed on at each retry. A retry is a newly added step, so
        // steps written straight after await() would not wait for cond; they belong in next.
        drive().then([this, cond, next, since]() mutable {
            if (since < 0) since = pump::now_ms();
            if (cond()) {
                next();
            } else if (pump::now_ms() - since > 60000) {
                // The failure is noted without leaving the script: next still runs, because it
                // usually holds the quit without which run() would not return.
                ADD_FAILURE() << "the awaited screen did not come";
                next();
            } else {
                await(cond, next, since);
            }
        });
    }
    // Notes the bottom row before the scan: it must look so again after.
    void keep_row() {
        // Has to be called before the key that opens the scan's box; the row is read when the
        // script reaches this step.
        drive().then([this] { row_before_ = bottom_row(); });
    }
    std::string row_before_;
};

// ---------------------------------------------------------------- where a band scan stops

struct Direction {
    const char* name;
    // What is typed at the first and the second prompt. For the downward scan the "lower" answer
    // is therefore the higher frequency, and that order is what makes the scan run down.
    const char* lower;
    const char* upper;
    std::vector<std::uint32_t> hits;
};

class BandScanStops : public Scan, public ::testing::WithParamInterface<Direction> {};

// Run once upward and once downward over the same signals. The expected hits are listed in the
// order the scan meets them, so the final comparison checks the order as well as the places.
TEST_P(BandScanStops, AtEachSignalInOrderAndNowhereElse) {
    auto& rx = sim().receiver();
    rx.add_signal(595000);  // on the 5 kHz grid
    rx.add_signal(600250);  // between two steps: never tuned, never a hit
    rx.add_signal(607000);
    rx.add_signal(620000);  // the band's edge
    rx.add_signal(625000);  // outside the band
    std::vector<std::uint32_t> seen;
    keep_row();
    drive().key(kF2);
    // The empty answers take the 5 kHz step and a hold of 0, which waits for a key. A dwell of 0
    // lets the scan reach its next stop before the driver's next step looks at it.
    answers({GetParam().lower, GetParam().upper, "", "0", ""});
    for (std::size_t i = 0; i < GetParam().hits.size(); ++i) {
        drive().then([&] {
            seen.push_back(tuned());
            const std::string mhz = mhz_text(tuned());
            EXPECT_TRUE(shows_hit(mhz.c_str())) << hit_shown(hit_text(mhz.c_str()));
            const std::string f = r8sim::frequency_text(tuned());
            // The panel groups the digits anew: " 5.95000" becomes " 5.950" + "." + "00", and the
            // # behind it is the signal mark, giving " 5.950.00#".
            EXPECT_EQ(text(56, 5, 10), f.substr(0, 6) + "." + f.substr(6, 2) + "#") << "the panel shows the hit";
        });
        drive().key(kbd::kSpace);
    }
    drive().then([&] {
        EXPECT_EQ(bottom_row(), row_before_) << "the scan's texts are gone";
        // Nothing was taken out of the received text before, so this is the whole scan. 300 kHz in
        // 5 kHz steps are 60 steps, and the starting edge makes 61; both edges are tuned, and
        // going on from a hit does not tune it a second time.
        const auto tuned_list = tuned_in_order(take_received());
        ASSERT_EQ(tuned_list.size(), 61u) << "5.9 to 6.2 MHz in 5 kHz steps";
        const bool up = GetParam().hits.front() < GetParam().hits.back();
        EXPECT_EQ(tuned_list.front(), up ? "05.90000" : "06.20000");
        EXPECT_EQ(tuned_list[1], up ? "05.90500" : "06.19500");
        EXPECT_EQ(tuned_list.back(), up ? "06.20000" : "05.90000");
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(seen, GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(BothWays, BandScanStops,
                         ::testing::Values(Direction{"Up", "5.9", "6.2", {595000, 607000, 620000}},
                                           Direction{"Down", "6.2", "5.9", {620000, 607000, 595000}}),
                         [](const ::testing::TestParamInfo<Direction>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the bytes of a step

TEST_F(Scan, OneStepSendsTheFrequencyThenTheStatusRequest) {
    drive().key(kF2);
    // Equal edges make a scan of a single step.
    answers({"9.58", "9.58", "", "0", ""});
    drive().then([&] {
        EXPECT_EQ(take_received(), "F09.58000 \rRA\r");
        EXPECT_EQ(tuned(), 958000u);
        EXPECT_EQ(text(56, 5, 10), " 9.580.00 ");
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// Line noise spoils a step's command now and then (here the receiver
// refuses it, and its record shows the frequency before): the step is
// asked again and the scan goes on, stopping at the signal.
TEST_F(Scan, AStepTheReceiverDidNotTakeIsAskedAgain) {
    // A width of 500 reaches 2.5 kHz to either side, from 5.9025 to 5.9075 MHz: the step at 5.905
    // hears the signal and the one at 5.9 does not.
    sim().receiver().add_signal(590500, 500);
    // The count is read here, before run() starts, so the command refused is the first one the
    // panel sends afterwards.
    sim().receiver().refuse_command(sim().receiver().commands() + 1);  // the scan's first "F"
    drive().key(kF2);
    answers({"5.9", "5.905", "", "0", ""});
    await([&] { return shows_hit("5.90500"); },
          [&] {
              // The first pair is the refused command and the request whose record still showed
              // the old frequency. The same step is then sent whole again, F and RA, before the
              // scan moves to 5.905.
              EXPECT_EQ(take_received(), "F05.90000 \rRA\rF05.90000 \rRA\rF05.90500 \rRA\r");
              drive().key(kbd::kEsc);
              drive().quit();
          });
    EXPECT_EQ(run(), 0);
}

TEST_F(Scan, TheDwellComesBetweenTheFrequencyAndTheRequest) {
    std::int64_t tuned_at = -1, asked_at = -1;
    const pump::WatchId w = pump::every_pass([&] {
        const std::string& got = sim().received();
        if (tuned_at < 0 && got.find("F09.58000 \r") != std::string::npos) tuned_at = pump::now_ms();
        if (asked_at < 0 && got.find("RA\r") != std::string::npos) asked_at = pump::now_ms();
    });
    drive().key(kF2);
    answers({"9.58", "9.58", "", "40", ""});
    drive().quit();
    EXPECT_EQ(run(), 0);
    pump::unwatch(w);
    ASSERT_GE(tuned_at, 0);
    ASSERT_GE(asked_at, 0);
    // The pty takes the command at once; the line needs 11.5 ms for its 11
    // characters, and the dwell counts from there.
    EXPECT_GE(asked_at - tuned_at, 11 + 40);
    EXPECT_LT(asked_at - tuned_at, 70);
}

// ---------------------------------------------------------------- the box

TEST_F(Scan, TheTunedFrequencyIsTheDefaultLowerEdge) {
    drive().key(kbd::plain('F'));
    // Seven digits in units of 10 Hz: 0958000 is 9.58 MHz.
    drive().keys("0958000");
    drive().key(kbd::kEnter);
    drive().key(kF2);
    drive().then([&] {
        // Drops the command sent by the frequency entry, so that the check after Esc sees only
        // what the box itself sent.
        take_received();
        EXPECT_EQ(text(3, 5, 27), "Lower edge MHz (9.58000):  ");
        // 0xDA and 0xBF are the upper left and right corners of a single-line frame in the PC
        // character set; columns 2 to 38 make the 37.
        EXPECT_EQ(ch(2, 4), 0xDA) << "the box stands where the frequency entry's does";
        EXPECT_EQ(ch(38, 4), 0xBF) << "37 columns wide";
        EXPECT_EQ(attr(30, 5), 0x70) << "the field in black on light grey";
    });
    drive().key(kbd::kEnter);
    // The default upper edge lies 0.5 MHz above the lower one: 9.58 gives 10.08.
    drive().then([&] { EXPECT_EQ(text(3, 5, 27), "Upper edge MHz (10.08000): "); });
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(text(3, 5, 15), "Step kHz (5):  "); });
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(text(3, 5, 17), "Dwell ms (100):  "); });
    drive().keys("0");
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(text(3, 5, 22), "Hold s, 0 = key (0):  "); });
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(take_received(), ""); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// Esc at each prompt in turn: the box goes, nothing is sent.
class EscInTheBox : public Scan, public ::testing::WithParamInterface<int> {};

// The parameter is the number of prompts answered before Esc: 0 gives up at the lower edge, 4 at
// the hold time.
TEST_P(EscInTheBox, SendsNothing) {
    const std::vector<const char*> band{"5.9", "6.2", "", "0", ""};
    std::string panel_before;
    // Rows 4 to 6 are where the box stands; they and the bottom row must come back exactly as they
    // were.
    drive().then([&] { panel_before = text(0, 4, 80) + text(0, 5, 80) + text(0, 6, 80) + bottom_row(); });
    drive().key(kF2);
    for (int i = 0; i < GetParam(); ++i) {
        drive().keys(band[static_cast<std::size_t>(i)]);
        drive().key(kbd::kEnter);
    }
    drive().keys("1");  // typed, then abandoned
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(take_received(), "");
        EXPECT_EQ(text(0, 4, 80) + text(0, 5, 80) + text(0, 6, 80) + bottom_row(), panel_before);
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// The range leaves out its end: 0 to 4, one run for each of the five prompts.
INSTANTIATE_TEST_SUITE_P(EveryPrompt, EscInTheBox, ::testing::Range(0, 5));

struct WrongAnswer {
    std::vector<const char*> before;  // answers that are taken
    const char* wrong;
    // The beginning of the prompt that must stand there again, compared over its own length; a
    // default shown after it may be left out, as in "Step kHz".
    const char* prompt;
};

class AValueOutOfRange : public Scan {
  protected:
    // Case i, then the next; the error box stands 0.3 s, longer than the
    // driver waits between steps.
    void add_case(const std::vector<WrongAnswer>& cases, std::size_t i) {
        // After the last case, one look covers them together: no wrong answer may have sent
        // anything to the receiver.
        if (i == cases.size()) {
            drive().then([&] { EXPECT_EQ(take_received(), ""); });
            drive().quit();
            return;
        }
        const WrongAnswer& c = cases[i];
        drive().key(kF2);
        for (const char* a : c.before) {
            drive().keys(a);
            drive().key(kbd::kEnter);
        }
        drive().keys(c.wrong);
        drive().key(kbd::kEnter);
        drive().then([&] {
            SCOPED_TRACE(c.wrong);
            // The title of the error box; attribute 0x4F is bright white on red.
            EXPECT_EQ(text(10, 8, 7), " Error ");
            EXPECT_EQ(attr(10, 8), 0x4F);
        });
        // Blanks in place of the title mean that the box is gone. The index is copied because
        // add_case has returned by the time the step runs; the cases can be held by reference, as
        // they live in the test's body until run() is over.
        await([&] { return text(10, 8, 7) == "       "; },
              [&, i] {
                  SCOPED_TRACE(c.wrong);
                  EXPECT_EQ(text(3, 5, static_cast<int>(std::strlen(c.prompt))), c.prompt) << "asked again";
                  EXPECT_EQ(text(30, 5, 8), std::string(8, ' ')) << "with an empty field";
                  // Closes the box, so that the next case starts again at its first prompt.
                  drive().key(kbd::kEsc);
                  add_case(cases, i + 1);
              });
    }
};

TEST_F(AValueOutOfRange, GetsTheErrorBoxAndIsAskedAgain) {
    // The answers in front of a wrong one must be good, or the error box would come at an earlier
    // prompt. The colon straight after "Lower edge MHz" also shows that no default is offered.
    const std::vector<WrongAnswer> cases{
        {{}, "31", "Lower edge MHz:"},    // no record yet: no default either
        {{}, "0.05", "Lower edge MHz:"},  // below the receiver's range
        {{}, "", "Lower edge MHz:"},      // no default to take
        {{}, "-", "Lower edge MHz:"},
        {{"5.9"}, "30.1", "Upper edge MHz"},
        {{"5.9", "6.2"}, "0.05", "Step kHz"},
        {{"5.9", "6.2"}, "1000", "Step kHz"},
        {{"5.9", "6.2", "5"}, ".", "Dwell ms"},
    };
    add_case(cases, 0);
    EXPECT_EQ(run(), 0);
}

TEST_F(Scan, TheFieldTakesDigitsAndOnePoint) {
    drive().key(kF2);
    // Taken key by key: 6, the point and 1 go in, the second point and the x are refused, 5 goes
    // in, which leaves 6.15.
    drive().keys("6.1.x5");
    drive().then([&] { EXPECT_EQ(text(30, 5, 8), "6.15    ") << "the second point and the letter refused"; });
    drive().key(kbd::kEsc);
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- keys at a hit

class AtAHit : public Scan {
  protected:
    // Signals at 5.95 and 6.00 MHz; a scan from 5.9 to 6.05 stopped at the first.
    void scan_to_first_hit(const char* hold = "") {
        sim().receiver().add_signal(595000);
        sim().receiver().add_signal(600000);
        keep_row();
        drive().key(kF2);
        answers({"5.9", "6.05", "", "0", hold});
        drive().then([&] {
            EXPECT_EQ(tuned(), 595000u);
            EXPECT_EQ(hit_shown(hit_text("5.95000")), hit_text("5.95000"));
            // Empties the received text at the hit, so that later checks see just what is sent
            // from there on.
            take_received();
        });
    }
    void expect_second_hit() {
        drive().then([&] {
            EXPECT_EQ(tuned(), 600000u);
            EXPECT_EQ(hit_shown(hit_text("6.00000")), hit_text("6.00000"));
            std::string steps;  // 5.955 to 6.000 MHz
            // Ten steps, from 595500 to 600000 by 500. The "F0" supplies the leading zero of the
            // eight-character frequency, which is right only below 10 MHz.
            for (std::uint32_t f = 595500; f <= 600000; f += 500) steps += "F0" + mhz_text(f) + " \rRA\r";
            EXPECT_EQ(take_received(), steps);
        });
    }
};

TEST_F(AtAHit, SpaceGoesOnFromTheNextStep) {
    scan_to_first_hit();
    drive().key(kbd::kSpace);
    expect_second_hit();
    drive().key(kbd::kEsc);
    drive().quit();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(file_lines(kScanLog).empty()) << "Space logs nothing";
}

TEST_F(AtAHit, EnterLogsTheHitAndGoesOn) {
    scan_to_first_hit();
    drive().key(kbd::kEnter);
    expect_second_hit();
    // No signal lies between 6.00 and 6.05 MHz, so after this Enter the scan runs to its upper
    // edge and ends by itself.
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(bottom_row(), row_before_); });
    drive().quit();
    EXPECT_EQ(run(), 0);
    const auto lines = file_lines(kScanLog);
    // One line for each Enter at a hit. The first 19 characters of a line are left out of the
    // comparisons below; the + after the channel number marks a line written by the scan.
    ASSERT_EQ(lines.size(), 2u);
    // The simulator's default setup: AM, 6 kHz, AGC slow, VFO A, antenna 1.
    EXPECT_EQ(lines[0].substr(19), " 00+  5.95000# A 1 O S 6.0 A O F F SCAN HIT                  ");
    EXPECT_EQ(lines[1].substr(19), " 00+  6.00000# A 1 O S 6.0 A O F F SCAN HIT                  ");
    EXPECT_TRUE(file_lines("QSL.LOG").empty());
}

TEST_F(AtAHit, EscEndsTheScanOnTheHit) {
    scan_to_first_hit();
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(tuned(), 595000u) << "the receiver stays on the hit";
        // Everything up to the hit was taken before, so an empty text proves that leaving the scan
        // does not retune.
        EXPECT_EQ(take_received(), "") << "nothing more is sent";
        EXPECT_EQ(bottom_row(), row_before_);
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST_F(AtAHit, ACommandKeyEndsTheScanAndIsTaken) {
    scan_to_first_hit();
    drive().key(kbd::plain('s'));  // the tuning step
    drive().then([&] {
        // The key both ends the scan and does its normal work: its own command goes out, with no
        // frequency or status request of the scan before it.
        EXPECT_EQ(take_received(), "ST\r");
        EXPECT_TRUE(sim().receiver().fine_step());
        EXPECT_EQ(tuned(), 595000u);
        EXPECT_EQ(bottom_row(), row_before_);
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST_F(AtAHit, AltDLogsToTheStationLogAsUsual) {
    scan_to_first_hit();
    drive().key(kbd::alt('D'));
    drive().then([&] { EXPECT_EQ(text(3, 5, 6), "Memo: "); });
    drive().keys("Hit");
    drive().key(kbd::kEnter);
    drive().key(kbd::alt('X'));
    drive().key(kbd::kEnter);
    EXPECT_EQ(run(), 0);
    const auto lines = file_lines("QSL.LOG");
    ASSERT_EQ(lines.size(), 1u);
    // Here a blank follows the channel number where a scan's own line has a +. The memo begins at
    // character 54 in both logs.
    EXPECT_EQ(lines[0].substr(19, 16), " 00   5.95000# A");
    EXPECT_EQ(lines[0].substr(54, 3), "Hit");
    EXPECT_TRUE(file_lines(kScanLog).empty());
}

TEST_F(AtAHit, AltXQuits) {
    scan_to_first_hit();
    drive().key(kbd::alt('X'));
    drive().key(kbd::kSpace);
    EXPECT_EQ(run(), 0);
}

TEST_F(AtAHit, WithoutAKeyTheHoldTimeGoesOn) {
    // Both watches have to exist before run(): the first is set at the stop, the second when the
    // first step beyond it (5.955) is sent.
    const FirstMoment hit([&] { return shows_hit("5.95000"); });
    const FirstMoment went_on([&] { return sim().received().find("F05.95500 \r") != std::string::npos; });
    scan_to_first_hit("2");
    std::string clock_at_hit;
    drive().then([&] { clock_at_hit = text(1, 1, 8); });
    // Waiting on the screen is needed because no key moves the scan on here; it leaves the hit
    // when the two seconds of virtual time are over.
    await([&] { return shows_hit("6.00000"); },
          [&] {
              EXPECT_NE(text(1, 1, 8), clock_at_hit) << "the clock runs while the scan holds";
              drive().key(kbd::kEsc);
              drive().quit();
          });
    EXPECT_EQ(run(), 0);
    expect_apart(hit, went_on, 2000);
}

// What stands under the name SCAN.LOG, made in the test's folder.
struct LogPlace {
    const char* name;
    std::function<void()> make;
    bool written;  // the hit reaches a file
    // A function and not a plain name, since the path of a file outside the folder is not known
    // until make has run.
    std::function<std::string()> file;  // where the line is then, or the file that must stay empty
};

// A file outside the test's folder that a link may point at.
std::string& outside_file() {
    // Shared by the functions of a LogPlace and the test's body. It stays empty unless a case has
    // made such a file.
    static std::string path;
    return path;
}

class ScanLogPlace : public AtAHit, public ::testing::WithParamInterface<LogPlace> {};

TEST_P(ScanLogPlace, OnlyARegularFileInTheFolderIsWritten) {
    GetParam().make();
    scan_to_first_hit();
    drive().key(kbd::kEnter);
    // The message waits for a key, so Space is needed before the scan can reach the second hit. In
    // both kinds of case the scan itself goes on.
    if (!GetParam().written) {
        drive().then([&] {
            const std::string told = " SCAN.LOG CANNOT BE OPENED - HIT NOT LOGGED - PRESS ANY KEY ";
            EXPECT_EQ(text(10, 24, static_cast<int>(told.size())), told);
        });
        drive().key(kbd::kSpace);  // acknowledges the message; the scan goes on
    }
    expect_second_hit();
    drive().key(kbd::kEsc);
    drive().quit();
    EXPECT_EQ(run(), 0);
    // Read before the outside file is removed, or it would look empty even if the hit had been
    // written through the link.
    const auto lines = file_lines(GetParam().file().c_str());
    // Emptying the path in the same move keeps a later case from removing the file again.
    if (!outside_file().empty()) std::filesystem::remove(std::exchange(outside_file(), std::string()));
    if (GetParam().written) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(19, 16), " 00+  5.95000# A");
    } else {
        EXPECT_TRUE(lines.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Places, ScanLogPlace,
    ::testing::Values(
        LogPlace{"AFifo", [] { ASSERT_EQ(mkfifo(kScanLog, 0644), 0); }, false,
                 [] { return std::string("/dev/null"); }},  // a FIFO is not read: it would wait
        LogPlace{"ALinkOutOfTheFolder",
                 [] {
                     // mkstemp replaces the X's in place, so the name has to be a writable array.
                     // The file exists and is empty, so a line written through the link would show
                     // up in it.
                     char name[] = "/tmp/scan_outside_XXXXXX";
                     const int fd = mkstemp(name);
                     ASSERT_GE(fd, 0);
                     close(fd);
                     outside_file() = name;
                     ASSERT_EQ(symlink(name, kScanLog), 0);
                 },
                 false,
                 [] { return outside_file(); }},
        LogPlace{"ALinkInTheFolder", [] { ASSERT_EQ(symlink("hits.log", kScanLog), 0); }, true,
                 [] { return std::string("hits.log"); }},
        LogPlace{"NothingYet", [] {}, true, [] { return std::string(kScanLog); }}),
    [](const ::testing::TestParamInfo<LogPlace>& p) { return std::string(p.param.name); });

TEST_F(AtAHit, TheMemoIsTheStationOnTheAir) {
    // 09:00 UTC lies inside both broadcasts below, 0800-1100 and 0800-1000.
    set_utc_clock(panel(), [] { return UtcTime{2026, 12, 21, 9, 0}; });
    // The rows are for 5950 and 6000 kHz, the two hits. The n tilde arrives as F1, its Latin-1
    // code. The literal is split behind it because the following a is a hex digit and would be
    // read as part of the escape.
    use_schedule(panel(), parse_schedule(
        "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
        "5950;0800-1100;;TWN;R Taiwan Intl;E;Eu;;1;;\r\n"
        "6000;0800-1000;;ESP;R Exterior de Espa\xF1" "a Servicio Internacional;S;Eu;;1;;\r\n"));
    scan_to_first_hit();
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_TRUE(shows_hit("6.00000")); });
    drive().key(kbd::kEnter);
    drive().key(kbd::kEsc);
    drive().quit();
    EXPECT_EQ(run(), 0);
    const auto lines = file_lines(kScanLog);
    ASSERT_EQ(lines.size(), 2u);
    // The memo field is 26 characters wide: a shorter name is filled up with blanks, a longer one
    // is cut.
    EXPECT_EQ(lines[0].substr(54), "R Taiwan Intl             ");
    // Cut to the memo's width, in the panel's code page (n tilde A4).
    EXPECT_EQ(lines[1].substr(54), "R Exterior de Espa\xA4" "a Servi");
}

// ---------------------------------------------------------------- a paced line

TEST_F(Scan, OverAPacedLineEveryHitIsFound) {
    r8sim::Options o;
    o.paced = true;
    sim(o).receiver().add_signal(595000, 500);  // heard from 5.9475 to 5.9525 MHz
    sim().receiver().add_signal(610000, 500);
    std::vector<std::uint32_t> seen;
    drive().key(kF2);
    answers({"5.9", "6.2", "2.5", "0", ""});
    // Each signal is heard 2.5 kHz to either side, limits included, so at 2.5 kHz steps it gives
    // three hits: 594750, 595000 and 595250 for the first.
    for (int i = 0; i < 2 * 3; ++i) {
        drive().then([&] {
            seen.push_back(tuned());
            EXPECT_TRUE(shows_hit(mhz_text(tuned()).c_str()));
        });
        drive().key(kbd::kSpace);
    }
    // 300 kHz in steps of 2.5 are 120 steps, and the starting edge makes 121.
    drive().then([&] { EXPECT_EQ(tuned_in_order(take_received()).size(), 121u) << "every step taken"; });
    drive().quit();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{594750, 595000, 595250, 609750, 610000, 610250}));
}

// ---------------------------------------------------------------- keys while sweeping

TEST_F(Scan, EscWhileSweepingEndsWhereItIs) {
    keep_row();
    drive().key(kF2);
    answers({"5.9", "6.2", "", "500", ""});  // the driver's keys land in the first dwell
    drive().key(kbd::kEsc);
    drive().then([&] {
        // The request is missing because Esc came in the dwell, which lies between the frequency
        // and the request.
        EXPECT_EQ(take_received(), "F05.90000 \r");
        EXPECT_EQ(tuned(), 590000u);
        EXPECT_EQ(bottom_row(), row_before_);
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST_F(Scan, AKeyWhileSweepingEndsTheScanAndIsTaken) {
    drive().key(kF2);
    answers({"5.9", "6.2", "", "500", ""});
    drive().then([&] { EXPECT_EQ(text(kPromptCol, 24, 23), " BAND SCAN - ESC STOPS "); });
    drive().key(kbd::plain('S'));
    drive().then([&] {
        // The scan's RA does not come any more; the key's own command follows the frequency
        // directly.
        EXPECT_EQ(take_received(), "F05.90000 \rST\r");
        EXPECT_EQ(text(kPromptCol, 24, 23), std::string(23, static_cast<char>(kRule)));
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST_F(Scan, ARecordFromBeforeTheRequestIsNoAnswer) {
    // Another program's request answered in the dwell: the step's frequency
    // with the signal mark, but taken before the scan asked.
    drive().key(kF2);
    answers({"5.9", "5.905", "", "500", ""});
    drive().then([&] {
        // The record is the simulator's own and so carries the step's frequency, 5.900; character
        // 19 is the signal mark. If the scan took it for an answer, it would stop at this step.
        std::string early = sim().receiver().status_record();
        early[19] = '#';
        sim().inject(early);
    });
    drive().then([&] { EXPECT_EQ(text(56, 5, 10), " 5.900.00#") << "drawn as every record is"; });
    // The scan's text has given way to the ruled line again, which is how the script knows that
    // the scan has ended.
    await([&] { return text(kPromptCol, 24, 23) == std::string(23, static_cast<char>(kRule)); },
          [&] {
              EXPECT_EQ(tuned_in_order(take_received()), (std::vector<std::string>{"05.90000", "05.90500"}))
                  << "no hit: the scan went through";
              drive().quit();
          });
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- memory scan

class MemoryScan : public Scan {
  protected:
    // Channels 40-44 on 5.90, 5.95, ... 6.10 MHz.
    void channels() {
        // Channel 42, for example, gets 590000 + 2 * 5000 = 600000, which is 6.00 MHz.
        for (int n = 40; n <= 44; ++n) {
            r8sim::Setup s;
            s.freq_10hz = static_cast<std::uint32_t>(590000 + (n - 40) * 5000);
            sim().receiver().set_channel(n, s);
        }
    }
    static std::string recalls(int from, int to) {
        std::string out;
        // Runs either way, both ends included, with two digits for each channel: recalls(44, 40)
        // begins "C44\rRA\rC43\rRA\r".
        for (int n = from; from <= to ? n <= to : n >= to; n += from <= to ? 1 : -1)
            out += "C" + std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10) + "\rRA\r";
        return out;
    }
};

TEST_F(MemoryScan, WithoutSignalsEveryChannelIsRecalledOnce) {
    channels();
    keep_row();
    drive().key(kF3);
    drive().then([&] { EXPECT_EQ(text(3, 5, 20), "First channel (00): "); });
    // Four answers, as a memory scan has no step; a first channel above the last one makes it run
    // down.
    answers({"44", "40", "0", ""});
    drive().then([&] {
        EXPECT_EQ(take_received(), recalls(44, 40));
        EXPECT_EQ(sim().receiver().current_channel(), 40);
        EXPECT_EQ(text(61, 6, 2), "40");
        EXPECT_EQ(bottom_row(), row_before_);
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST_F(MemoryScan, StopsOnTheChannelWithASignal) {
    channels();
    sim().receiver().add_signal(600000);  // channel 42
    keep_row();
    drive().key(kF3);
    answers({"40", "44", "0", ""});
    drive().then([&] {
        // Channels 40, 41 and 42 are recalled and nothing after them until Enter is pressed.
        EXPECT_EQ(take_received(), recalls(40, 42));
        EXPECT_EQ(text(61, 6, 2), "42");
        EXPECT_EQ(hit_shown(hit_text("6.00000")), hit_text("6.00000"));
    });
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), recalls(43, 44));
        EXPECT_EQ(bottom_row(), row_before_);
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
    const auto lines = file_lines(kScanLog);
    ASSERT_EQ(lines.size(), 1u);
    // The log line carries the recalled channel, 42, where a band scan's lines above have 00.
    EXPECT_EQ(lines[0].substr(19, 16), " 42+  6.00000# A");
}

TEST_F(MemoryScan, TheDefaultsAreEveryChannel) {
    drive().key(kF3);
    answers({"", "", "0", ""});
    drive().then([&] { EXPECT_EQ(take_received(), recalls(0, 99)); });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- the line and the control port

TEST_F(Scan, ASilentReceiverEndsTheScanAfterTwoSeconds) {
    sim().receiver().set_power(false);  // off, it answers nothing
    const std::string message = " NO STATUS FROM THE RECEIVER - SCAN ENDED - PRESS ANY KEY ";
    const int col = (80 - static_cast<int>(message.size())) / 2;
    const FirstMoment asked([&] { return sim().received().find("RA\r") != std::string::npos; });
    const FirstMoment told([&] { return text(col, 24, static_cast<int>(message.size())) == message; });
    keep_row();
    drive().key(kF2);
    answers({"5.9", "6.2", "", "0", ""});
    await([&] { return told.at >= 0; },
          [&] {
              drive().key(kbd::kSpace);
              drive().then([&] {
                  // Asked again every 150 ms and the command's 12 ms on the
                  // line, until the two seconds: 13 requests, then given up.
                  const std::string step = "F05.90000 \rRA\r";
                  const std::string sent = take_received();
                  std::string repeated;
                  while (repeated.size() < sent.size()) repeated += step;
                  EXPECT_EQ(sent, repeated) << "the first step only: the scan ended at the silence";
                  EXPECT_EQ(sent.size() / step.size(), 13u) << sent;
                  EXPECT_EQ(bottom_row(), row_before_);
              });
              drive().quit();
          });
    EXPECT_EQ(run(), 0);
    expect_apart(asked, told, 2000);
}


TEST_F(Scan, TheControlPortIsServedDuringTheScan) {
    std::string why;
    // Port 0 lets the system pick a free one, which listener_port() then tells.
    ASSERT_TRUE(open_network_port(panel(), {"127.0.0.1", 0}, &why)) << why;
    const int port = net::listener_port();
    // Held outside the steps because the connection is opened in one step and used in later ones.
    std::unique_ptr<PortClient> client;
    keep_row();
    drive().key(kF2);
    // The dwell of 300 ms gives the driver time to act in the middle of a step; with 0 the scan
    // could be over before the client connects.
    answers({"5.9", "5.92", "", "300", ""});  // five steps; the driver acts in the dwells
    drive().then([&] {
        client = std::make_unique<PortClient>(port);
        ASSERT_GE(client->fd, 0);
        ASSERT_EQ(write(client->fd, "f\n", 2), 2);
    });
    // The answer is read one step after the question was written, so that the pump can serve the
    // port in between. The port gives the frequency in Hz: 5900000 for 5.9 MHz.
    drive().then([&] {
        EXPECT_EQ(client->read_now(), "5900000\n") << "answered in the first dwell";
        ASSERT_EQ(write(client->fd, "m\n", 2), 2);
    });
    drive().then([&] { EXPECT_EQ(client->read_now(), "AM\n6000\n"); });
    await([&] { return text(kPromptCol, 24, 23) == std::string(23, static_cast<char>(kRule)); },
          [&] {
              const auto list = tuned_in_order(take_received());
              EXPECT_EQ(list, (std::vector<std::string>{"05.90000", "05.90500", "05.91000", "05.91500", "05.92000"}))
                  << "the scan went on to its end";
              client.reset();
              drive().quit();
          });
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- line noise

// The simulator's demonstration stations in the 49 m band, 5 kHz wide.
constexpr std::array<std::uint32_t, 5> kBand49m{590500, 595000, 600000, 607000, 615500};

// One answer in five spoiled: a spoiled step is asked again until the two
// seconds, so every station is found, and nothing else.
class ScanUnderNoise : public Scan, public ::testing::WithParamInterface<unsigned> {
  protected:
    bool sweep_over() { return text(kPromptCol, 24, 23) == std::string(23, static_cast<char>(kRule)); }
    bool silent_shown() { return bottom_row().find("NO STATUS") != std::string::npos; }
    // Space at every hit until the scan is over.
    void skip_hits(std::vector<std::uint32_t>& seen) {
        await([&] { return shows_hit(mhz_text(tuned()).c_str()) || sweep_over() || silent_shown(); },
              [&] {
                  if (silent_shown()) {
                      ADD_FAILURE() << "ended at " << mhz_text(tuned()) << ": " << bottom_row();
                      drive().key(kbd::kSpace);
                  } else if (!sweep_over()) {
                      seen.push_back(tuned());
                      drive().key(kbd::kSpace);
                      skip_hits(seen);
                      return;
                  }
                  drive().quit();
              });
    }
};

TEST_P(ScanUnderNoise, FindsEveryStationAndNothingElse) {
    r8sim::Options o;
    o.noise = 0.2;
    o.seed = GetParam();
    for (std::uint32_t f : kBand49m) sim(o).receiver().add_signal(f);
    std::vector<std::uint32_t> seen;
    drive().key(kF2);
    answers({"5.9", "6.2", "", "", ""});
    skip_hits(seen);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(seen, std::vector<std::uint32_t>(kBand49m.begin(), kBand49m.end()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScanUnderNoise, ::testing::Range(1u, 7u));

// ---------------------------------------------------------------- a client retunes

// A client of the control port tunes the receiver while the scan sweeps or
// holds a hit: the scan ends and says why, and the receiver stays where the
// client put it.  (The panel has a record first: before any, a record
// showing another place may as well be the receiver not tuned yet.)
struct ClientRetune {
    const char* name;
    bool at_hit;
};

class AClientRetunes : public Scan, public ::testing::WithParamInterface<ClientRetune> {};

TEST_P(AClientRetunes, TheScanEndsSayingSo) {
    const std::string message = " RECEIVER RETUNED BY A CLIENT - SCAN ENDED - PRESS ANY KEY ";
    std::string why;
    ASSERT_TRUE(open_network_port(panel(), {"127.0.0.1", 0}, &why)) << why;
    const int port = net::listener_port();
    std::unique_ptr<PortClient> client;
    sim().receiver().add_signal(590500);
    drive().key(kbd::plain('F'));
    drive().keys("0580000");
    drive().key(kbd::kEnter);
    drive().then([&] {
        client = std::make_unique<PortClient>(port);
        ASSERT_GE(client->fd, 0);
    });
    keep_row();
    drive().key(kF2);
    // The hit at the second step, or a dwell long enough for the driver to
    // act while sweeping.
    answers({GetParam().at_hit ? "5.9" : "5.91", "6.2", "", GetParam().at_hit ? "0" : "300", ""});
    drive().then([&] {
        EXPECT_EQ(shows_hit("5.90500"), GetParam().at_hit);
        take_received();
        client->send("F 14230000\n");
    });
    await([&] { return bottom_row().find(message) != std::string::npos; },
          [&] {
              EXPECT_EQ(client->read_now(), "RPRT 0\n");
              EXPECT_EQ(tuned(), 1423000u) << "the receiver stays where the client put it";
              drive().key(kbd::kSpace);
              drive().then([&] {
                  EXPECT_EQ(bottom_row(), row_before_);
                  const std::string sent = take_received();
                  EXPECT_NE(sent.find("F14.23000"), std::string::npos) << sent;
                  EXPECT_EQ(sent.substr(sent.find("F14.23000")).find("F0"), std::string::npos)
                      << "no step after the client's: " << sent;
                  client.reset();
              });
              drive().quit();
          });
    EXPECT_EQ(run(), 0);
}

INSTANTIATE_TEST_SUITE_P(Whenever, AClientRetunes,
                         ::testing::Values(ClientRetune{"WhileSweeping", false}, ClientRetune{"AtAHit", true}),
                         [](const ::testing::TestParamInfo<ClientRetune>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the cursor

// However F2 or F3 ends, the text cursor is where and as it was before:
// hidden, as at start, or shown, as a menu's Esc leaves it.
struct CursorCase {
    const char* name;
    bool shown_first;                // a menu opened and left with Esc first
    std::uint16_t scan_key;
    std::vector<const char*> typed;  // answers taken
    bool runs;                       // the answers are complete: the scan runs to its end
};

class CursorAfterTheBox : public Scan, public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorAfterTheBox, IsWhereAndAsItWas) {
    const CursorCase& c = GetParam();
    if (c.shown_first) {
        drive().key(kbd::plain('r'));
        drive().key(kbd::kEsc);
    }
    std::pair<int, int> at;
    bool visible = false;
    int shape = 0;
    drive().then([&] {
        at = cursor_at();
        visible = cursor_visible();
        shape = get_cursor_size();
        EXPECT_EQ(visible, c.shown_first);
    });
    drive().key(c.scan_key);
    for (const char* a : c.typed) {
        drive().keys(a);
        drive().key(kbd::kEnter);
    }
    if (!c.runs) drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(cursor_at(), at);
        EXPECT_EQ(cursor_visible(), visible);
        EXPECT_EQ(get_cursor_size(), shape);
    });
    if (c.shown_first) {
        // Hidden by the next menu and shown again after it, in the same shape.
        drive().key(kbd::plain('r'));
        drive().then([&] { EXPECT_FALSE(cursor_visible()); });
        drive().key(kbd::kEsc);
        drive().then([&] {
            EXPECT_TRUE(cursor_visible());
            EXPECT_EQ(get_cursor_size(), shape);
        });
    }
    drive().quit();
    EXPECT_EQ(run(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWayOut, CursorAfterTheBox,
    ::testing::Values(CursorCase{"HiddenEscAtTheFirstPrompt", false, kF2, {}, false},
                      CursorCase{"ShownEscAtTheFirstPrompt", true, kF2, {}, false},
                      CursorCase{"ShownEscAtTheDwell", true, kF2, {"5.9", "6.2", ""}, false},
                      CursorCase{"ShownEscInTheMemoryScan", true, kF3, {"10"}, false},
                      CursorCase{"ShownAfterAWholeScan", true, kF2, {"9.58", "9.58", "", "0", ""}, true},
                      CursorCase{"HiddenAfterAWholeMemoryScan", false, kF3, {"10", "10", "0", ""}, true}),
    [](const ::testing::TestParamInfo<CursorCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace paneltest
