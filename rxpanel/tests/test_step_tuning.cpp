// Step tuning on the main panel, on the real program against the simulator:
// the arrow and page keys' bytes on the line and the panel after, the step
// chosen, the band's edges, a panel with no record yet, a held key on a
// paced line and a client's set in between.  Screen positions; virtual time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "pump/pump.h"
#include "rxpanel/tests/panel_fixture.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

using namespace rxpanel;

namespace {

using paneltest::PanelTest;

constexpr int kFreqCol = 56, kFreqRow = 5;   // the panel's frequency value
constexpr int kStepCol = 3, kStepRow = 23;   // the chosen step's words
constexpr int kSyncOffCol = 43;              // SYNCRO's "( )Off" (its mark between), right of them
constexpr std::size_t kStepCommandBytes = 14;  // "F" dd.ddddd " " CR "RA" CR

// What the panel shows for a frequency the simulator reports.
std::string shown(std::uint32_t f) {
    const std::string t = r8sim::frequency_text(f);
    return t.substr(0, 6) + "." + t.substr(6, 2) + " ";
}

std::string step_command(std::uint32_t f) {
    std::string t = r8sim::frequency_text(f);
    if (t[0] == ' ') t[0] = '0';
    return "F" + t + " \rRA\r";
}

class StepTuning : public PanelTest {
  protected:
    void finish() {
        drive().key(kbd::alt('X'));
        drive().key(kbd::kEnter);
    }
    // Tunes the simulated receiver there and has the panel draw its record.
    void draw_record_at(std::uint32_t freq_10hz) {
        drive().key(kbd::plain('S'));
        drive().then([this, freq_10hz] {
            auto& rx = sim().receiver();
            r8sim::Setup s = rx.setup();
            s.freq_10hz = freq_10hz;
            rx.set_setup(s);
            sim().inject(rx.status_record());
        });
        drive().then([this] { take_received(); });
    }
    // Left to the smallest step, then Right `index` times.
    void choose_step(int index) {
        for (int i = 0; i < 6; ++i) drive().key(kbd::kLeft);
        for (int i = 0; i < index; ++i) drive().key(kbd::kRight);
    }
    std::uint32_t receiver_freq() { return sim().receiver().setup().freq_10hz; }
};

// ---------------------------------------------------------------- each key

TEST_F(StepTuning, EachKeySendsTheFrequencyAndTheStatusRequestAndThePanelFollows) {
    struct Case {
        std::uint32_t from;
        int step;  // index among 0.01, 0.1, 1, 5, 9, 10, 100 kHz
        std::uint16_t key;
        std::uint32_t to;  // == from: nothing sent
        const char* words;
    };
    const Case cases[] = {
        {1500000, 3, kbd::kUp, 1500500, "ARROWS TUNE 5 kHz   "},
        {1500000, 3, kbd::kDown, 1499500, "ARROWS TUNE 5 kHz   "},
        {1500000, 3, kbd::kPgUp, 1505000, "ARROWS TUNE 5 kHz   "},
        {1500000, 3, kbd::kPgDn, 1495000, "ARROWS TUNE 5 kHz   "},
        {1500000, 0, kbd::kUp, 1500001, "ARROWS TUNE 0.01 kHz"},
        {1500000, 1, kbd::kDown, 1499990, "ARROWS TUNE 0.1 kHz "},
        {1500000, 2, kbd::kPgUp, 1501000, "ARROWS TUNE 1 kHz   "},
        {594000, 4, kbd::kUp, 594900, "ARROWS TUNE 9 kHz   "},
        {1500000, 5, kbd::kDown, 1499000, "ARROWS TUNE 10 kHz  "},
        {1500000, 6, kbd::kPgUp, 1600000, "ARROWS TUNE 100 kHz "},
        {1500000, 7, kbd::kUp, 1510000, "ARROWS TUNE 100 kHz "},  // Right beyond the largest keeps it
        // The band's edges: held there, and nothing sent when already at one.
        {2999999, 3, kbd::kUp, 2999999, "ARROWS TUNE 5 kHz   "},
        {2999000, 3, kbd::kPgUp, 2999999, "ARROWS TUNE 5 kHz   "},
        {2999990, 0, kbd::kUp, 2999991, "ARROWS TUNE 0.01 kHz"},
        {10000, 3, kbd::kDown, 10000, "ARROWS TUNE 5 kHz   "},
        {12000, 3, kbd::kPgDn, 10000, "ARROWS TUNE 5 kHz   "},
        {10000, 3, kbd::kUp, 10500, "ARROWS TUNE 5 kHz   "},
        {10000, 6, kbd::kPgDn, 10000, "ARROWS TUNE 100 kHz "},
    };
    sim();
    drive().then([&] {
        EXPECT_EQ(text(kStepCol, kStepRow, 20), "ARROWS TUNE 5 kHz   ");  // 5 kHz at start
        EXPECT_TRUE(text(kSyncOffCol, kStepRow, 1) == "(" && text(kSyncOffCol + 2, kStepRow, 4) == ")Off");
    });
    for (const Case& c : cases) {
        draw_record_at(c.from);
        choose_step(c.step);
        drive().then([&] {
            EXPECT_EQ(text(kStepCol, kStepRow, 20), c.words) << c.to;
            EXPECT_EQ(take_received(), "") << "choosing a step sends nothing";
        });
        drive().key(c.key);
        drive().then([&] {
            EXPECT_EQ(take_received(), c.to == c.from ? std::string() : step_command(c.to)) << c.to;
            EXPECT_EQ(receiver_freq(), c.to);
            EXPECT_EQ(text(kFreqCol, kFreqRow, 10), shown(c.to)) << c.to;
            EXPECT_TRUE(text(kSyncOffCol, kStepRow, 1) == "(" && text(kSyncOffCol + 2, kStepRow, 4) == ")Off");
        });
    }
    finish();
    EXPECT_EQ(run(), 0);
}

// Steps one after another count from the last: the step chosen between them
// sizes only the next.
TEST_F(StepTuning, StepsAddUpAndTheChosenStepSizesTheNext) {
    sim();
    draw_record_at(700000);
    drive().key(kbd::kUp);
    drive().key(kbd::kRight);  // 9 kHz
    drive().key(kbd::kUp);
    drive().key(kbd::kLeft);
    drive().key(kbd::kLeft);  // 1 kHz
    drive().key(kbd::kPgDn);
    drive().then([&] {
        EXPECT_EQ(take_received(), step_command(700500) + step_command(701400) + step_command(700400));
        EXPECT_EQ(text(kFreqCol, kFreqRow, 10), shown(700400));
        EXPECT_EQ(text(kStepCol, kStepRow, 20), "ARROWS TUNE 1 kHz   ");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- no record yet

TEST_F(StepTuning, WithNoRecordYetAStepAsksFirst) {
    sim();
    drive().key(kbd::kUp);
    drive().then([&] {
        EXPECT_EQ(take_received(), "RA\r" + step_command(1500500));
        EXPECT_EQ(text(kFreqCol, kFreqRow, 10), shown(1500500));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(StepTuning, WithNoRecordAndNoAnswerOnlyTheRequestIsSent) {
    write_config("\x01");  // COM2, a port nothing answers on
    sim();
    drive().key(kbd::kUp);
    drive().then([&] {
        EXPECT_EQ(spares_[0]->drain(), "RA\r");
        EXPECT_EQ(text(kFreqCol, kFreqRow, 10), "  .   .   ");
    });
    drive().key(kbd::plain('S'));  // the panel goes on, and no frequency ever went
    drive().then([&] { EXPECT_EQ(spares_[0]->drain(), "ST\r"); });
    finish();
    EXPECT_EQ(run(), 0);
}

// The frequency sent shows at once; a receiver that never answers leaves it.
TEST_F(StepTuning, TheFrequencySentShowsBeforeTheAnswer) {
    write_config("\x01");  // COM2, where only the test's record comes from
    sim();
    drive().key(kbd::plain('S'));  // the panel draws records while it waits after it
    drive().then([&] {
        const std::string rec = paneltest::record(' ', "12", "28998", " 5.95000");
        ASSERT_EQ(write(spares_[0]->master, rec.data(), rec.size()), static_cast<ssize_t>(rec.size()));
    });
    drive().then([&] {
        EXPECT_EQ(text(kFreqCol, kFreqRow, 10), shown(595000));
        spares_[0]->drain();
    });
    drive().key(kbd::kUp);
    drive().then([&] {
        EXPECT_EQ(spares_[0]->drain(), step_command(595500));
        EXPECT_EQ(text(kFreqCol, kFreqRow, 10), shown(595500));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- a held key

// 40 presses of Up on a paced line, as auto-repeat sends them: every command
// whole, never more than one waiting on the line, and the receiver ends on
// the frequency of the last key.
TEST_F(StepTuning, AHeldKeyNeverQueuesMoreThanTheLineCarries) {
    struct Case {
        const char* what;
        std::int64_t apart_ms;
        bool scripted;  // each key that long after the last was taken; else at fixed times
    };
    const Case cases[] = {
        {"auto-repeat, 40 a second", 25, true},
        {"faster than the line", 5, false},
    };
    sim({.paced = true});
    std::size_t most_pending = 0;
    int watch = -1;
    std::uint32_t from = 0;
    for (const Case& c : cases) {
        draw_record_at(c.apart_ms == 25 ? 900000 : 1200000);
        drive().then([&] {
            from = receiver_freq();
            most_pending = 0;
            // Bytes the panel has sent that have not reached the receiver.
            watch = pump::every_pass([&] { most_pending = std::max(most_pending, ComLenTx() + sim().unread()); });
            if (c.scripted) {
                for (int i = 0; i < 40; ++i) kbd::script_key_after(c.apart_ms, kbd::kUp);
            } else {
                for (int i = 1; i <= 40; ++i)
                    pump::after_ms(c.apart_ms * i, [] { EXPECT_TRUE(kbd::push_key(kbd::kUp)); });
            }
        });
        drive().then([&] {
            pump::unwatch(watch);
            const std::uint32_t to = from + 40 * 500;
            const std::string got = take_received();
            EXPECT_TRUE(std::regex_match(got, std::regex("(F[0-9]{2}\\.[0-9]{5} \\rRA\\r)+"))) << c.what << ": " << got;
            EXPECT_EQ(got.substr(got.size() - kStepCommandBytes), step_command(to)) << c.what;
            EXPECT_LE(most_pending, kStepCommandBytes) << c.what;
            EXPECT_EQ(receiver_freq(), to) << c.what;
            EXPECT_EQ(text(kFreqCol, kFreqRow, 10), shown(to)) << c.what;
            if (!c.scripted) {
                EXPECT_LT(got.size(), 40 * kStepCommandBytes) << c.what << ": keys that waited went as one";
            }
        });
    }
    finish();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- a set in between

// A step answered, then another program tunes the receiver: the next step
// counts from the record that set caused.
TEST_F(StepTuning, AfterAnotherSetTheNextStepCountsFromItsRecord) {
    sim();
    draw_record_at(1000000);
    drive().key(kbd::kUp);
    drive().then([&] { EXPECT_EQ(take_received(), step_command(1000500)); });
    draw_record_at(715000);  // the receiver tuned elsewhere, and its record drawn
    drive().key(kbd::kUp);
    drive().then([&] {
        EXPECT_EQ(take_received(), step_command(715500));
        EXPECT_EQ(text(kFreqCol, kFreqRow, 10), shown(715500));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

}  // namespace
