// The pure protocol: command line -> receiver bytes and answer, from a
// given status record, with no sockets and no line.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "link/status_record.h"
#include "net/rigctl_protocol.h"

namespace {

// CW 1.8 kHz, AGC fast, blanker off, preamp, notch off, VFO A, channel 07, 15.00500 MHz.
const std::string kCw = " 07 28998  15.00500 mHz";
// Memory channel 12: LSB 0.5 kHz, AGC off, gain off, VFO B, 7.12345 MHz, a signal.
const std::string kMem = "*12 00400   7.12345#mHz";
// USB 2.3 kHz, AGC slow, blanker wide, attenuator, notch on, VFO A, 14.23000 MHz.
const std::string kUsb = " 03 ?60:8  14.23000 mHz";
// FM on VFO B (AGC, blanker, bandwidth and notch give no indication), 11.50000 MHz.
const std::string kFm = " 00 30240  11.50000 mHz";
// run() turns a case with this record into a null record pointer, so such a row also shows that
// the command can be planned and answered without a status record.
const std::string kNoRecord;

// The record is held by reference. A row that spells its record as a literal binds it to a
// temporary that lives only until the check_table() call ends, so pass such tables straight to the
// call and do not keep them in a variable.
struct Case {
    const char* line;
    const std::string& record;  // empty: none needed
    std::string bytes;          // what goes to the receiver
    std::string answer;
};

// Takes one line through the whole chain: parse, decode the record, plan the commands, format the
// answer. The outcome is only ever kDone or kRefused here; timeouts and a dead line are covered by
// NoRecordAndLineDown.
std::string run(const Case& c, std::string* bytes) {
    const net::Request r = net::parse_line(c.line);
    // Declared outside the if because p points at it until format_answer() has run.
    r8::StatusRecord rec;
    const r8::StatusRecord* p = nullptr;
    if (!c.record.empty()) {
        rec = r8::decode_status(c.record);
        p = &rec;
    }
    const net::Plan plan = net::plan_commands(r, p);
    bytes->clear();
    // The commands are joined, so a row checks their order but not where one command ends and the
    // next begins: "V VFOA" in memory mode must give "F\r" before "VA\r".
    for (const r8::Command& cmd : plan.commands) *bytes += cmd.text();
    // The plan's error both selects the outcome and is passed on as the code to answer. Rows that
    // expect a negative RPRT expect no bytes either: a refused command must leave the receiver
    // untouched.
    return net::format_answer(r, plan.error ? net::Outcome::kRefused : net::Outcome::kDone, p, plan.error);
}

// Uses EXPECT and not ASSERT, so one bad row does not hide the rows after it. The command line is
// the only label a row has in the failure text.
void check_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string bytes;
        const std::string answer = run(c, &bytes);
        EXPECT_EQ(bytes, c.bytes) << "line \"" << c.line << "\"";
        EXPECT_EQ(answer, c.answer) << "line \"" << c.line << "\"";
    }
}

// The argument is read as a real number, so 1.423e7 is accepted, while nan and the overflowing
// 1e400 are refused. 7100004.9 Hz is 710000.49 steps of 10 Hz, which both rounding and truncation
// take to 710000, sent as F07.10000. The limits are tested from both sides: 100000 and 29999990
// pass, 99990 and 30000000 do not. Exactly one argument must follow.
TEST(RigctlProtocol, FrequencyGetAndSet) {
    check_table({
        {"f", kCw, "", "15005000\n"},
        {"\\get_freq", kMem, "", "7123450\n"},
        {"f\r", kUsb, "", "14230000\n"},
        {"F 14230000", kNoRecord, "F14.23000 \r", "RPRT 0\n"},
        {"\\set_freq 7100000", kNoRecord, "F07.10000 \r", "RPRT 0\n"},
        {"F 7100004.9", kNoRecord, "F07.10000 \r", "RPRT 0\n"},  // to the receiver's 10 Hz
        {"F 1.423e7", kNoRecord, "F14.23000 \r", "RPRT 0\n"},
        {"F 100000", kNoRecord, "F00.10000 \r", "RPRT 0\n"},
        {"F 29999990", kNoRecord, "F29.99999 \r", "RPRT 0\n"},
        {"F 30000000", kNoRecord, "", "RPRT -1\n"},
        {"F 99990", kNoRecord, "", "RPRT -1\n"},
        {"F -14230000", kNoRecord, "", "RPRT -1\n"},
        {"F abc", kNoRecord, "", "RPRT -1\n"},
        {"F nan", kNoRecord, "", "RPRT -1\n"},
        {"F 1e400", kNoRecord, "", "RPRT -1\n"},
        {"F", kNoRecord, "", "RPRT -1\n"},
        {"F 14230000 14230000", kNoRecord, "", "RPRT -1\n"},
    });
}

// A set sends the mode first, then the nearest width the receiver has. 1900 is 100 from 1800 and
// 400 from 2300, so it gives W1; 5000 is 1000 from both 4000 and 6000 and gives W6. Widths beyond
// either end take the end one: 100 gives W0, 20000 gives W6. FM gets no W command whatever width
// is asked. Unlike a frequency, a passband must be a whole number, and -1 is the only negative one
// accepted.
TEST(RigctlProtocol, ModeAndPassband) {
    check_table({
        {"m", kCw, "", "CW\n1800\n"},
        {"m", kMem, "", "LSB\n500\n"},
        {"m", kUsb, "", "USB\n2300\n"},
        {"m", kFm, "", "FM\n0\n"},  // no bandwidth indication in FM
        {"m", "xxxxxxxxxxxxxxxxxxxxxxx", "", "RPRT -11\n"},
        {"M USB 2400", kNoRecord, "M1\rW2\r", "RPRT 0\n"},
        {"M LSB 1900", kNoRecord, "M2\rW1\r", "RPRT 0\n"},
        {"M AM 0", kNoRecord, "M6\rW6\r", "RPRT 0\n"},    // 0: the mode's normal passband
        {"M CW 0", kNoRecord, "M4\rW0\r", "RPRT 0\n"},
        {"M RTTY 0", kNoRecord, "M3\rW1\r", "RPRT 0\n"},
        {"M CW -1", kNoRecord, "M4\r", "RPRT 0\n"},       // -1: leave the passband
        {"M AM 5000", kNoRecord, "M6\rW6\r", "RPRT 0\n"}, // a tie goes to the wider
        {"M USB 100", kNoRecord, "M1\rW0\r", "RPRT 0\n"},
        {"M AM 20000", kNoRecord, "M6\rW6\r", "RPRT 0\n"},
        {"M FM 12000", kNoRecord, "M5\r", "RPRT 0\n"},
        {"M PKTUSB 2400", kNoRecord, "", "RPRT -1\n"},
        {"M usb 2400", kNoRecord, "", "RPRT -1\n"},
        {"M USB", kNoRecord, "", "RPRT -1\n"},
        {"M USB -2", kNoRecord, "", "RPRT -1\n"},
        {"M USB 2400.5", kNoRecord, "", "RPRT -1\n"},
        {"M ?", kNoRecord, "", "AM CW USB LSB RTTY FM \nRPRT 0\n"},
    });
}

// What V sends depends on the record: VFOA needs the extra "F\r" only when the record shows memory
// mode, and MEM takes its channel number from the record, so a record with "--" there gives -11
// and sends nothing. Channels go out as two digits, 5 as C05, and are answered without the leading
// zero, 07 as 7.
TEST(RigctlProtocol, VfoAndMemory) {
    check_table({
        {"v", kCw, "", "VFOA\n"},
        {"v", kFm, "", "VFOB\n"},
        {"v", kMem, "", "MEM\n"},
        {"V VFOB", kCw, "VB\r", "RPRT 0\n"},
        {"V VFOA", kMem, "F\rVA\r", "RPRT 0\n"},  // out of memory mode first
        {"V MEM", kCw, "C07\r", "RPRT 0\n"},      // memory mode on the channel shown
        {"V MEM", kMem, "", "RPRT 0\n"},
        {"V MEM", " -- 28998  15.00500 mHz", "", "RPRT -11\n"},
        {"V VFOC", kCw, "", "RPRT -1\n"},
        {"e", kCw, "", "7\n"},
        {"e", kMem, "", "12\n"},
        {"E 5", kNoRecord, "C05\r", "RPRT 0\n"},
        {"\\set_mem 99", kNoRecord, "C99\r", "RPRT 0\n"},
        {"E 100", kNoRecord, "", "RPRT -1\n"},
        {"E -1", kNoRecord, "", "RPRT -1\n"},
        {"E five", kNoRecord, "", "RPRT -1\n"},
    });
}

// ATT and PREAMP share one receiver setting: G-, G+ and G0 for neither. Setting either to 0 may
// therefore send G0 only when the record shows that one switched on; otherwise "L ATT 0" would
// also drop the preamp. AGC 1 and 2 both send AF, and a get reports fast as 2. A level that cannot
// be read or set gives -11, a bad value -1.
TEST(RigctlProtocol, LevelsAndFunctions) {
    check_table({
        {"l AGC", kCw, "", "2\n"},
        {"l AGC", kUsb, "", "3\n"},
        {"l AGC", kMem, "", "0\n"},
        {"l AGC", kFm, "", "RPRT -11\n"},
        {"l ATT", kUsb, "", "10\n"},
        {"l ATT", kCw, "", "0\n"},
        {"l PREAMP", kCw, "", "10\n"},
        {"l PREAMP", kMem, "", "0\n"},
        {"l STRENGTH", kMem, "", "0\n"},
        {"l STRENGTH", kCw, "", "-54\n"},
        {"l AF", kCw, "", "RPRT -11\n"},
        {"l", kCw, "", "RPRT -1\n"},
        {"L ATT 10", kNoRecord, "G-\r", "RPRT 0\n"},
        {"L PREAMP 10", kNoRecord, "G+\r", "RPRT 0\n"},
        {"L ATT 0", kUsb, "G0\r", "RPRT 0\n"},
        {"L ATT 0", kCw, "", "RPRT 0\n"},  // the preamp stays on
        {"L PREAMP 0", kCw, "G0\r", "RPRT 0\n"},
        {"L AGC 0", kNoRecord, "AO\r", "RPRT 0\n"},
        {"L AGC 1", kNoRecord, "AF\r", "RPRT 0\n"},
        {"L AGC 2", kNoRecord, "AF\r", "RPRT 0\n"},
        {"L AGC 3", kNoRecord, "AS\r", "RPRT 0\n"},
        {"L AGC 6", kNoRecord, "", "RPRT -1\n"},
        {"L ATT -3", kNoRecord, "", "RPRT -1\n"},
        {"L ATT x", kNoRecord, "", "RPRT -1\n"},
        {"L STRENGTH 0", kNoRecord, "", "RPRT -11\n"},
        {"l ?", kNoRecord, "", "PREAMP ATT AGC STRENGTH \n"},
        {"L ?", kNoRecord, "", "PREAMP ATT AGC \nRPRT 0\n"},
        {"u NB", kUsb, "", "1\n"},
        {"u NB", kCw, "", "0\n"},
        {"u NB", kFm, "", "RPRT -11\n"},
        {"u MN", kUsb, "", "1\n"},
        {"u MN", kCw, "", "0\n"},
        {"U NB 1", kNoRecord, "BN\r", "RPRT 0\n"},
        {"U NB 0", kNoRecord, "BF\r", "RPRT 0\n"},
        {"U MN 1", kNoRecord, "NO\r", "RPRT 0\n"},
        {"U MN 0", kNoRecord, "NF\r", "RPRT 0\n"},
        {"U NB on", kNoRecord, "", "RPRT -1\n"},
        {"u VOX", kNoRecord, "", "RPRT -11\n"},
        {"u ?", kNoRecord, "", "NB MN \n"},
        {"U ?", kNoRecord, "", "NB MN \nRPRT 0\n"},
    });
}

// Without a backslash the first character alone picks the command, so "xyz" is answered as x and
// "nosuch" as n. The bytes 0x87 and 0x88 are the short names of set_powerstat and get_powerstat. A
// blank line gets no answer at all, not even an RPRT, and q answers the same with or without the +
// prefix.
TEST(RigctlProtocol, PowerInfoAndOthers) {
    check_table({
        {"\\get_powerstat", kCw, "", "1\n"},
        {"\x88", kCw, "", "1\n"},
        {"\\set_powerstat 1", kNoRecord, "PO\r", "RPRT 0\n"},
        {"\\set_powerstat 0", kNoRecord, "PF\r", "RPRT 0\n"},
        {"\\set_powerstat 2", kNoRecord, "PF\r", "RPRT 0\n"},
        {"\x87 1", kNoRecord, "PO\r", "RPRT 0\n"},
        {"\\set_powerstat 3", kNoRecord, "", "RPRT -1\n"},
        {"\\chk_vfo", kNoRecord, "", "0\n"},
        {"\\get_lock_mode", kNoRecord, "", "0\nRPRT 0\n"},
        {"\\set_lock_mode 1", kNoRecord, "", "RPRT -4\n"},
        {"_", kNoRecord, "", "\n"},  // no source set: an empty line
        {"\\get_dcd", kMem, "", "1\n"},  // position 19: a signal
        {"\\get_dcd", kCw, "", "0\n"},
        {"+\\get_dcd", kMem, "", "get_dcd:\nDCD: 1\nRPRT 0\n"},
        {"T 1", kNoRecord, "", "RPRT -11\n"},
        {"t", kNoRecord, "", "RPRT -11\n"},
        {"s", kNoRecord, "", "RPRT -11\n"},
        {"\\set_split_freq 7000000", kNoRecord, "", "RPRT -11\n"},
        {"xyz", kNoRecord, "", "RPRT -11\n"},  // x: the split mode
        {"K 1", kNoRecord, "", "RPRT -4\n"},
        {"w RAW", kNoRecord, "", "RPRT -4\n"},   // no pass-through of raw bytes
        {"\\send_cmd FA;", kNoRecord, "", "RPRT -4\n"},
        {"\\foo", kNoRecord, "", "RPRT -4\n"},
        {"\\nosuchcmd", kNoRecord, "", "RPRT -4\n"},
        {"\\stream_caps", kNoRecord, "", "RPRT -4\n"},
        {"nosuch", kNoRecord, "", "RPRT -4\n"},  // n: the tuning step, not served
        {"\\", kNoRecord, "", "RPRT -4\n"},
        {"", kNoRecord, "", ""},
        {"  \t ", kNoRecord, "", ""},
        {"q", kNoRecord, "", "RPRT 0\n"},
        {"+q", kNoRecord, "", "RPRT 0\n"},
    });
}

// The prefix picks the separator: + keeps line ends, while ; | and , take their place between
// fields, though the answer still ends with a line end. The echo gives the long name and the
// arguments with runs of blanks cut to one space. A known command that fails is still echoed
// before its RPRT. chk_vfo stands apart, with neither a header nor an RPRT line.
TEST(RigctlProtocol, ExtendedForms) {
    check_table({
        {"+f", kCw, "", "get_freq:\nFrequency: 15005000\nRPRT 0\n"},
        {"+\\get_freq", kCw, "", "get_freq:\nFrequency: 15005000\nRPRT 0\n"},
        {";f", kCw, "", "get_freq:;Frequency: 15005000;RPRT 0\n"},
        {"|m", kUsb, "", "get_mode:|Mode: USB|Passband: 2300|RPRT 0\n"},
        {",m", kUsb, "", "get_mode:,Mode: USB,Passband: 2300,RPRT 0\n"},
        {"+F 7000000", kNoRecord, "F07.00000 \r", "set_freq: 7000000\nRPRT 0\n"},
        {"|M USB 2400", kNoRecord, "M1\rW2\r", "set_mode: USB 2400|RPRT 0\n"},
        {"+  M   USB\t2400", kNoRecord, "M1\rW2\r", "set_mode: USB 2400\nRPRT 0\n"},
        {"+l AGC", kCw, "", "get_level: AGC\n2\nRPRT 0\n"},
        {"+u NB", kUsb, "", "get_func: NB\n1\nRPRT 0\n"},
        {"+e", kMem, "", "get_mem:\nMemory#: 12\nRPRT 0\n"},
        {"+v", kMem, "", "get_vfo:\nVFO: MEM\nRPRT 0\n"},
        {"+\\get_powerstat", kCw, "", "get_powerstat:\nPower Status: 1\nRPRT 0\n"},
        {"+\\chk_vfo", kNoRecord, "", "ChkVFO: 0\n"},
        {"+\\get_lock_mode", kNoRecord, "", "get_lock_mode:\nLocked: 0\nRPRT 0\n"},
        {"+_", kNoRecord, "", "get_info:\nInfo: \nRPRT 0\n"},  // no source set
        {"+M ?", kNoRecord, "", "set_mode: ?\nAM CW USB LSB RTTY FM \nRPRT 0\n"},
        {"+T 1", kNoRecord, "", "set_ptt: 1\nRPRT -11\n"},
        {"+F abc", kNoRecord, "", "set_freq: abc\nRPRT -1\n"},
        // An unknown command is not echoed: its RPRT line alone.
        {"+\\foo bar", kNoRecord, "", "RPRT -4\n"},
        {"+\\stream_caps", kNoRecord, "", "RPRT -4\n"},   // what Hamlib's client asks at open
        {"+\\nosuchcmd", kNoRecord, "", "RPRT -4\n"},
        {";\\nosuchcmd", kNoRecord, "", "RPRT -4\n"},
        {"+K 1", kNoRecord, "", "RPRT -4\n"},
        {"+l AGC", kFm, "", "get_level: AGC\nRPRT -11\n"},
        {"+\x01\x02 \x7f", kNoRecord, "", "RPRT -4\n"},  // junk is not echoed back
    });
}

// A line holding a NUL is no command: 0 marks the long-only names in the table.
TEST(RigctlProtocol, NulLineIsUnknown) {
    // The lengths are given because a string built from a plain literal would stop at the first
    // NUL and become an empty line, which is answered with nothing instead of -4.
    for (const std::string& line : {std::string(1, '\0'), std::string("\0\r", 2), std::string("\0 1", 3)}) {
        const net::Request r = net::parse_line(line);
        EXPECT_FALSE(net::uses_line(r));
        EXPECT_EQ(net::format_answer(r, net::Outcome::kDone, nullptr), "RPRT -4\n");
    }
}

// The source's text as one printable line.
TEST(RigctlProtocol, InfoFromItsSource) {
    struct Row {
        std::string info, answer;
    };
    // Each line end inside the text becomes one space and nothing is trimmed, so the CR in
    // "two\nlines\r" leaves a trailing space. A line end let through would look to the client like
    // a further answer line. Text is cut at 200 characters.
    const Row rows[] = {
        {"", "\n"},
        {"R8 on 6000 kHz: R Habana Cuba", "R8 on 6000 kHz: R Habana Cuba\n"},
        {"two\nlines\r", "two lines \n"},
        {std::string(500, 'x'), std::string(200, 'x') + "\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(net::format_answer(net::parse_line("\\get_info"), net::Outcome::kDone, nullptr, 0, row.info),
                  row.answer);
    EXPECT_EQ(net::format_answer(net::parse_line("+_"), net::Outcome::kDone, nullptr, 0, "R8"),
              "get_info:\nInfo: R8\nRPRT 0\n");
}

// A record shows what a set asked for, or cannot tell.
TEST(RigctlProtocol, RecordShowsTheSet) {
    // shows is also true where the record has no indication to compare, as with AGC or the blanker
    // in FM.
    struct Row {
        const char* set;
        const std::string& record;
        bool shows;
    };
    // Some rows are false although part of the record matches. "E 7" fails on kCw, which shows
    // channel 07 but is not in memory mode, and "V VFOB" fails on kMem, which is on VFO B but in
    // memory mode. "M CW 500" has the right mode and the wrong width. "L ATT 0" holds on kCw
    // because the gain shown is the preamp's, so the attenuator is off.
    const Row rows[] = {
        {"F 15005000", kCw, true},      {"F 14230000", kCw, false},     {"M CW 1800", kCw, true},
        {"M CW 500", kCw, false},       {"M USB 0", kCw, false},        {"M FM 0", kFm, true},
        {"V VFOA", kCw, true},          {"V VFOB", kCw, false},         {"V VFOB", kMem, false},
        {"V MEM", kMem, true},          {"V MEM", kCw, false},          {"E 12", kMem, true},
        {"E 7", kCw, false},            {"L ATT 10", kUsb, true},       {"L ATT 10", kCw, false},
        {"L ATT 0", kCw, true},         {"L PREAMP 10", kCw, true},     {"L PREAMP 0", kCw, false},
        {"L AGC 2", kCw, true},         {"L AGC 1", kCw, true},         {"L AGC 3", kCw, false},
        {"L AGC 0", kFm, true},         {"U NB 1", kUsb, true},         {"U NB 0", kUsb, false},
        {"U MN 1", kUsb, true},         {"U MN 1", kCw, false},         {"U NB 1", kFm, true},
        {"\\set_powerstat 1", kCw, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(net::record_shows(net::parse_line(row.set), r8::decode_status(row.record)), row.shows) << row.set;
}

// What a get answers when the line gave no record, or is down.
TEST(RigctlProtocol, NoRecordAndLineDown) {
    struct Row {
        const char* line;
        net::Outcome outcome;
        std::string answer;
    };
    // A timeout means power off only to get_powerstat; with the line down the same command gives
    // -5, since nothing is then known of the receiver. A bad argument is reported as -1 even when
    // the line is down.
    const Row rows[] = {
        {"f", net::Outcome::kTimedOut, "RPRT -5\n"},
        {"+f", net::Outcome::kTimedOut, "get_freq:\nRPRT -5\n"},
        {"F 14230000", net::Outcome::kTimedOut, "RPRT -5\n"},
        {"\\get_powerstat", net::Outcome::kTimedOut, "0\n"},  // a receiver switched off is silent
        {"+\\get_powerstat", net::Outcome::kTimedOut, "get_powerstat:\nPower Status: 0\nRPRT 0\n"},
        {"\\get_powerstat", net::Outcome::kLineDown, "RPRT -5\n"},
        {"M USB 2400", net::Outcome::kLineDown, "RPRT -5\n"},
        {"\\chk_vfo", net::Outcome::kLineDown, "0\n"},  // needs no line
        {"F abc", net::Outcome::kLineDown, "RPRT -1\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(net::format_answer(net::parse_line(row.line), row.outcome, nullptr), row.answer) << row.line;
}

TEST(RigctlProtocol, WhatNeedsTheLine) {
    struct Row {
        const char* line;
        bool uses_line, needs_record;
    };
    // Sets that need a record are those whose bytes depend on the present state: V, and "L ATT 0",
    // which must know whether the attenuator is what is on. "L ATT 10" sends G- regardless.
    // Commands refused at parsing, and those answered from fixed text, must not use the line.
    const Row rows[] = {
        {"f", true, true},           {"F 14230000", true, false}, {"m", true, true},
        {"M USB 0", true, false},    {"V VFOA", true, true},      {"V MEM", true, true},
        {"L ATT 0", true, true},     {"L ATT 10", true, false},   {"L AGC 0", true, false},
        {"l STRENGTH", true, true},  {"E 5", true, false},        {"\\get_powerstat", true, true},
        {"\\dump_state", false, false}, {"\\chk_vfo", false, false}, {"M ?", false, false},
        {"F abc", false, false},     {"T 1", false, false},       {"xyz", false, false},      {"K", false, false},
        {"q", false, false},
    };
    for (const Row& row : rows) {
        const net::Request r = net::parse_line(row.line);
        EXPECT_EQ(net::uses_line(r), row.uses_line) << row.line;
        EXPECT_EQ(net::needs_record(r), row.needs_record) << row.line;
    }
    EXPECT_TRUE(net::closes(net::parse_line("q")));
    EXPECT_TRUE(net::closes(net::parse_line("\\quit")));
    EXPECT_FALSE(net::closes(net::parse_line("f")));
}

// getline drops the line ends but keeps trailing spaces, which the "10 " entries below rely on. A
// final line end adds no empty last element, so back() is the last real line.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The layout the network client reads at open, section by section.
TEST(RigctlProtocol, DumpStateLayout) {
    const std::vector<std::string> l = lines_of(net::dump_state_text());
    // The sections below end at index 19 and twelve fixed lines follow, so indexes up to 30 are
    // read. A longer filter or range table moves that end, and this bound has to move with it.
    ASSERT_GT(l.size(), 30u);
    EXPECT_EQ(l[0], "1");
    EXPECT_EQ(l[2], "0");
    std::size_t i = 3;
    // Collects lines up to the given terminator and steps over it. i is shared between calls, so
    // they must follow the order of the layout, and an empty section still needs its call to get
    // past its terminator.
    auto section = [&](const std::string& end) {
        std::vector<std::string> s;
        while (i < l.size() && l[i] != end) s.push_back(l[i++]);
        ++i;
        return s;
    };
    const auto rx = section("0 0 0 0 0 0 0");
    ASSERT_EQ(rx.size(), 1u);
    // 0x3f is six mode bits, as many as "M ?" lists. In Hamlib's VFO bits 0x10000003 is VFO A, VFO
    // B and memory, the three answers v can give.
    EXPECT_EQ(rx[0], "100000.000000 30000000.000000 0x3f -1 -1 0x10000003 0x7");
    EXPECT_TRUE(section("0 0 0 0 0 0 0").empty());  // no transmit ranges
    EXPECT_EQ(section("0 0"), std::vector<std::string>{"0x3f 10"});
    const auto filters = section("0 0");
    // Hamlib takes the first filter listed for a mode as its normal one, so the single-mode rows
    // must come before the 0x1f rows shared by those five modes. They agree with what "M AM 0", "M
    // CW 0" and "M RTTY 0" select: 6000, 500 and 1800. FM, the sixth mode, has no filter row.
    const std::vector<std::string> want_filters = {"0x1 6000",  "0x2 500",   "0x4 2300",  "0x8 2300",
                                                   "0x10 1800", "0x1f 6000", "0x1f 4000", "0x1f 2300",
                                                   "0x1f 1800", "0x1f 500"};
    EXPECT_EQ(filters, want_filters);
    const std::vector<std::string> rest(l.begin() + static_cast<long>(i), l.begin() + static_cast<long>(i) + 12);
    // The two "10 " lines are the preamp and attenuator steps. The masks after them must agree
    // with the "?" lists: 0x2002 is NB and MN, for get and set alike, and the level masks differ
    // only by 0x40000000, which is STRENGTH, a level that can be read but not set.
    const std::vector<std::string> want_rest = {"0", "0", "0", "0", "10 ", "10 ", "0x2002", "0x2002",
                                                "0x40020003", "0x20003", "0", "0"};
    EXPECT_EQ(rest, want_rest);
    // Only the key=value shape of the remaining lines is checked, so new keys may be added without
    // touching this test. The loop stops before the last line, which is the closing "done".
    for (std::size_t k = i + 12; k + 1 < l.size(); ++k) EXPECT_NE(l[k].find('='), std::string::npos) << l[k];
    EXPECT_EQ(l.back(), "done");
    // The dump goes in unchanged between the header and the RPRT line, with no labels put before
    // its values as other extended gets have.
    const std::string extended = net::format_answer(net::parse_line("+\\dump_state"), net::Outcome::kDone, nullptr);
    EXPECT_EQ(extended, "dump_state:\n" + net::dump_state_text() + "RPRT 0\n");
}

}  // namespace
