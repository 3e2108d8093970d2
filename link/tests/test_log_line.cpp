// The station-log line: every column where the loader reads it back.
#include <gtest/gtest.h>

#include <string>

#include "link/log_line.h"
#include "link/status_record.h"

namespace {

// Formats decoded status records as station-log lines and checks the 80-character result column by
// column. The first test compares each setting's place with the letter helpers' own output; the
// second varies only the memo, which must fill exactly 26 columns whatever it holds.
const r8::LogStamp kStamp{2026, 3, 7, 9, 5, 2};

TEST(LogLine, EveryFieldInItsColumn) {
    // Memory channel 12, CW, 1.8 kHz, AGC slow, preamp, no blanker, VFO A,
    // antenna 2, notch on, synchro off.
    const r8::StatusRecord r = r8::decode_status("*12 28998  15.00500 mHz");
    const std::string line = r8::log_line(r, kStamp, "WWV", r8::kLogMark);
    // Fatal, because the column lookups below index into the line and need its full length.
    ASSERT_EQ(line.size(), 80u);
    // Single-digit month, day and time parts are padded with zeros: 3, 7, 9, 5, 2 give 03-07 and
    // 09:05:02.
    EXPECT_EQ(line.substr(0, 20), "03-07-2026 09:05:02 ");
    EXPECT_EQ(line.substr(r8::kLogChannelColumn, 2), "12");
    EXPECT_EQ(line[r8::kLogMarkColumn], '+');
    EXPECT_EQ(line.substr(r8::kLogFrequencyColumn, r8::kLogFrequencyChars), "15.00500");
    const struct {
        int column;
        char letter;
    } letters[] = {
        {r8::kLogVfoColumn, r8::log_letter(r.vfo)},         {r8::kLogAntennaColumn, r8::log_letter(r.antenna)},
        {r8::kLogGainColumn, r8::log_letter(r.gain)},       {r8::kLogAgcColumn, r8::log_letter(r.agc)},
        {r8::kLogModeColumn, r8::log_letter(r.mode)},       {r8::kLogBlankerColumn, r8::log_letter(r.blanker)},
        {r8::kLogNotchColumn, r8::log_letter(r.notch)},     {r8::kLogSynchroColumn, r8::log_letter(r.synchro)},
    };
    for (const auto& l : letters) {
        EXPECT_EQ(line[l.column], l.letter) << l.column;
        // The blank in front shows that the letter stands alone and is not part of a neighbouring
        // field that has shifted.
        EXPECT_EQ(line[l.column - 1], ' ') << l.column;
    }
    const auto bw = r8::log_bandwidth(r.bandwidth);
    // The helper gives two characters without the point, which the line puts between them, making
    // three columns.
    const std::string bandwidth{bw[0], '.', bw[1]};
    EXPECT_EQ(line.substr(r8::kLogBandwidthColumn, 3), bandwidth);
    EXPECT_EQ(line.substr(r8::kLogMemoColumn), "WWV" + std::string(23, ' '));
}

TEST(LogLine, TheMemoKeepsItsColumns) {
    const r8::StatusRecord r = r8::decode_status(" 07 00400   7.12345#mHz");
    // The NUL case passes its length explicitly, or the string would already end at "ab". Each
    // expected memo adds up to 26, such as 4 characters plus 22 blanks.
    const struct {
        const char* what;
        std::string memo;
        std::string logged;
    } cases[] = {
        {"cut at 26", std::string(30, 'x'), std::string(26, 'x')},
        {"ended by a NUL", std::string("ab\0cd", 5), "ab" + std::string(24, ' ')},
        {"a line end is a blank", "a\r\nb", "a  b" + std::string(22, ' ')},
        {"code page 437 kept", "\x82t\x82", "\x82t\x82" + std::string(23, ' ')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = r8::log_line(r, kStamp, c.memo);
        ASSERT_EQ(line.size(), 80u);
        // No mark was passed this time, so its column must be blank.
        EXPECT_EQ(line[r8::kLogMarkColumn], ' ');
        EXPECT_EQ(line.substr(r8::kLogMemoColumn), c.logged);
        // The ten columns take in the character after the decimals, so the record's "#" is kept.
        EXPECT_EQ(line.substr(r8::kLogFrequencyField, 10), "  7.12345#");
    }
}

}  // namespace
