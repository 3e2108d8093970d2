// The program shell end to end: start-up panel, the configuration file,
// port switching, suspend and resume, keys without a handler, arguments.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "pump/pump.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "serial/cport.h"

using namespace winlib;
using namespace rxpanel;

namespace paneltest {
namespace {

// In a PC text attribute the low four bits are the foreground and the next three the background:
// 0x17 is colour 7 on colour 1.
constexpr std::uint8_t kTextAttr = 0x17;    // white on blue
constexpr std::uint8_t kBrightAttr = 0x1F;  // bright white on blue
// Fills columns 1 to 77, between the frame's sides at columns 0 and 78. 0xC4 is the single
// horizontal line of code page 437.
const std::string kRules77(77, '\xC4');

// One run of text within one row. The screen holds a byte per cell, so text.size() is also the
// width in columns.
struct ExpectedText {
    int col, row;  // screen position
    std::string text;
    std::uint8_t attr;
};

// The panel before any indicator is set. The blank between each pair of parentheses is an
// indicator's cell: "PoweR: ( )On" starts at column 25, so its indicator is at column 33, where
// later tests look for the mark.
const ExpectedText kPanel[] = {
    {25, 7, "PoweR: ( )On", kTextAttr},
    {25, 8, "       ( )Off", kTextAttr},
    {44, 5, " Frequency:   .   .   MHz.", kTextAttr},
    {44, 6, " Memory Channel: ", kTextAttr},
    {45, 7, "MODE: ( )AM      ( )FM", kTextAttr},
    {51, 8, "( )CW      ( )RTTY", kTextAttr},
    {51, 9, "( )LSB     ( )USB", kTextAttr},
    {3, 12, "MEMO: ", kTextAttr},
    {1, 13, kRules77, kBrightAttr},
    {3, 14, "BANDWIDTHS:  ( )6      ( )4      ( )2.3      ( )1.8      ( )0.5   Khz.", kTextAttr},
    {1, 15, kRules77, kBrightAttr},
    {9, 16, "AGC:  ( )off      PREAMP:  ( )off      NOISE BLANKER:  ( )off", kTextAttr},
    {15, 17, "( )slow              ( )attn                     ( )narrow", kTextAttr},
    {15, 18, "( )fast              ( )preamp                   ( )wide", kTextAttr},
    {3, 20, "VFO:  ( )a      ANT:  ( )1      STEP-(toggle)      NOTCH STATUS:  ( )off", kTextAttr},
    {9, 21, "( )b            ( )2                                        ( )on", kTextAttr},
    {3, 22, std::string(32, ' ') + "SYNCRO: ( )On", kTextAttr},
    {43, 23, "( )Off", kTextAttr},
};

struct HotLetter {
    int col, row;
    char letter;
};
// Each letter lies inside one of the texts of kPanel and must move with it. "BANDWIDTHS:" starts
// at column 3, for instance, which puts its W at column 7.
const HotLetter kHot[] = {{29, 7, 'R'},  {45, 5, 'F'},  {45, 7, 'M'},  {7, 14, 'W'},
                          {10, 16, 'G'}, {27, 16, 'P'}, {54, 16, 'B'}, {3, 20, 'V'},
                          {19, 20, 'A'}, {35, 20, 'S'}, {36, 22, 'Y'}, {54, 20, 'N'}};

// Lets the attribute check over kPanel step over the hot letters, which have a colour of their
// own.
bool is_hot(int col, int row) {
    for (const HotLetter& h : kHot)
        if (h.col == col && h.row == row) return true;
    return false;
}

// The steps given to drive() are only queued here; they play in order once run() has started the
// panel. Whatever their lambdas capture by reference must therefore outlive run().
TEST_F(PanelTest, StartupPanelTextsHotKeysTitleDateAndPort) {
    drive().then([&] {
        for (const ExpectedText& t : kPanel) {
            SCOPED_TRACE(t.text);
            EXPECT_EQ(text(t.col, t.row, static_cast<int>(t.text.size())), t.text);
            for (int i = 0; i < static_cast<int>(t.text.size()); ++i) {
                if (!is_hot(t.col + i, t.row)) {
                    EXPECT_EQ(attr(t.col + i, t.row), t.attr) << "column " << t.col + i;
                }
            }
        }
        // The cells skipped above are checked here, for both the letter and its highlight.
        for (const HotLetter& h : kHot) {
            EXPECT_EQ(ch(h.col, h.row), static_cast<std::uint8_t>(h.letter)) << h.letter;
            EXPECT_EQ(attr(h.col, h.row), kMarkAttr) << h.letter;
        }
        EXPECT_EQ(text(3, 24, 4), "COM1");
        for (int c = 3; c < 7; ++c) EXPECT_EQ(attr(c, 24), kBrightAttr);
        EXPECT_EQ(cursor_at(), std::make_pair(7, 24)) << "after the port name";
        // The title centred in the 79-column title window.
        EXPECT_EQ(text(28, 1, 23), "--------KORVANE--------");
        // The title is 23 characters wide, so its first column is (79 - 23) / 2 = 28.
        EXPECT_EQ(attr(28, 1), kMarkAttr);
        dosdate_t d;
        get_date(&d);
        // Month and day carry no leading zero, so the date's width changes through the year. It is
        // compared from its left end at column 68, over its own length.
        std::string date = std::to_string(d.month) + "-" + std::to_string(d.day) + "-" + std::to_string(d.year);
        EXPECT_EQ(text(68, 1, static_cast<int>(date.size())), date);
        EXPECT_EQ(attr(68, 1), kMarkAttr);
        // Borders: double line on the title window, single on the panel.
        EXPECT_EQ(ch(0, 0), 0xC9);
        // Opposite corners fix the size of both windows: the title window spans rows 0 to 2, the
        // panel rows 3 to 24, both columns 0 to 78.
        EXPECT_EQ(ch(78, 2), 0xBC);
        EXPECT_EQ(ch(0, 3), 0xDA);
        EXPECT_EQ(ch(78, 24), 0xD9);
        EXPECT_EQ(attr(0, 3), kBrightAttr);
        // No status request at start: the indicators stay empty.
        for (const NamedSlot& s : all_slots(true)) EXPECT_EQ(ch(s.slot.col, s.slot.row), ' ') << s.group;
        EXPECT_EQ(sim().received(), "");
        EXPECT_FALSE(cursor_visible());
        // The clock in the title window (the virtual day starts at noon).
        const std::string clock = text(1, 1, 8);
        // Just the hour and a separator are compared, since minutes and seconds depend on how long
        // the panel has been running.
        EXPECT_EQ(clock.substr(0, 3), "12:") << clock;
        EXPECT_EQ(clock[5], ':') << clock;
        EXPECT_EQ(attr(1, 1), kMarkAttr);
        // The frame around the frequency group, drawn straight onto the screen.
        EXPECT_EQ(ch(42, 4), 0xDA);
        EXPECT_EQ(ch(71, 4), 0xBF);
        EXPECT_EQ(ch(42, 10), 0xC0);
        EXPECT_EQ(ch(71, 10), 0xD9);
        EXPECT_EQ(attr(42, 4), kBrightAttr);
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
    // The file is one byte, the port's number counted from 0 for COM1. The string needs the count
    // constructor, as a literal "\0" would convert to an empty string.
    EXPECT_EQ(read_config(), std::string(1, '\0'));
    EXPECT_TRUE(cursor_visible());
    // Shutdown let go of the port and the timer hook.
    EXPECT_FALSE(ComIsOpen());
    for (tick_handler h : a_isrs) EXPECT_EQ(h, nullptr);
}

// The first screen is whole at once: the clock does not wait for a tick.
TEST_F(PanelTest, TheClockIsOnTheFirstScreen) {
    // Called before t0 is taken, so that the time it needs is not counted as the panel's start-up.
    sim();
    const std::int64_t t0 = pump::now_ms();
    // start_panel and shutdown_panel are called directly instead of through run(), so the screen
    // is read before any key loop has had a turn.
    ASSERT_TRUE(start_panel(panel()));
    // The PC timer ticks about 18.2 times a second, some 55 ms apart. A start that takes less
    // cannot have waited for a whole tick.
    EXPECT_LT(pump::now_ms() - t0, 55) << "start-up itself took a tick";
    EXPECT_EQ(text(1, 1, 8), "11:59:59");  // the tick count of noon, as the clock shows it
    // Pushed before the shutdown, because the closing screen waits for a key and no driver is at
    // work here to type one.
    EXPECT_TRUE(kbd::push_key(kbd::kSpace));           // for the closing screen
    shutdown_panel(panel());
}

TEST_F(PanelTest, F1LeavesThePowerIndicatorOnAndPolls) {
    // R opens the power menu and f picks Off, which moves the mark from row 7 to row 8 of column
    // 33.
    drive().keys("Rf");  // the panel shows the receiver off
    drive().then([&] {
        // 0x04 is the diamond of code page 437, the panel's mark for a chosen setting. Reading the
        // received bytes in the same step drops the power command, so the later check sees just
        // what F1 and Esc cause.
        EXPECT_EQ(ch(33, 8), 0x04);
        take_received();
    });
    drive().key(kbd::kF1);
    drive().key(kbd::kEsc);  // closes the help page
    // The mark is back at On although nothing switched the receiver on, and a single poll, "RA"
    // CR, has gone out.
    drive().then([&] {
        EXPECT_EQ(ch(33, 7), 0x04);
        EXPECT_EQ(attr(33, 7), kMarkAttr);
        EXPECT_EQ(ch(33, 8), ' ');
        EXPECT_EQ(text(3, 24, 4), "COM1");
        EXPECT_EQ(take_received(), "RA\r");
        // A receiver that is off does not answer: the panel text shows again.
        EXPECT_EQ(text(56, 5, 10), "  .   .   ");
    });
    drive().quit();
    run();
}

// A start with a given configuration file. The flag present tells a missing file from one that
// exists with no bytes in it.
struct ConfigCase {
    const char* what;
    bool present;
    std::string bytes;
    const char* shown;
    int port;  // 0-3: where the program's bytes go
};

class ConfigFileTest : public PanelTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(ConfigFileTest, PortFromTheFile) {
    const ConfigCase& c = GetParam();
    // Written ahead of run(), since the panel takes its port from the file as it starts.
    if (c.present) write_config(c.bytes);
    sim();
    drive().then([&] { EXPECT_EQ(text(3, 24, 4), c.shown); });
    drive().key(kbd::plain('S'));  // "ST" CR on the port in use
    drive().then([&] {
        std::string on_sim = take_received();
        if (c.port == 0) {
            EXPECT_EQ(on_sim, "ST\r");
        } else {
            EXPECT_EQ(on_sim, "");
            // The spare terminals stand for COM2 to COM4, so port 2, COM3, is spares_[1]. The
            // check on the simulator just before shows that COM1 got nothing.
            EXPECT_EQ(spares_[c.port - 1]->drain(), "ST\r");
        }
    });
    drive().quit();
    run();
    // The port in use is written back at exit. The file holding 9, out of range, thus ends as 0,
    // and the missing one has been created.
    EXPECT_EQ(read_config(), std::string(1, static_cast<char>(c.port)));
}

INSTANTIATE_TEST_SUITE_P(Shell, ConfigFileTest,
                         ::testing::Values(ConfigCase{"missing", false, "", "COM1", 0},
                                           ConfigCase{"empty", true, "", "COM1", 0},
                                           ConfigCase{"holding 2", true, "\x02", "COM3", 2},
                                           ConfigCase{"holding 3", true, "\x03", "COM4", 3},
                                           ConfigCase{"holding 9", true, "\x09", "COM1", 0}),
                         [](const auto& p) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and each must be unique: "holding 2" becomes "holding_2".
                             std::string n = p.param.what;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n;
                         });

TEST_F(PanelTest, AltCFourTimesCyclesPortsWithFlowControlOffOnReturnToCom1) {
    sim();
    // COM1 starts with RTS/CTS flow control on. The last step finds it off after the full circle,
    // so the first opening and the return to COM1 differ.
    drive().then([&] { EXPECT_TRUE(crtscts(com1_probe_)); });
    const char* names[] = {"COM2", "COM3", "COM4"};
    for (int i = 0; i < 3; ++i) {
        drive().key(kbd::alt('C'));
        drive().key(kbd::plain('s'));
        // i is captured by value because the step runs after the loop has ended; names and spares_
        // outlive run() and can be taken by reference.
        drive().then([&, i] {
            EXPECT_EQ(text(3, 24, 4), names[i]);
            EXPECT_TRUE(crtscts(spares_[i]->slave)) << names[i];
            EXPECT_EQ(spares_[i]->drain(), "ST\r") << names[i];
            EXPECT_EQ(take_received(), "");
        });
    }
    // The fourth ALT-C wraps from COM4 round to COM1.
    drive().key(kbd::alt('C'));
    drive().key(kbd::plain('s'));
    drive().then([&] {
        EXPECT_EQ(text(3, 24, 4), "COM1");
        EXPECT_FALSE(crtscts(com1_probe_));
        EXPECT_EQ(take_received(), "ST\r");
    });
    drive().quit();
    run();
    EXPECT_EQ(read_config(), std::string(1, '\0'));
}

TEST_F(PanelTest, AltCThenAltXRestartsOnTheNewPort) {
    sim();
    drive().key(kbd::alt('C'));
    drive().then([&] { EXPECT_EQ(text(3, 24, 4), "COM2"); });
    drive().quit();
    run();
    EXPECT_EQ(read_config(), std::string(1, '\x01'));

    // The same panel object is started a second time, so the windows of the first run are released
    // before new ones are made.
    free_window_memory(&panel().w1);
    free_window_memory(&panel().w2);
    // The old driver's script ended with its quit. Dropping it lets drive() begin a new script for
    // the second run, in which COM2 must show without another ALT-C.
    driver_.reset();
    drive().then([&] { EXPECT_EQ(text(3, 24, 4), "COM2"); });
    drive().key(kbd::plain('S'));
    drive().then([&] {
        EXPECT_EQ(spares_[0]->drain(), "ST\r");
        EXPECT_EQ(take_received(), "");
    });
    drive().quit();
    run();
}

// A choice that cannot be kept is said once the terminal is back, not
// dropped: here r8init.in1 is a folder, which no one can write as a file.
TEST_F(PanelTest, APortChoiceThatCannotBeKeptIsSaidAtTheEnd) {
    // The folder must be there before the exit, when the port is saved. ALT-C makes the choice
    // differ from the default.
    ASSERT_EQ(::mkdir(r8::kConfigFile, 0755), 0);
    sim();
    drive().key(kbd::alt('C'));
    drive().quit();
    // The failure to save does not change the exit code; it is told through exit_note alone.
    EXPECT_EQ(run(), 0);
    EXPECT_NE(panel().exit_note.find("r8init.in1"), std::string::npos) << panel().exit_note;
    ::rmdir(r8::kConfigFile);
}

// A port that cannot be opened says why on the frame line, right of its
// name, until ALT-C reaches one that opens; at exit the device and the
// reason go to standard error.
TEST_F(PanelTest, APortThatCannotBeOpenedSaysWhyUntilOneOpens) {
    sim();
    // A plain file exists and can be opened, but is no terminal, which gives a different reason
    // from a missing device.
    const std::string plain = dir_ + "/plain.txt";
    std::FILE* f = std::fopen(plain.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // Another program holds COM4's device.
    ASSERT_EQ(::flock(spares_[2]->slave, LOCK_EX | LOCK_NB), 0);
    struct Case {
        const char* port;
        std::string device;
        std::string note;
    };
    // Ordered as ALT-C reaches the ports from COM1. The lock taken above belongs to its own open
    // file description, so it also stands against a second opening of the same device within this
    // process.
    std::vector<Case> cases = {
        {"COM2", "/dev/ttyUSB7-missing", " NOT OPEN: NO SUCH DEVICE "},
        {"COM3", plain, " NOT OPEN: NOT A SERIAL PORT "},
        {"COM4", spares_[2]->path, " NOT OPEN: BUSY "},
    };
    // With mode 0 an ordinary user is refused at the opening, before the kind of file matters. The
    // expected reason therefore depends on who runs the test.
    if (::geteuid() != 0) {  // root may open any file
        ASSERT_EQ(::chmod(plain.c_str(), 0), 0);
        cases[1].note = " NOT OPEN: PERMISSION DENIED - SEE README ";
    }
    // The device names must be in the environment before ALT-C tries the ports, so they are set
    // before run().
    for (const Case& c : cases) setenv((std::string("KORVANE_") + c.port).c_str(), c.device.c_str(), 1);
    // 42 is the width of the longest note, the one about permission, and covers columns 7 to 48.
    // After the 16 characters of " NOT OPEN: BUSY " the remaining 26 cells must be rule again.
    const std::string rules(42, '\xC4');
    drive().then([&] { EXPECT_EQ(text(7, 24, 42), rules) << "COM1 is open"; });
    for (const Case& c : cases) {
        drive().key(kbd::alt('C'));
        // Here c refers to an element of cases, which outlives run(), so capturing it by reference
        // stays valid after the loop.
        drive().then([&] {
            SCOPED_TRACE(c.port);
            const int n = static_cast<int>(c.note.size());
            EXPECT_EQ(text(3, 24, 4), c.port);
            EXPECT_EQ(text(7, 24, n), c.note);
            EXPECT_EQ(attr(8, 24), 0x4F) << "bright white on red";
            EXPECT_EQ(text(7 + n, 24, 42 - n), rules.substr(0, static_cast<std::size_t>(42 - n)))
                << "nothing of a longer note before it";
        });
        // A menu's prompt and its cover leave the note as it is.
        drive().keys("W");
        drive().key(kbd::kEsc);
        drive().then([&] { EXPECT_EQ(text(7, 24, static_cast<int>(c.note.size())), c.note); });
    }
    drive().quit();
    EXPECT_EQ(run(), 0);
    const std::string& note = panel().exit_note;
    // The exit note is about COM4, the port the panel was on when it ended, and gives the device's
    // path along with the reason.
    EXPECT_NE(note.find("rxpanel: COM4 (" + spares_[2]->path + ")"), std::string::npos) << note;
    EXPECT_NE(note.find("busy"), std::string::npos) << note;
    ::flock(spares_[2]->slave, LOCK_UN);
}

TEST_F(PanelTest, TheNoteGoesWhenAPortOpens) {
    sim();
    setenv("KORVANE_COM2", "/dev/ttyUSB7-missing", 1);
    drive().key(kbd::alt('C'));
    drive().then([&] { EXPECT_EQ(text(7, 24, 26), " NOT OPEN: NO SUCH DEVICE "); });
    drive().key(kbd::alt('C'));
    drive().key(kbd::plain('S'));
    drive().then([&] {
        EXPECT_EQ(text(3, 24, 4), "COM3");
        // The note filled 26 cells, columns 7 to 32. Both the rule and its colour must be back
        // there, or red would stay behind on the frame.
        EXPECT_EQ(text(7, 24, 26), std::string(26, '\xC4'));
        for (int c = 7; c < 33; ++c) EXPECT_EQ(attr(c, 24), kBrightAttr);
        EXPECT_EQ(spares_[1]->drain(), "ST\r");
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
    // COM2's failure is not reported at exit, since the panel ended on a port that opened.
    EXPECT_EQ(panel().exit_note, "");
}

TEST_F(PanelTest, AltSSuspendsSwallowsKeysAndSpaceResumes) {
    const std::string message = " PROGRAM SUSPENDED-SPACEBAR TO RESTORE ";
    sim();
    drive().key(kbd::alt('S'));
    drive().then([&] {
        // The message is 39 characters wide and covers columns 21 to 59, which leaves the cursor
        // at column 60.
        EXPECT_EQ(text(21, 24, 39), message);
        for (int c = 21; c < 60; ++c) EXPECT_EQ(attr(c, 24), kMarkAttr);
        EXPECT_EQ(cursor_at(), std::make_pair(60, 24)) << "after the message";
        EXPECT_FALSE(ComIsOpen());
    });
    // Letters, ALT-D (whose second code is 32, the space's code), F1, Esc.
    for (std::uint16_t k : {kbd::plain('M'), kbd::plain('x'), kbd::alt('D'), kbd::kF1, kbd::kEsc, kbd::alt('X')})
        drive().key(k);
    // ALT-X is among the keys swallowed: the panel is still suspended here and has not quit.
    drive().then([&] {
        EXPECT_EQ(text(21, 24, 39), message);
        EXPECT_EQ(ch(3, 4), ' ');  // no popup
        EXPECT_EQ(take_received(), "");
    });
    drive().key(kbd::kSpace);
    drive().then([&] {
        // Resuming puts back 40 cells of border, one more than the message took, so the cursor
        // ends at column 61 and not 60.
        EXPECT_EQ(text(21, 24, 40), std::string(40, '\xC4'));
        for (int c = 21; c < 61; ++c) EXPECT_EQ(attr(c, 24), kBrightAttr);
        EXPECT_EQ(cursor_at(), std::make_pair(61, 24)) << "after the border put back";
        // The port was closed for the suspension. Resuming opens it again and polls once to bring
        // the panel up to date.
        EXPECT_TRUE(ComIsOpen());
        EXPECT_EQ(take_received(), "RA\r");
        // The poll drew the receiver's record.
        EXPECT_EQ(text(56, 5, 6), "15.000");
    });
    drive().quit();
    run();
}

// (The arrows and the page keys tune by steps: test_step_tuning.cpp.)
TEST_F(PanelTest, KeysWithoutHandlerDoNothing) {
    // Filled by the first step and compared by the last, so it has to live outside both.
    std::string before;
    auto screen = [] {
        std::string s;
        // Starts at row 2 because the clock on row 1 changes while the test runs.
        for (int r = 2; r < 25; ++r) s += text(0, r, 80);
        return s;
    };
    drive().then([&] { before = screen(); });
    for (std::uint16_t k : {kbd::plain('Q'), kbd::plain('1'), kbd::kHome, kbd::kEnd, kbd::key_by_name("F2"),
                            kbd::alt('Q'), kbd::kEnter, kbd::kEsc})
        drive().key(k);
    drive().then([&] {
        EXPECT_EQ(screen(), before);
        EXPECT_EQ(take_received(), "");
    });
    drive().quit();
    run();
}

// ---------------------------------------------------------------- arguments and terminal

struct StdinFrom {
    int saved;
    // The initialiser duplicates standard input before the body replaces it; the other way round
    // there would be nothing to restore. After dup2 the extra descriptor fd is no longer needed.
    explicit StdinFrom(const char* path) : saved(dup(STDIN_FILENO)) {
        int fd = open(path, O_RDONLY);
        dup2(fd, STDIN_FILENO);
        close(fd);
    }
    // Runs also when a failed assertion leaves the test early, so the tests after it get their own
    // standard input back.
    ~StdinFrom() {
        dup2(saved, STDIN_FILENO);
        close(saved);
    }
};

TEST(RxpanelArguments, HelpVersionAndRefusedArguments) {
    struct Row {
        std::vector<const char*> args;
        int rc;
        const char* out;
        const char* err;
    };
    // A good option followed by another argument is refused like an unknown one: exit code 2 and
    // the usage on standard error.
    const Row rows[] = {
        {{"rxpanel", "--help"}, 0, "ALT-X", ""},
        {{"rxpanel", "--version"}, 0, "rxpanel (KORVANE) ", ""},
        {{"rxpanel", "-x"}, 2, "", "usage: rxpanel"},
        {{"rxpanel", "COM2"}, 2, "", "usage: rxpanel"},
        {{"rxpanel", "--help", "more"}, 2, "", "usage: rxpanel"},
    };
    for (const Row& r : rows) {
        // Names the row by its second argument, so each row needs at least two.
        SCOPED_TRACE(r.args[1]);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int rc = program_main(static_cast<int>(r.args.size()), const_cast<char**>(r.args.data()));
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, r.rc);
        EXPECT_NE(out.find(r.out), std::string::npos) << out;
        EXPECT_NE(err.find(r.err), std::string::npos) << err;
        if (r.rc == 2) {
            EXPECT_EQ(out, "");
        }
    }
}

// An unknown display is refused before the arguments, the terminal or the
// port are looked at; a known one, in any case, is taken.
TEST(RxpanelArguments, UnknownDisplayIsRefusedBeforeAnythingElse) {
    struct Row {
        const char* display;
        std::vector<const char*> args;
        int rc;
        const char* err;
    };
    // The rows with two faults show the order of the checks: amiga with -x is told of the display,
    // while hercules with -x gets past that and is told of the usage.
    const Row rows[] = {
        {"amiga", {"rxpanel"}, 2, "KORVANE_DISPLAY=amiga"},
        {"svga", {"rxpanel", "--version"}, 2, "KORVANE_DISPLAY=svga"},
        {"amiga", {"rxpanel", "-x"}, 2, "KORVANE_DISPLAY=amiga"},
        {"mda", {"rxpanel", "--version"}, 0, ""},
        {"hercules", {"rxpanel", "-x"}, 2, "usage: rxpanel"},
    };
    StdinFrom devnull("/dev/null");  // were it to get that far: no terminal
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string("KORVANE_DISPLAY=") + r.display);
        setenv("KORVANE_DISPLAY", r.display, 1);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int rc = program_main(static_cast<int>(r.args.size()), const_cast<char**>(r.args.data()));
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(rc, r.rc);
        EXPECT_NE(err.find(r.err), std::string::npos) << err;
        // The rows that expect a message starting with K are the refused displays.
        // pc_profile_env_problem() is asked while the variable is still set, so it gives the text
        // for this row.
        if (r.err[0] == 'K') {
            // The one line, and nothing else.
            EXPECT_EQ(err, "rxpanel: " + pc_profile_env_problem() + "\n");
            EXPECT_EQ(out, "");
        }
    }
    // The environment belongs to the whole test process, so a display left set would reach later
    // tests.
    unsetenv("KORVANE_DISPLAY");
}

TEST(RxpanelArguments, WithoutATerminalSaysSoAndExits1) {
    StdinFrom devnull("/dev/null");
    const char* args[] = {"rxpanel", nullptr};
    ::testing::internal::CaptureStderr();
    int rc = program_main(1, const_cast<char**>(args));
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(rc, 1);
    EXPECT_NE(err.find("terminal"), std::string::npos);
}

// Every display profile draws the same panel; on a CGA every direct write
// goes through the retrace-synchronised path.
class ProfileTest : public PanelTest, public ::testing::WithParamInterface<DisplayProfile> {};

std::string profile_name(const ::testing::TestParamInfo<DisplayProfile>& p) {
    // Indexed by the enumerator's value, so the names must stay in the order of DisplayProfile.
    static const char* const kNames[] = {"vga", "ega", "cga", "mda", "hercules"};
    return kNames[static_cast<int>(p.param)];
}

TEST_P(ProfileTest, PanelTextsAndAMenuPick) {
    // The display is chosen before run(), so the panel is drawn on it from the start.
    pc_reset(GetParam());
    drive().then([&] {
        EXPECT_EQ(SNOW, GetParam() == DisplayProfile::kCga ? 1 : 0);
        for (const ExpectedText& t : kPanel) EXPECT_EQ(text(t.col, t.row, static_cast<int>(t.text.size())), t.text);
        for (const HotLetter& h : kHot) EXPECT_EQ(attr(h.col, h.row), yellow | blue << 4) << h.letter;
        EXPECT_EQ(text(3, 24, 4), "COM1");
        EXPECT_EQ(text(28, 1, 23), "--------KORVANE--------");
    });
    // W opens the bandwidth menu, and the o after it must leave the menu open for the 4 that
    // follows.
    drive().keys("Wo");  // no such hot key: nothing happens
    drive().key(kbd::plain('4'));
    drive().then([&] {
        // "BANDWIDTHS:" starts at column 3, the first parenthesis is at column 16 and the choices
        // stand 10 columns apart, so the cell for 4 is at 17 + 10 = 27.
        EXPECT_EQ(ch(27, 14), 0x04);
        EXPECT_EQ(take_received(), "W4\r");
    });
    drive().key(kbd::kEsc);
    drive().quit();
    run();
}

INSTANTIATE_TEST_SUITE_P(Shell, ProfileTest,
                         ::testing::Values(DisplayProfile::kVga, DisplayProfile::kEga, DisplayProfile::kCga,
                                           DisplayProfile::kMda, DisplayProfile::kHercules),
                         profile_name);

}  // namespace
}  // namespace paneltest
