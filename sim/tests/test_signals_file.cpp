// Reading r8sim's signals file: stations taken, notes skipped, and the
// first bad line refused by its number.
#include "sim/signals_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/r8sim.h"

namespace r8sim {
namespace {

// Each row pairs a whole file's text with the stations expected from it, so a new accepted form
// needs only a new row. All of them must parse without a refusal.
TEST(SignalsFile, StationsAndNotesAreRead) {
    const struct {
        const char* name;
        std::string text;
        // Frequency then width, both in units of 10 Hz: 5.905 MHz is 590500 and 10 kHz is 1000. A
        // line without a width expects 500.
        std::vector<StationSignal> signals;
    } cases[] = {
        {"empty file", "", {}},
        {"a frequency alone is 5 kHz wide", "6.000\n", {{600000, 500}}},
        {"with its width", "5.905 10\n", {{590500, 1000}}},
        {"a width of 0 is that frequency only", "9.58 0\n", {{958000, 0}}},
        {"fractions of a kHz", "15.400 2.5\n15.41 0.01\n", {{1540000, 250}, {1541000, 1}}},
        {"whole MHz, a leading point, leading zeros", "6\n.5\n006.07000 05\n", {{600000, 500}, {50000, 500}, {607000, 500}}},
        {"the range's edges", "0.1\n29.99999\n", {{10000, 500}, {2999999, 500}}},
        {"the widest", "15 30000\n", {{1500000, kMaxSignalWidth10Hz}}},
        {"blank lines, comments, blanks around", "\n# 49 m\n  #indented note\n \t\n  6.155\t 5  \n#6.2\n",
         {{615500, 500}}},
        {"CR LF line ends", "5.95\r\n6.0 4\r\n\r\n", {{595000, 500}, {600000, 400}}},
        {"no line end at the end", "9.58", {{958000, 500}}},
        {"the same station twice", "6\n6 10\n", {{600000, 500}, {600000, 1000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SignalsFile f = parse_signals_file(c.text);
        // Zero means no line was refused, as line numbers start at 1. On failure the parser's own
        // message is printed.
        EXPECT_EQ(f.bad_line, 0) << f.problem;
        // Order and repeats count: 6 MHz given twice must stay two entries, in file order.
        EXPECT_EQ(f.signals, c.signals);
    }
}

TEST(SignalsFile, TheFirstBadLineIsRefusedByNumber) {
    // The messages are compared whole, so a change of wording in the parser must be made here too.
    const std::string kFreq = "the frequency is in MHz from 0.1 to 29.99999";
    const std::string kWidth = "the width is in kHz from 0 to 30000, in steps of 0.01";
    const std::string kMore = "a frequency in MHz and a width in kHz, nothing more";
    const struct {
        // A std::string with an explicit length lets one row carry a NUL byte inside its second
        // line.
        std::string text;
        int line;
        std::string problem;
    } cases[] = {
        {"x\n", 1, kFreq},
        {"6.0\n\n# note\n6,070\n7\n", 4, kFreq},
        {"0.09999\n", 1, kFreq},
        {"30\n", 1, kFreq},
        {"0\n", 1, kFreq},
        {"6.000001\n", 1, kFreq},
        {"-6\n", 1, kFreq},
        {"+6\n", 1, kFreq},
        {"6.\n6..0\n", 2, kFreq},
        {".\n", 1, kFreq},
        {"6e0\n", 1, kFreq},
        {"0x6\n", 1, kFreq},
        {"99999999999999999999999\n", 1, kFreq},
        {"6000 kHz\n", 1, kFreq},
        {"6.0 5 kHz\n", 1, kMore},
        {"6.0 5 # a station\n", 1, kMore},
        {"6.0#\n", 1, kFreq},
        {"6.0 -5\n", 1, kWidth},
        {"6.0 x\n", 1, kWidth},
        {"6.0 30000.01\n", 1, kWidth},
        {"6.0 2.005\n", 1, kWidth},
        {"6.0 99999999999999999999\n", 1, kWidth},
        {"6.0 .\n", 1, kWidth},
        {std::string("6.0\n6.1\0\n", 9), 2, kFreq},
        {"5.9\r6.0\n", 1, kFreq},
        {"6.0 5\r\r\n", 1, kWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const SignalsFile f = parse_signals_file(c.text);
        EXPECT_EQ(f.bad_line, c.line);
        EXPECT_EQ(f.problem, c.problem);
    }
}

// Each station read is one the receiver then hears across its width.
TEST(SignalsFile, StationsReachTheReceiverWithTheirWidths) {
    const SignalsFile f = parse_signals_file("5.905\n6.070 10\n");
    // Stops the test on a refusal, since the checks below need both stations.
    ASSERT_EQ(f.bad_line, 0);
    Receiver rx;
    for (const StationSignal& s : f.signals) rx.add_signal(s.freq_10hz, s.width_10hz);
    // Half the width lies on each side, edges included: 590500 - 500 / 2 = 590250 is heard, one
    // step lower is not.
    EXPECT_TRUE(rx.signal_at(590250));
    EXPECT_FALSE(rx.signal_at(590249));
    // The upper edge likewise: 607000 + 1000 / 2 = 607500.
    EXPECT_TRUE(rx.signal_at(607500));
    EXPECT_FALSE(rx.signal_at(607501));
}

}  // namespace
}  // namespace r8sim
