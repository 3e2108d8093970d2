// Comparing a channel's record with its row, field by field.
#include "chanload/verify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chanload/tests/log_lines.h"

namespace chanload {
namespace {

using chanload_test::log_line;
using chanload_test::LogLine;
using chanload_test::db_row;


// A record: channel 07 in memory mode, the five status digits, the frequency.
r8::StatusRecord record(const char* digits, const char* freq8) {
    std::string r = "*07 " + std::string(digits) + "  " + freq8 + " mHz";
    return r8::decode_status(r);
}

std::vector<std::string> described(const DbRow& row, const r8::StatusRecord& r) {
    std::vector<std::string> out;
    for (const FieldDiff& d : compare_channel(row, r)) out.push_back(describe(d));
    return out;
}

// The default row: 14.23000, VFO A, antenna 1, gain off, AGC slow, 6 kHz,
// USB, blanker off, notch off, synchro off.  Its record digits are 3, 0, 0,
// 12 ("<": 6 kHz with the USB sub-bit), 8 (VFO A, synchro off).
constexpr const char* kDefaultDigits = "300<8";

TEST(ChannelVerify, FieldsThatDifferAreNamed) {
    struct Case {
        const char* what;
        LogLine row;
        const char* digits;
        const char* freq;
        std::vector<std::string> diffs;
    };
    const Case cases[] = {
        {"all the same", {}, kDefaultDigits, "14.23000", {}},
        {"a leading zero is a leading blank", {.freq = " 7.05000"}, kDefaultDigits, " 7.05000", {}},
        {"frequency", {}, kDefaultDigits, "14.23100", {"FREQUENCY: 14.23100 INSTEAD OF 14.23000"}},
        {"below 10 MHz shown without its blank", {.freq = " 7.05000"}, kDefaultDigits, " 7.05100",
         {"FREQUENCY: 7.05100 INSTEAD OF 7.05000"}},
        {"mode and AGC", {.agc = 'F', .mode = 'L'}, "300<8", "14.23000",
         {"MODE: USB INSTEAD OF LSB", "AGC: SLOW INSTEAD OF FAST"}},
        {"VFO, antenna, gain", {.vfo = 'B', .antenna = 'C', .gain = 'A'}, kDefaultDigits, "14.23000",
         {"PREAMP/ATT: OFF INSTEAD OF ATTENUATOR", "VFO: A INSTEAD OF B", "ANTENNA: 1 INSTEAD OF C"}},
        {"notch and synchro on", {.notch = 'O', .synchro = 'O'}, kDefaultDigits, "14.23000",
         {"NOTCH: OFF INSTEAD OF ON", "SYNCHRO: OFF INSTEAD OF ON"}},
        {"notch and synchro on, held", {.notch = 'O', .synchro = 'O'}, "320<<", "14.23000", {}},
        {"bandwidth and blanker", {.bw = '1', .blanker = 'W'}, kDefaultDigits, "14.23000",
         {"BANDWIDTH: 6 KHZ INSTEAD OF 1.8 KHZ", "BLANKER: OFF INSTEAD OF WIDE"}},
        // No indication in the row: not compared.
        {"letters the log never writes", {.vfo = 'x', .gain = '-', .agc = '-', .bw = '-', .mode = 'X', .blanker = '-', .notch = '-'},
         "1?000", "14.23000", {}},
        // FM drops AGC, blanker, bandwidth, notch and synchro from the record.
        {"an FM channel", {.agc = 'F', .bw = '0', .mode = 'F', .blanker = 'W', .notch = 'O', .synchro = 'O'},
         "30248", "14.23000", {}},
        {"FM where USB was asked for", {}, "30248", "14.23000", {"MODE: FM INSTEAD OF USB"}},
        {"a digit out of every table", {}, "3?0<8", "14.23000",
         {"PREAMP/ATT: NONE INSTEAD OF OFF", "NOTCH: NONE INSTEAD OF OFF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(described(db_row(c.row), record(c.digits, c.freq)), c.diffs);
    }
}

// What went out but cannot be read back is named, so that such a channel
// is never counted as verified.
TEST(ChannelVerify, FieldsTheRecordCannotShowAreNamed) {
    struct Case {
        const char* what;
        LogLine row;
        const char* digits;
        std::vector<std::string_view> unseen;
    };
    const Case cases[] = {
        {"not FM: everything is shown", {}, kDefaultDigits, {}},
        {"FM with every letter", {.mode = 'F'}, "30248", {"BANDWIDTH", "AGC", "BLANKER", "NOTCH", "SYNCHRO"}},
        {"FM with the log's dashes", {.agc = '-', .bw = '-', .mode = 'F', .blanker = '-', .notch = '-', .synchro = '-'},
         "30248", {}},
        {"FM with one letter", {.agc = '-', .bw = '-', .mode = 'F', .blanker = '-', .notch = 'O', .synchro = '-'},
         "30248", {"NOTCH"}},
        {"FM found where USB was asked for", {}, "30248", {"BANDWIDTH", "AGC", "BLANKER", "NOTCH", "SYNCHRO"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(not_compared(db_row(c.row), record(c.digits, "14.23000")), c.unseen);
    }
    EXPECT_EQ(describe_not_compared({"AGC", "NOTCH"}), "NOT SHOWN IN FM, NOT VERIFIED: AGC, NOTCH");
}

}  // namespace
}  // namespace chanload
