// The status-record decoder against records of known meaning.
#include <gtest/gtest.h>

#include <string>

#include "link/status_record.h"

using namespace r8;

namespace {

// A record with the given status digits at positions 4-8.
std::string record(std::string_view digits, char marker = '*') {
    // The marker is wrapped in a one-character string because a char plus a literal would be
    // pointer arithmetic, and because a NUL marker must stay in the text as position 0. With the
    // default marker the result has 23 positions: channel at 1-2, digits at 4-8, frequency at
    // 11-18 and unit at 20-22.
    std::string r = std::string(1, marker) + "12 " + std::string(digits) + "  15.00500 mHz";
    return r;
}

// The rows of kCases fill this by position, so the order of the fields is part of the table. A
// field moved here has to move in each row too.
struct Expected {
    Mode mode;
    Bandwidth bandwidth;
    Agc agc;
    Blanker blanker;
    Gain gain;
    Notch notch;
    Antenna antenna;
    Vfo vfo;
    Synchro synchro;
};

// The digits are a C string, so a row cannot hold a NUL among them; such lines are built with
// std::string further down.
struct Case {
    const char* what;
    const char* digits;
    Expected e;
};

// Each row can be worked out by hand from the digit values. In "28998", 2 is AGC 2 (fast) with
// blanker 0 (off), and 8 is gain 2 (preamp) with the notch bit clear. The first 9 is group 1 at
// antenna value 2, the second is bandwidth 1 (1.8 kHz) with the sub-bit set, which turns group 1
// from RTTY into CW. The last 8 is VFO A with synchro off. Characters after "9" go on counting:
// ":" is 10 and "?" is 15.
const Case kCases[] = {
    {"the first worked record: AGC fast, preamp, CW, antenna 2, 1.8 kHz, VFO A",
     "28998",
     {Mode::kCw, Bandwidth::k1_8, Agc::kFast, Blanker::kOff, Gain::kPreamp, Notch::kOff, Antenna::k2, Vfo::kA,
      Synchro::kOff}},
    {"group 0 at the third antenna position, 0.5 kHz: LSB", "00400",
     {Mode::kLsb, Bandwidth::k0_5, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOff, Antenna::kThird, Vfo::kB,
      Synchro::kOff}},
    {"AGC/blanker value 1 gives neither", "10000",
     {Mode::kLsb, Bandwidth::k0_5, Agc::kNone, Blanker::kNone, Gain::kOff, Notch::kOff, Antenna::k1, Vfo::kB,
      Synchro::kOff}},
    {"gain/notch value 2: preamp off, notch on", "02000",
     {Mode::kLsb, Bandwidth::k0_5, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOn, Antenna::k1, Vfo::kB,
      Synchro::kOff}},
    {"FM drops AGC, blanker, bandwidth, notch and synchro", "7?24<",
     {Mode::kFm, Bandwidth::kNone, Agc::kNone, Blanker::kNone, Gain::kNone, Notch::kNone, Antenna::k1, Vfo::kA,
      Synchro::kNone}},
    {"FM keeps preamp, antenna and VFO", "3::0<",
     {Mode::kFm, Bandwidth::kNone, Agc::kNone, Blanker::kNone, Gain::kPreamp, Notch::kNone, Antenna::k2, Vfo::kA,
      Synchro::kNone}},
    {"VFO/synchro value 1 gives neither", "00001",
     {Mode::kLsb, Bandwidth::k0_5, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOff, Antenna::k1, Vfo::kNone,
      Synchro::kNone}},
    {"top values: AGC slow + wide, 6 kHz with sub-bit, AM, VFO A synchro on", "?;:<>",
     {Mode::kAm, Bandwidth::k6, Agc::kSlow, Blanker::kWide, Gain::kPreamp, Notch::kOn, Antenna::k2, Vfo::kA,
      Synchro::kOn}},
    {"characters outside 0-? give no indication", "/@/@/",
     {Mode::kNone, Bandwidth::kNone, Agc::kNone, Blanker::kNone, Gain::kNone, Notch::kNone, Antenna::kNone,
      Vfo::kNone, Synchro::kNone}},
    {"a mode group without indication leaves the bandwidth", "00310",
     {Mode::kNone, Bandwidth::k1_8, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOff, Antenna::kNone, Vfo::kB,
      Synchro::kOff}},
    {"a bandwidth without indication leaves no mode but keeps the antenna", "00850",
     {Mode::kNone, Bandwidth::kNone, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOff, Antenna::k2, Vfo::kB,
      Synchro::kOff}},
    {"RTTY from group 1 with sub-bit 0", "00130",
     {Mode::kRtty, Bandwidth::k4, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOff, Antenna::k1, Vfo::kB,
      Synchro::kOff}},
    {"LSB at antenna 2, 6 kHz", "00840",
     {Mode::kLsb, Bandwidth::k6, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOff, Antenna::k2, Vfo::kB,
      Synchro::kOff}},
    {"USB at 2.3 kHz", "000:0",
     {Mode::kUsb, Bandwidth::k2_3, Agc::kOff, Blanker::kOff, Gain::kOff, Notch::kOff, Antenna::k1, Vfo::kB,
      Synchro::kOff}},
};

// Nine settings are compared for each row, not just the one the row is about, so a digit that
// leaks into a neighbouring setting shows up as well.
TEST(StatusDecoder, RecordsGiveTheirSettings) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The text built by record() lives until the end of this statement, so what r holds must
        // not point into it.
        StatusRecord r = decode_status(record(c.digits));
        EXPECT_EQ(r.mode, c.e.mode);
        EXPECT_EQ(r.bandwidth, c.e.bandwidth);
        EXPECT_EQ(r.agc, c.e.agc);
        EXPECT_EQ(r.blanker, c.e.blanker);
        EXPECT_EQ(r.gain, c.e.gain);
        EXPECT_EQ(r.notch, c.e.notch);
        EXPECT_EQ(r.antenna, c.e.antenna);
        EXPECT_EQ(r.vfo, c.e.vfo);
        EXPECT_EQ(r.synchro, c.e.synchro);
    }
}

// The letters are unique within one setting but not across settings: "F" stands for AGC fast here
// and also for notch off and synchro off, while blanker off is "O".
TEST(StatusDecoder, FirstWorkedRecordFieldsAndLogLetters) {
    StatusRecord r = decode_status("*12 28998  15.00500 mHz\r\n");
    EXPECT_EQ(r.channel_show, ChannelShow::kMemory);
    EXPECT_EQ(std::string(r.channel.data(), 2), "12");
    // The frequency field is ten characters, positions 10-19, so it takes in the blank on either
    // side of the number.
    EXPECT_EQ(std::string(r.frequency.data(), 10), " 15.00500 ");
    // The panel's form is also ten characters: the leading blank goes and a second point appears
    // after the third decimal, so " 15.00500 " becomes "15.005.00 ".
    auto f = panel_frequency(r);
    EXPECT_EQ(std::string(f.data(), 10), "15.005.00 ");
    EXPECT_EQ(log_letter(r.agc), 'F');
    EXPECT_EQ(log_letter(r.blanker), 'O');
    EXPECT_EQ(log_letter(r.gain), 'P');
    EXPECT_EQ(log_letter(r.notch), 'F');  // read from bit 1 of 8
    EXPECT_EQ(log_letter(r.mode), 'C');
    EXPECT_EQ(log_letter(r.antenna), '2');
    EXPECT_EQ(log_letter(r.vfo), 'A');
    EXPECT_EQ(log_letter(r.synchro), 'F');
    auto bw = log_bandwidth(r.bandwidth);
    EXPECT_EQ(std::string(bw.data(), 2), "18");
    // digit_at takes a position in the record, whereas digit_char is indexed from the first status
    // digit. Position 5 and index 1 are therefore the same character, the first 8 of "28998".
    EXPECT_EQ(r.digit_at(5), 8);
    EXPECT_EQ(r.digit_char[1], '8');
}

TEST(StatusDecoder, NoIndicationLogsDashes) {
    StatusRecord r = decode_status(record("/@/@/"));
    for (char c : {log_letter(r.mode), log_letter(r.agc), log_letter(r.gain), log_letter(r.blanker),
                   log_letter(r.vfo), log_letter(r.antenna), log_letter(r.notch), log_letter(r.synchro)})
        EXPECT_EQ(c, '-');
    // The bandwidth takes two characters in the log, so no indication is two dashes here and not
    // one.
    auto bw = log_bandwidth(r.bandwidth);
    EXPECT_EQ(std::string(bw.data(), 2), "--");
    EXPECT_EQ(r.digit_at(4), -1);
    EXPECT_EQ(r.digit[0], '/' - '0');  // the raw value stays for the log
}

TEST(StatusDecoder, ChannelMarker) {
    EXPECT_EQ(decode_status(record("00000", '*')).channel_show, ChannelShow::kMemory);
    EXPECT_EQ(decode_status(record("00000", ' ')).channel_show, ChannelShow::kVfo);
    EXPECT_EQ(decode_status(record("00000", 'X')).channel_show, ChannelShow::kNotShown);
    EXPECT_EQ(decode_status(record("00000", '\0')).channel_show, ChannelShow::kNotShown);
}

TEST(StatusDecoder, ShortTextGivesNoIndication) {
    // The text stops after position 4, so the AGC digit is still decoded (2 is fast), while
    // settings from later positions fall back to no indication and the frequency to ten blanks.
    StatusRecord r = decode_status("*12 2");
    EXPECT_EQ(r.agc, Agc::kFast);
    EXPECT_EQ(r.gain, Gain::kNone);
    EXPECT_EQ(r.mode, Mode::kNone);
    EXPECT_EQ(r.vfo, Vfo::kNone);
    EXPECT_EQ(std::string(r.frequency.data(), 10), std::string(10, ' '));
    StatusRecord e = decode_status("");
    EXPECT_EQ(e.channel_show, ChannelShow::kNotShown);
    // A line end cuts the text: nothing after it is read.
    StatusRecord cut = decode_status("*12 28\r998  15.00500 mHz");
    // The 8 at position 5 stands before the CR and gives preamp; the mode needs positions 6 and 7,
    // which lie behind it.
    EXPECT_EQ(cut.gain, Gain::kPreamp);
    EXPECT_EQ(cut.mode, Mode::kNone);
}

// Every value of each digit against the bit layout the receiver uses.
TEST(StatusDecoder, DigitsFollowTheirBitLayout) {
    for (int v = 0; v < 16; ++v) {
        SCOPED_TRACE(v);
        // The sixteen values map to consecutive characters from "0" to "?", so 10 becomes ":" and
        // 15 becomes "?".
        char d = static_cast<char>('0' + v);
        // Position 5: bits 2-3 gain (0 off, 1 attn, 2 preamp), bit 1 notch.
        StatusRecord r5 = decode_status(record(std::string("0") + d + "000"));
        // A gain value of 3 makes the whole digit void: 14 has the notch bit set, yet notch gives
        // no indication either. The cast below needs Gain to number off, attn and preamp from 1 in
        // that order; 8 gives (8 >> 2) + 1 = 3, preamp.
        if (v < 12) {
            EXPECT_EQ(r5.gain, static_cast<Gain>((v >> 2) + 1));
            EXPECT_EQ(r5.notch, (v & 2) ? Notch::kOn : Notch::kOff);
        } else {
            EXPECT_EQ(r5.gain, Gain::kNone);
            EXPECT_EQ(r5.notch, Notch::kNone);
        }
        // Position 6 with bandwidth 1.8 sub 0: group in bits 0-1, antenna in 2-3.
        StatusRecord r6 = decode_status(record(std::string("00") + d + "10"));
        int group = v & 3, ant = v >> 2;
        // One bad half spoils both settings. With v = 3 the antenna bits are a valid 0, but group
        // 3 has no mode, so the antenna is not shown either.
        if (group < 3 && ant < 3) {
            // The antenna table is in the order of the bit values, which is not the order of the
            // antenna numbers: value 1 is the third position and value 2 is antenna 2. The modes
            // are those for a clear sub-bit.
            const Antenna ants[] = {Antenna::k1, Antenna::kThird, Antenna::k2};
            const Mode modes[] = {Mode::kLsb, Mode::kRtty, Mode::kFm};
            EXPECT_EQ(r6.antenna, ants[ant]);
            EXPECT_EQ(r6.mode, modes[group]);
        } else {
            EXPECT_EQ(r6.antenna, Antenna::kNone);
            EXPECT_EQ(r6.mode, Mode::kNone);
        }
        // Position 7 with group 1: bits 0-2 bandwidth, bit 3 sub-bit.
        StatusRecord r7 = decode_status(record(std::string("001") + d + "0"));
        int bw = v & 7;
        // Bandwidth values 5 to 7 mean nothing and take the mode with them: v = 13 has bandwidth 5
        // and the sub-bit set, but does not give CW.
        if (bw <= 4) {
            const Bandwidth bws[] = {Bandwidth::k0_5, Bandwidth::k1_8, Bandwidth::k2_3, Bandwidth::k4,
                                     Bandwidth::k6};
            EXPECT_EQ(r7.bandwidth, bws[bw]);
            EXPECT_EQ(r7.mode, (v & 8) ? Mode::kCw : Mode::kRtty);
        } else {
            EXPECT_EQ(r7.bandwidth, Bandwidth::kNone);
            EXPECT_EQ(r7.mode, Mode::kNone);
        }
        // Position 8: even values only; bit 3 VFO A, bit 2 synchro on.
        StatusRecord r8r = decode_status(record(std::string("0000") + d));
        // Bit 1 has no effect on either setting: 8 and 10 both give VFO A with synchro off. An odd
        // value voids both.
        if (v % 2 == 0) {
            EXPECT_EQ(r8r.vfo, (v & 8) ? Vfo::kA : Vfo::kB);
            EXPECT_EQ(r8r.synchro, (v & 4) ? Synchro::kOn : Synchro::kOff);
        } else {
            EXPECT_EQ(r8r.vfo, Vfo::kNone);
            EXPECT_EQ(r8r.synchro, Synchro::kNone);
        }
    }
}

TEST(StatusDecoder, AgcBlankerOnlyNineValues) {
    // These are the combinations of AGC 0, 2 or 3 with blanker 0, 1 or 3. AGC 1 rules out 1, 5, 9
    // and 13, and blanker 2 rules out 8, 10 and 11, even where the other half would be valid.
    const int valid[] = {0, 2, 3, 4, 6, 7, 12, 14, 15};
    for (int v = 0; v < 16; ++v) {
        SCOPED_TRACE(v);
        StatusRecord r = decode_status(record(std::string(1, static_cast<char>('0' + v)) + "0000"));
        bool ok = std::find(std::begin(valid), std::end(valid), v) != std::end(valid);
        if (!ok) {
            EXPECT_EQ(r.agc, Agc::kNone);
            EXPECT_EQ(r.blanker, Blanker::kNone);
            continue;
        }
        // The kNone entries hold the places of the values ruled out above, so that the bits can
        // index directly. For 14, 14 & 3 = 2 is fast and 14 >> 2 = 3 is wide.
        const Agc agcs[] = {Agc::kOff, Agc::kNone, Agc::kFast, Agc::kSlow};
        const Blanker bls[] = {Blanker::kOff, Blanker::kNarrow, Blanker::kNone, Blanker::kWide};
        EXPECT_EQ(r.agc, agcs[v & 3]);
        EXPECT_EQ(r.blanker, bls[v >> 2]);
    }
}

}  // namespace

namespace {

// The line is a std::string, unlike the digits in Case, so that rows with a NUL inside keep their
// full length.
struct FormCase {
    const char* what;
    std::string line;
    bool record;
};

// A good record with one position changed.
std::string with(int pos, char c, std::string base = "*12 28998  15.00500 mHz") {
    // The index is not checked, so pos must be below the length of base; the default has 23
    // positions, 0 to 22. base is a copy, so the caller's string is left as it was.
    base[static_cast<std::size_t>(pos)] = c;
    return base;
}

// The accepted lengths are 20 to 23 positions without the line end, so a unit that is missing or
// cut short still passes as long as what is there matches.
const FormCase kFormCases[] = {
    {"the receiver's record", "*12 28998  15.00500 mHz", true},
    {"with its line end", "*12 28998  15.00500 mHz\r\n", true},
    {"a VFO record with a signal", " 07 00400   7.12345#mHz", true},
    {"a signal marked with an asterisk", " 00 00000  29.99999*mHz", true},
    {"every status digit up to \"?\"", " 99 ?;:<>  01.00000 mHz", true},
    {"20 positions, no unit", "*99 00000  01.00000#", true},
    {"21 positions, the unit begun", "*99 00000  01.00000 m\r\n", true},
    {"the unit in capitals", "*12 28998  15.00500 MHZ", true},
    {"19 positions", "*99 00000  01.00000", false},
    {"24 positions", "*12 28998  15.00500 mHzX", false},
    {"a marker neither \"*\" nor blank", with(0, 'X'), false},
    {"a NUL marker", with(0, '\0'), false},
    {"a channel letter", with(1, 'A'), false},
    {"a blank channel digit", with(2, ' '), false},
    {"a status digit below \"0\"", with(4, '/'), false},
    {"a status digit above \"?\"", with(8, '@'), false},
    {"a blank status digit", with(6, ' '), false},
    {"a control character in front of the frequency", with(10, '\x1b'), false},
    {"no tens of megahertz", with(11, '-'), false},
    {"a blank units digit", with(12, ' '), false},
    {"no point", with(13, ','), false},
    {"Ctrl-Z among the decimals", with(15, '\x1a'), false},
    {"a blank last decimal", with(18, ' '), false},
    {"a control character after the frequency", with(19, '\x7f'), false},
    {"another unit", with(20, 'k'), false},
    {"a unit cut by noise", with(22, '\xfa'), false},
    {"a line end inside", with(16, '\r'), false},
    {"a NUL inside", with(7, '\0'), false},
    {"the record shifted by a CR in front", "\r*12 28998  15.00500 mHz", false},
    {"the record shifted by one position", "12 28998  15.00500 mHz\r\n", false},
    {"a frequency answer", " 15.00000 mHz\r\n", false},
    {"empty", "", false},
};

TEST(StatusRecordForm, OnlyLinesOfTheRecordsFormAreRecords) {
    for (const FormCase& c : kFormCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(has_record_form(c.line), c.record);
    }
}

// The status digits and frequency digits, one character at a time.
TEST(StatusRecordForm, EveryCharacterAtADigitPosition) {
    for (int ch = 0; ch < 256; ++ch) {
        // Where char is signed, values from 128 up turn negative. The range comparisons below are
        // false for them either way, which isdigit would not guarantee for a negative argument.
        const char c = static_cast<char>(ch);
        SCOPED_TRACE(ch);
        const bool digit = c >= '0' && c <= '9';
        // The form is wider than what decodes: "?" at position 5 is accepted as part of a record
        // although its gain value of 3 gives no indication.
        EXPECT_EQ(has_record_form(with(5, c)), c >= '0' && c <= '?');
        EXPECT_EQ(has_record_form(with(14, c)), digit);
        // The tens of megahertz may be blank, as in "  7.12345"; the other frequency digits may
        // not.
        EXPECT_EQ(has_record_form(with(11, c)), digit || c == ' ');
        EXPECT_EQ(has_record_form(with(1, c)), digit);
        EXPECT_EQ(has_record_form(with(0, c)), c == '*' || c == ' ');
    }
}

}  // namespace
