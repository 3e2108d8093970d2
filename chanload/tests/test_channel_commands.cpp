// The bytes of one channel, and the channel counter.
#include "chanload/channel_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "chanload/setting_fields.h"
#include "chanload/tests/log_lines.h"

namespace chanload {
namespace {

using chanload_test::log_line;
using chanload_test::LogLine;
using chanload_test::db_row;


std::string bytes_of(const LogLine& l, ChannelCounter c = {}) {
    std::string s;
    for (const r8::Command& cmd : channel_commands(db_row(l), c)) s += cmd.text();
    return s;
}

TEST(ChannelCommands, EveryStepWithItsTranslation) {
    struct Case {
        const char* what;
        LogLine line;
        ChannelCounter counter;
        std::string bytes;
    };
    const Case cases[] = {
        {"all plain", {}, {0, 0}, "F14.23000VA\rA1\rG0\rAS\rW6\rM1\rBF\rNF\rSF\rPR\r00\r"},
        {"below 10 MHz", {.freq = " 7.05000"}, {1, 2}, "F07.05000VA\rA1\rG0\rAS\rW6\rM1\rBF\rNF\rSF\rPR\r12\r"},
        {"attenuator, LSB, narrow",
         {.vfo = 'B', .antenna = 'C', .gain = 'A', .agc = 'F', .bw = '2', .mode = 'L', .blanker = 'N'},
         {9, 9},
         "F14.23000VB\rAC\rG-\rAF\rW2\rM2\rBN\rNF\rSF\rPR\r99\r"},
        {"preamp, RTTY, wide", {.gain = 'P', .mode = 'R', .blanker = 'W', .notch = 'O', .synchro = 'O'},
         {4, 0}, "F14.23000VA\rA1\rG+\rAS\rW6\rM3\rBW\rNO\rSO\rPR\r40\r"},
        {"CW", {.mode = 'C'}, {}, "F14.23000VA\rA1\rG0\rAS\rW6\rM4\rBF\rNF\rSF\rPR\r00\r"},
        {"FM", {.mode = 'F'}, {}, "F14.23000VA\rA1\rG0\rAS\rW6\rM5\rBF\rNF\rSF\rPR\r00\r"},
        {"AM", {.mode = 'A'}, {}, "F14.23000VA\rA1\rG0\rAS\rW6\rM6\rBF\rNF\rSF\rPR\r00\r"},
        // "-" (no indication, as the log writes for what an FM record does
        // not show) has no command: nothing goes out for that field.
        {"a dash sends nothing for its field", {.gain = '-', .mode = '-', .blanker = '-'}, {},
         "F14.23000VA\rA1\rAS\rW6\rNF\rSF\rPR\r00\r"},
        {"the log's FM dashes", {.vfo = '-', .agc = '-', .bw = '-', .notch = '-'}, {},
         "F14.23000A1\rG0\rM1\rBF\rSF\rPR\r00\r"},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_of(c.line, c.counter), c.bytes) << c.what;
}

TEST(ChannelCommands, FullChannelIs42Bytes) { EXPECT_EQ(bytes_of({}).size(), 42u); }

// The check of a row and the commands come from one table: at every
// setting's position, a byte passes the check exactly when it becomes a
// command of that setting's letter (or is the dash, which sends nothing).
TEST(ChannelCommands, TheRowCheckPassesExactlyTheLettersThatHaveACommand) {
    for (std::size_t i = 0; i < kSettingFields.size(); ++i) {
        const SettingField& f = kSettingFields[i];
        SCOPED_TRACE(std::string(f.name));
        int loadable = 0;
        for (int b = 1; b < 256; ++b) {
            DbRow row = db_row({});
            row[static_cast<std::size_t>(f.pos)] = static_cast<char>(b);
            const r8::Command c = channel_commands(row, {})[i + 1];
            const bool passes = bad_setting(row) < 0;
            if (b == kNoIndication) {
                EXPECT_TRUE(passes);
                EXPECT_EQ(c.size(), 0u);
                continue;
            }
            EXPECT_EQ(passes, c.size() == 3) << "byte " << b;
            if (!passes) {
                EXPECT_EQ(bad_setting(row), static_cast<int>(i)) << "byte " << b;
                continue;
            }
            EXPECT_EQ(c.text()[0], f.command());
            EXPECT_EQ(c.text()[2], '\r');
            ++loadable;
        }
        EXPECT_GE(loadable, 2);
        // Lower case is not the log's letter.
        for (const r8::SettingValue& v : r8::kSettingValues) {
            if (v.setting != f.setting || v.log.empty() || v.log[0] < 'A' || v.log[0] > 'Z') continue;
            DbRow row = db_row({});
            row[static_cast<std::size_t>(f.pos)] = static_cast<char>(v.log[0] - 'A' + 'a');
            EXPECT_EQ(bad_setting(row), static_cast<int>(i)) << v.log;
        }
    }
}

TEST(ChannelCounter, CountsUpAndStopsAt99) {
    ChannelCounter c{0, 8};
    c.advance();
    EXPECT_EQ(c.tens * 10 + c.units, 9);
    c.advance();
    EXPECT_EQ(c.tens, 1);
    EXPECT_EQ(c.units, 0);
    c = {9, 8};
    c.advance();
    c.advance();
    c.advance();
    EXPECT_EQ(c.tens, 9);
    EXPECT_EQ(c.units, 9);
}

}  // namespace
}  // namespace chanload
