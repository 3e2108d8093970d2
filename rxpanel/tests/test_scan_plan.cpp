// The scan's pure parts: typed answers, the steps of a plan, the commands
// and records of a step, and the scan log's line.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rxpanel/scan_box.h"
#include "rxpanel/scan_log.h"
#include "rxpanel/scan_plan.h"

using namespace rxpanel;

namespace {

// read_answer returns a whole number in units of the last decimal place: with 5 decimals "9.58" is
// filled out to 9.58000 and gives 958000, and with 3 decimals "2.5" gives 2500. Spaces around the
// number are ignored, but one between digits makes the answer bad.
TEST(ScanAnswer, DigitsAndOnePointInTheUnitsOfTheValue) {
    struct Case {
        const char* typed;
        int decimals;
        AnswerForm form;
        std::int64_t value;
    };
    // Blank input is kEmpty rather than kBad, so a caller can tell no answer from a wrong one.
    // Excess decimals are refused, not rounded. The last row needs the 64-bit value: 99999999 with
    // 5 decimals becomes 9999999900000, far beyond 32 bits.
    const Case cases[] = {
        {"        ", 5, AnswerForm::kEmpty, 0},
        {"", 5, AnswerForm::kEmpty, 0},
        {"9.58    ", 5, AnswerForm::kNumber, 958000},
        {" 9.58   ", 5, AnswerForm::kNumber, 958000},
        {"15      ", 5, AnswerForm::kNumber, 1500000},
        {"29.99999", 5, AnswerForm::kNumber, 2999999},
        {".5      ", 5, AnswerForm::kNumber, 50000},
        {"6.      ", 5, AnswerForm::kNumber, 600000},
        {"5    ", 2, AnswerForm::kNumber, 500},
        {"0.1  ", 2, AnswerForm::kNumber, 10},
        {"2.5  ", 3, AnswerForm::kNumber, 2500},
        {"07", 0, AnswerForm::kNumber, 7},
        {"1.2.3   ", 5, AnswerForm::kBad, 0},
        {".       ", 5, AnswerForm::kBad, 0},
        {"-5      ", 5, AnswerForm::kBad, 0},
        {"5-      ", 5, AnswerForm::kBad, 0},
        {"1 2     ", 5, AnswerForm::kBad, 0},
        {"1.234567", 5, AnswerForm::kBad, 0},  // finer than the receiver tunes
        {"1.5     ", 0, AnswerForm::kBad, 0},  // a channel has no places
        {"9999999999999", 0, AnswerForm::kBad, 0},
        {"99999999", 5, AnswerForm::kNumber, 9999999900000},  // out of every range, but a number
    };
    for (const Case& c : cases) {
        // The quotes make the padding spaces of a failing input visible.
        SCOPED_TRACE(std::string("\"") + c.typed + "\"");
        const Answer a = read_answer(c.typed, c.decimals);
        EXPECT_EQ(a.form, c.form);
        // The value is checked only for numbers; an empty or bad answer promises nothing about it
        // here.
        if (c.form == AnswerForm::kNumber) {
            EXPECT_EQ(a.value, c.value);
        }
    }
}

// answer_text is the inverse of read_answer. With keep set, all decimals stay, as in 9.58000;
// without it, trailing zeros go, and so does a point left with nothing after it: 250 with 2
// decimals is "2.5", 500 is "5". Zeros of the integer part always stay, as in "100", and
// int_digits is the least number of integer digits, so channel 0 shows as "00".
TEST(ScanAnswer, DefaultsAsTheyAreShown) {
    struct Case {
        std::int64_t value;
        int decimals;
        bool keep;
        int int_digits;
        const char* text;
    };
    const Case cases[] = {
        {958000, 5, true, 1, "9.58000"}, {2999999, 5, true, 1, "29.99999"}, {500, 2, false, 1, "5"},
        {250, 2, false, 1, "2.5"},       {100, 0, false, 1, "100"},         {0, 3, false, 1, "0"},
        {1500, 3, false, 1, "1.5"},      {0, 0, false, 2, "00"},            {99, 0, false, 2, "99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(answer_text(c.value, c.decimals, c.keep, c.int_digits), c.text) << c.value;
        // What is shown reads back as the same value.
        EXPECT_EQ(read_answer(c.text, c.decimals).value, c.value) << c.text;
    }
}

// Expands a plan into every target it visits, in order, so that the count from scan_steps and the
// values from scan_target are checked together.
std::vector<std::uint32_t> targets(const ScanPlan& p) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = 0; i < scan_steps(p); ++i) out.push_back(scan_target(p, i));
    return out;
}

// Frequencies and step are in units of 10 Hz: 590000 is 5.9 MHz and a step of 500 is 5 kHz. The
// kind is left at ScanPlan's default, which the tests take to be a frequency scan.
ScanPlan band(std::uint32_t first, std::uint32_t last, std::uint32_t step) {
    ScanPlan p;
    p.first = first;
    p.last = last;
    p.step_10hz = step;
    return p;
}

// Channel plans set no step width, since the channels are expected one by one.
ScanPlan channels(std::uint32_t first, std::uint32_t last) {
    ScanPlan p;
    p.kind = ScanKind::kMemory;
    p.first = first;
    p.last = last;
    return p;
}

// The direction comes from the order of first and last, not from a sign on the step. The first
// target is always visited, and the last only if it falls on the grid: 590000 to 591200 by 500
// holds two whole steps, so three targets, ending at 591000.
TEST(ScanSteps, FromTheFirstTowardsTheLastNeverPastIt) {
    struct Case {
        const char* name;
        ScanPlan plan;
        std::vector<std::uint32_t> want;
    };
    const Case cases[] = {
        {"up, the last on the grid", band(590000, 592000, 500), {590000, 590500, 591000, 591500, 592000}},
        {"down", band(592000, 590000, 500), {592000, 591500, 591000, 590500, 590000}},
        {"the last between steps", band(590000, 591200, 500), {590000, 590500, 591000}},
        {"one frequency", band(958000, 958000, 500), {958000}},
        {"a band narrower than a step", band(958000, 958300, 500), {958000}},
        {"channels up", channels(40, 43), {40, 41, 42, 43}},
        {"channels down", channels(3, 0), {3, 2, 1, 0}},
        {"one channel", channels(99, 99), {99}},
    };
    for (const Case& c : cases) EXPECT_EQ(targets(c.plan), c.want) << c.name;
    // The distance 2999999 - 10000 = 2989999 holds 298999 whole steps of 10, and the starting
    // point makes 299000. The last target is therefore 2999990, just short of the edge.
    EXPECT_EQ(scan_steps(band(10000, 2999999, 10)), 299000u) << "0.1 to 29.9999 MHz in 100 Hz steps";
}

// The plan only selects the form of the command here; the target is passed separately, so the
// plan's edges can be zero. A frequency has two integer digits, five decimals and a space before
// the carriage return, while a channel has two digits and no space.
TEST(ScanSteps, CommandsAsTheEntryAndMemoryModeSendThem) {
    EXPECT_EQ(scan_command(band(0, 0, 1), 958000).text(), "F09.58000 \r");
    EXPECT_EQ(scan_command(band(0, 0, 1), 2999999).text(), "F29.99999 \r");
    EXPECT_EQ(scan_command(band(0, 0, 1), 10000).text(), "F00.10000 \r");
    EXPECT_EQ(scan_command(channels(0, 0), 7).text(), "C07\r");
    EXPECT_EQ(scan_command(channels(0, 0), 42).text(), "C42\r");
}

// shows_step and signal_heard answer separate questions. A record can carry a signal while the
// receiver is still on another frequency, as in the "not yet tuned" row, so a signal counts for a
// step only when both are true.
TEST(ScanSteps, TheRecordOfAStep) {
    struct Case {
        const char* name;
        ScanPlan plan;
        std::uint32_t target;
        const char* record;
        bool shows, signal;
        std::optional<std::uint32_t> where;  // the step the record shows the receiver on
    };
    const std::optional<std::uint32_t> none;
    // The match is exact: 9.58001 is 958001, one unit off, and is refused. For channels, the
    // leading star marks memory mode; without it the digits are not taken as a channel, and
    // record_step gives no value. A '#' before "mHz" is the signal mark, and a star in that place
    // is not.
    const Case cases[] = {
        {"tuned", band(0, 0, 1), 958000, " 00 28998   9.58000 mHz", true, false, 958000},
        {"tuned, a signal", band(0, 0, 1), 958000, " 00 28998   9.58000#mHz", true, true, 958000},
        {"not yet tuned", band(0, 0, 1), 958000, " 00 28998  15.00000#mHz", false, true, 1500000},
        {"10 Hz off", band(0, 0, 1), 958000, " 00 28998   9.58001 mHz", false, false, 958001},
        {"above 10 MHz", band(0, 0, 1), 1500000, " 00 28998  15.00000 mHz", true, false, 1500000},
        {"a channel", channels(0, 0), 42, "*42 28998   9.58000#mHz", true, true, 42},
        {"another channel", channels(0, 0), 42, "*41 28998   9.58000 mHz", false, false, 41},
        {"not in memory mode", channels(0, 0), 42, " 42 28998   9.58000 mHz", false, false, none},
        {"channel digits unreadable", channels(0, 0), 42, "*4? 28998   9.58000 mHz", false, false, none},
        {"a star is no signal", band(0, 0, 1), 958000, " 00 28998   9.58000*mHz", true, false, 958000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const r8::StatusRecord r = r8::decode_status(c.record);
        EXPECT_EQ(shows_step(c.plan, c.target, r), c.shows);
        EXPECT_EQ(signal_heard(r), c.signal);
        EXPECT_EQ(record_step(c.plan, r), c.where);
    }
}

TEST(ScanLog, TheStationLogLineMarkedForTheLoader) {
    const LogStamp when{2026, 12, 20, 21, 5, 9};
    const char* rec = "*42 28998   5.98000#mHz";
    const std::string qsl = qsl_line(r8::decode_status(rec), when, "SCAN HIT                  ");
    // An empty station name gives the memo "SCAN HIT". Record and stamp are the same as for the
    // qsl line, so the two may differ only in the mark.
    const std::string line = scan_log_line(r8::decode_status(rec), when, "");
    // The length is asserted first because the indexing and substr calls below rely on it.
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(0, 22), qsl.substr(0, 22));
    EXPECT_EQ(line[22], '+');
    EXPECT_EQ(line.substr(23), qsl.substr(23));
    // The memo fills columns 54 to 79, 26 characters: 8 of text and 18 of padding.
    EXPECT_EQ(line.substr(54), "SCAN HIT" + std::string(18, ' '));

    struct Case {
        std::string station, memo;
    };
    // Names are padded or cut to exactly 26 characters, even in the middle of a word, and a tab
    // becomes one space, so the line keeps its 80 columns.
    const Case cases[] = {
        {"R Habana Cuba", "R Habana Cuba             "},
        {"A station with a name longer than the memo", "A station with a name long"},
        {"Tab\there", "Tab here                  "},  // a control character would break the columns
    };
    for (const Case& c : cases) EXPECT_EQ(scan_log_line(r8::decode_status(rec), when, c.station).substr(54), c.memo) << c.station;
}

}  // namespace
