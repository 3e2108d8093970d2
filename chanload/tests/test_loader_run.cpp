// Whole runs of the loader against the simulated receiver: the real serial
// kit over a pseudo-terminal, the screen device read cell by cell, the
// virtual clock.  Each test works in a temporary directory of its own.
#include "chanload/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chanload/backup.h"
#include "chanload/channel_commands.h"
#include "chanload/port_output.h"
#include "chanload/screens.h"
#include "chanload/tests/log_lines.h"
#include "link/channel_names.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "link/port_table.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

namespace chanload {
namespace {

using chanload_test::log_file;
using chanload_test::log_line;
using chanload_test::LogLine;

constexpr int kCols = 80, kRows = 25;

// One picture of the screen device: characters and attributes.
struct Frame {
    std::array<char, kCols * kRows> ch{};
    std::array<std::uint8_t, kCols * kRows> attr{};
    bool operator==(const Frame&) const = default;

    // The text at a 1-based text-cursor position.
    std::string at(int col, int row, int len) const {
        return std::string(ch.data() + (row - 1) * kCols + (col - 1), static_cast<std::size_t>(len));
    }
    int attr_at(int col, int row) const { return attr[static_cast<std::size_t>((row - 1) * kCols + col - 1)]; }
    bool shows(int col, int row, std::string_view s) const { return at(col, row, static_cast<int>(s.size())) == s; }
    bool blank() const {
        for (char c : ch)
            if (c != ' ' && c != '\0') return false;
        return true;
    }
};

Frame grab() {
    Frame f;
    DisplayView v = pc_display();
    for (int i = 0; i < kCols * kRows; ++i) {
        f.ch[static_cast<std::size_t>(i)] = static_cast<char>(v.cells[2 * i]);
        f.attr[static_cast<std::size_t>(i)] = v.cells[2 * i + 1];
    }
    return f;
}

// A text centred in a row of 80 cells.
std::string padded_to_80(const std::string& s) {
    std::size_t left = (80 - s.size()) / 2;
    return std::string(left, ' ') + s + std::string(80 - s.size() - left, ' ');
}

// The bytes of one channel for the default log line at 14.23000 MHz.
std::string channel_bytes(std::string_view freq8, int channel) {
    char nn[3] = {static_cast<char>('0' + channel / 10), static_cast<char>('0' + channel % 10), 0};
    return "F" + std::string(freq8) + "VA\rA1\rG0\rAS\rW6\rM1\rBF\rNF\rSF\rPR\r" + nn + "\r";
}

const std::string kPowerOn = "PO\r";

// The verification after a load: each channel recalled and its record asked
// for, then memory mode left.
std::string check_bytes(int first, int count) {
    std::string s;
    for (int n = first; n < first + count; ++n)
        s += "C" + std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)} + "\rRA\r";
    return s + "F\r";
}

// The requests for channels asked again, after the first pass and before
// memory mode is left.
std::string asked_again(std::string bytes, const std::vector<int>& channels) {
    std::string more;
    for (int n : channels)
        more += "C" + std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)} + "\rRA\r";
    return bytes.insert(bytes.size() - 2, more);
}

// Everything a load of `count` default lines from `first` sends.
std::string loaded_bytes(int first, int count, std::string_view freq8 = "14.23000") {
    std::string s = kPowerOn;
    for (int n = first; n < first + count; ++n) s += channel_bytes(freq8, n);
    return count ? s + check_bytes(first, count) : s;
}

r8sim::Setup default_setup_loaded() {
    r8sim::Setup s;
    s.freq_10hz = 1423000;
    s.mode = r8sim::Mode::kUsb;
    s.bandwidth = r8sim::Bandwidth::k6;
    s.agc = r8sim::Agc::kSlow;
    s.gain = r8sim::Gain::kOff;
    s.blanker = r8sim::Blanker::kOff;
    s.vfo = r8sim::Vfo::kA;
    s.antenna = r8sim::Antenna::k1;
    s.notch = false;
    s.synchro = false;
    return s;
}

// A line that takes no bytes: a pseudo-terminal whose other side never
// reads, its buffer filled beforehand, as a port without CTS.
class DeadLine {
  public:
    DeadLine() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        path_ = ptsname(master_);
        int slave = open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (slave < 0) return;
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        std::array<char, 1024> fill;
        fill.fill('z');
        while (write(slave, fill.data(), fill.size()) > 0) {
        }
        close(slave);
    }
    ~DeadLine() {
        if (master_ >= 0) close(master_);
    }
    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    std::string path_;
};

class LoaderRun : public ::testing::Test {
  protected:
    void SetUp() override {
        old_dir_ = std::filesystem::current_path();
        char tmpl[] = "/tmp/chanload-run-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        std::filesystem::current_path(dir_);
        pump::use_virtual_clock(9LL * 3600 * 1000);
        pc_reset(DisplayProfile::kVga);
        kbd::clear_keys();
        frames_watch_ = pump::every_pass([this] { note_frame(); });
    }

    void TearDown() override {
        pump::unwatch(frames_watch_);
        kbd::clear_keys();
        ComClose();
        sim_.reset();
        for (int n = 1; n <= 4; ++n) unsetenv(("KORVANE_COM" + std::to_string(n)).c_str());
        unsetenv("KORVANE_COM_PACED");
        std::filesystem::current_path(old_dir_);
        std::filesystem::remove_all(dir_);
        pump::use_real_clock();
    }

    // The simulator on COM1.  A paced line is paced at both ends: the kit
    // sends at 960 characters a second as a UART would, and the simulator
    // reads at that rate.
    void start_sim(r8sim::Options o = {}) {
        sim_ = std::make_unique<r8sim::PtySim>(o);
        ASSERT_TRUE(sim_->ok());
        setenv("KORVANE_COM1", sim_->device_path().c_str(), 1);
        if (o.paced) setenv("KORVANE_COM_PACED", "1", 1);
        else unsetenv("KORVANE_COM_PACED");
    }

    static void write_file(const std::string& name, const std::string& content) {
        std::ofstream(name, std::ios::binary) << content;
    }

    // A run with the answers taken from a script, one line each.
    int run_script(const std::string& answers) {
        std::FILE* in = std::tmpfile();
        std::FILE* out = std::tmpfile();
        std::fwrite(answers.data(), 1, answers.size(), in);
        std::rewind(in);
        LoaderIo io;
        io.lines_in = in;
        io.plain_out = out;
        io.stall_limit_ms = stall_limit_ms_;
        int rc = run_loader(io);
        std::rewind(out);
        plain_.clear();
        int c;
        while ((c = std::fgetc(out)) != EOF) plain_ += static_cast<char>(c);
        std::fclose(in);
        std::fclose(out);
        settle();
        return rc;
    }

    // A run at the keyboard: each answer typed, a key every 2 ms, and ended
    // with Enter, then one key on the closing screen final_key_ms after.
    int run_keys(const std::vector<std::string>& answers, std::int64_t final_key_ms = 1000) {
        for (const std::string& a : answers) {
            for (char c : a) kbd::script_key_after(2, kbd::plain(c));
            kbd::script_key_after(2, kbd::kEnter);
        }
        kbd::script_key_after(final_key_ms, kbd::plain('x'));
        LoaderIo io;
        io.stall_limit_ms = stall_limit_ms_;
        int rc = run_loader(io);
        settle();
        return rc;
    }

    // Keys typed 2 ms apart, so the screen is seen between them.
    static void type_keys(const std::vector<std::uint16_t>& keys) {
        for (std::uint16_t k : keys) kbd::script_key_after(2, k);
    }

    // Lets the simulator take what is still on the line.
    void settle() {
        if (!sim_) return;
        std::size_t last = sim_->received().size();
        for (int quiet = 0, i = 0; quiet < 5 && i < 1000; ++i) {
            pump::sleep_ms(50);
            std::size_t now = sim_->received().size();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
    }

    void note_frame() {
        Frame f = grab();
        if (frames_.empty() || !(frames_.back() == f)) frames_.push_back(f);
    }

    bool any_frame_shows(int col, int row, std::string_view s, int attribute = -1) const {
        for (const Frame& f : frames_)
            if (f.shows(col, row, s) && (attribute < 0 || f.attr_at(col, row) == attribute)) return true;
        return false;
    }

    // Some frame's closing-screen area (48 cells from column 16) of a row
    // holds the text, in the attribute.
    bool any_frame_has(int row, std::string_view s, int attribute = -1) const {
        for (const Frame& f : frames_)
            if (f.at(16, row, 48).find(s) != std::string::npos && (attribute < 0 || f.attr_at(16, row) == attribute))
                return true;
        return false;
    }

    const std::string& received() const { return sim_->received(); }
    const r8sim::Receiver& rx() const { return sim_->receiver(); }

    std::filesystem::path old_dir_, dir_;
    std::unique_ptr<r8sim::PtySim> sim_;
    std::vector<Frame> frames_;
    pump::WatchId frames_watch_ = 0;
    std::string plain_;
    std::int64_t stall_limit_ms_ = kStallLimitMs;
};

// ---------------------------------------------------------------- the file prompt

TEST_F(LoaderRun, FilePromptAtItsPositionsAndAttributes) {
    start_sim();
    write_file("none.log", log_file(2, false));
    EXPECT_EQ(run_keys({"none.log", "0"}), kExitNotLoaded);   // no line is marked
    EXPECT_TRUE(any_frame_shows(11, 12, text::kAskFile, attr::kPrompt));
    EXPECT_TRUE(any_frame_shows(11, 13, text::kAskFileLimit, attr::kPrompt));
    EXPECT_TRUE(any_frame_shows(11, 14, text::kAskFileExample, attr::kPrompt));
    // The input bar: 32 cells from (20, 15) in black on light grey, the name typed into it.
    EXPECT_TRUE(any_frame_shows(20, 15, std::string(32, ' '), attr::kInputBar));
    EXPECT_TRUE(any_frame_shows(20, 15, "none.log", attr::kInputBar));
}

TEST_F(LoaderRun, MissingFileShowsTheAbortAndOpensNoPort) {
    start_sim();
    EXPECT_EQ(run_keys({"no-such.log"}), kExitNotLoaded);
    Frame f = grab();
    EXPECT_TRUE(f.shows(21, 12, text::kCannotOpen));
    EXPECT_TRUE(f.shows(21, 13, text::kAborted));
    EXPECT_EQ(f.attr_at(21, 12), attr::kAlarm);
    EXPECT_EQ(f.attr_at(51, 13), attr::kAlarm);
    DisplayView v = pc_display();
    EXPECT_EQ(v.cursor_col, 0);
    EXPECT_EQ(v.cursor_row, 0);
    EXPECT_EQ(received(), "");
}

TEST_F(LoaderRun, DirectoryIsAFileThatCannotBeOpened) {
    start_sim();
    std::filesystem::create_directory("logs");
    EXPECT_EQ(run_script("logs\n"), kExitNotLoaded);
    EXPECT_TRUE(grab().shows(21, 12, text::kCannotOpen));
    EXPECT_EQ(received(), "");
}

TEST_F(LoaderRun, FileNamesUpToTheRowEndLoadAndLongerOnesAreRefused) {
    start_sim();
    std::string long_name(50, 'n');
    long_name += ".log";
    write_file(long_name, log_file(1, true));
    EXPECT_EQ(run_keys({long_name, "0"}), kExitOk);
    EXPECT_EQ(received(), loaded_bytes(0, 1));
    EXPECT_TRUE(any_frame_shows(20, 15, long_name));

    // Just what fits.
    sim_->clear_received();
    std::string fits(kNameChars, 'm');
    write_file(fits, log_file(1, true));
    EXPECT_EQ(run_keys({fits, "3"}), kExitOk);
    EXPECT_EQ(received(), loaded_bytes(3, 1));

    // More than fits, while the first 60 characters name a file that
    // exists: refused as a whole, never cut to that file.
    for (std::size_t extra : {10u, 200u}) {
        SCOPED_TRACE(extra);
        frames_.clear();
        sim_->clear_received();
        kbd::clear_keys();
        EXPECT_EQ(run_keys({fits + std::string(extra, 'z'), "3"}), kExitNotLoaded);
        EXPECT_EQ(received(), "");
        EXPECT_TRUE(any_frame_shows(11, 17, text::kNameTooLongWarning, attr::kAlarm));
        Frame f = grab();
        EXPECT_TRUE(f.shows(21, 12, text::kNameTooLong)) << f.at(1, 12, 80);
        EXPECT_TRUE(f.shows(21, 13, text::kAborted));
        EXPECT_TRUE(f.shows(21, 14, text::kNameRoom));
    }

    // Rubbed out again to what fits: the warning goes and the name opens.
    frames_.clear();
    kbd::clear_keys();
    std::vector<std::uint16_t> keys;
    for (char c : fits + "zz") keys.push_back(kbd::plain(c));
    keys.push_back(kbd::kBackspace);
    keys.push_back(kbd::kBackspace);
    keys.push_back(kbd::kEnter);
    for (char c : std::string("4")) keys.push_back(kbd::plain(c));
    keys.push_back(kbd::kEnter);
    type_keys(keys);
    kbd::script_key_after(1000, kbd::plain('x'));
    EXPECT_EQ(run_loader(LoaderIo{}), kExitOk);
    settle();
    EXPECT_TRUE(any_frame_shows(11, 17, text::kNameTooLongWarning, attr::kAlarm));
    EXPECT_FALSE(grab().shows(11, 17, text::kNameTooLongWarning));
    EXPECT_EQ(received(), loaded_bytes(4, 1));
}

TEST_F(LoaderRun, ScriptNameLongerThanALineIsRefused) {
    start_sim();
    EXPECT_EQ(run_script(std::string(kScriptLineChars + 1, 'n') + "\n0\n"), kExitNotLoaded);
    EXPECT_EQ(received(), "");
    EXPECT_TRUE(grab().shows(21, 12, text::kNameTooLong));
    EXPECT_TRUE(grab().shows(21, 14, text::kScriptLineRoom));
    static_assert(text::kScriptLineRoom.size() == text::kNameRoom.size());
}

// Characters beyond ASCII come from the keyboard in code page 437 and name
// the file in UTF-8, as the terminal sent them.
TEST_F(LoaderRun, TypedNameBeyondAsciiOpensTheFileOfThatName) {
    start_sim();
    write_file("caf\xC3\xA9 \xC2\xB0.log", log_file(1, true));
    type_keys({kbd::plain('c'), kbd::plain('a'), kbd::plain('f'), 0x0082 /* e acute */, kbd::plain(' '),
               0x00F8 /* degree */, kbd::plain('.'), kbd::plain('l'), kbd::plain('o'), kbd::plain('g'), kbd::kEnter,
               kbd::plain('6'), kbd::kEnter});
    kbd::script_key_after(1000, kbd::plain('x'));
    EXPECT_EQ(run_loader(LoaderIo{}), kExitOk);
    settle();
    EXPECT_EQ(received(), loaded_bytes(6, 1));
    // The bar shows the characters themselves.
    EXPECT_TRUE(any_frame_shows(20, 15, "caf\x82 \xF8.log", attr::kInputBar));
}

// Esc or Ctrl-C at either prompt, or a script that ends before an answer:
// nothing is opened or sent.
TEST_F(LoaderRun, CancelAtEitherPromptSendsNothing) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> keys;   // empty: the script below
        const char* script;
    };
    const std::uint16_t ctrl_c = 0x2E03;
    const Case cases[] = {
        {"Esc at the file prompt", {kbd::plain('m'), kbd::kEsc}, nullptr},
        {"Ctrl-C at the file prompt", {kbd::plain('m'), ctrl_c}, nullptr},
        {"Esc at the start prompt",
         {kbd::plain('m'), kbd::plain('.'), kbd::plain('l'), kbd::plain('o'), kbd::plain('g'), kbd::kEnter,
          kbd::plain('1'), kbd::kEsc},
         nullptr},
        {"Ctrl-C at the start prompt",
         {kbd::plain('m'), kbd::plain('.'), kbd::plain('l'), kbd::plain('o'), kbd::plain('g'), kbd::kEnter, ctrl_c},
         nullptr},
        {"script without any answer", {}, ""},
        {"script without the start channel", {}, "m.log\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim();
        kbd::clear_keys();
        write_file("m.log", log_file(3, true));
        int rc;
        if (c.script) {
            rc = run_script(c.script);
        } else {
            kbd::script_keys(c.keys);
            rc = run_loader(LoaderIo{});
            settle();
        }
        EXPECT_EQ(rc, kExitNotLoaded);
        EXPECT_EQ(received(), "");
        EXPECT_FALSE(ComIsOpen());
        Frame f = grab();
        EXPECT_TRUE(f.shows(21, 12, text::kNothingLoaded)) << f.at(1, 12, 80);
        EXPECT_TRUE(f.shows(21, 13, text::kAborted));
        EXPECT_EQ(f.attr_at(21, 13), attr::kAlarm);
    }
}

TEST_F(LoaderRun, PortComesFromTheConfigurationFile) {
    struct Case {
        const char* what;
        const char* config;   // null: no file
        int sim_port;         // 1-4: where the simulator is
    };
    const Case cases[] = {
        {"no file: COM1", nullptr, 1},
        {"empty file: COM1", "", 1},
        {"byte 1: COM2", "\x01", 2},
        {"byte 3: COM4", "\x03", 4},
        {"byte 9 names no port: COM1", "\x09", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim();
        for (int n = 1; n <= 4; ++n) {
            std::string var = "KORVANE_COM" + std::to_string(n);
            std::string path = n == c.sim_port ? sim_->device_path() : (dir_ / "absent").string();
            setenv(var.c_str(), path.c_str(), 1);
        }
        std::filesystem::remove("r8init.in1");
        if (c.config) write_file("r8init.in1", std::string(c.config, c.config[0] ? 1 : 0));
        write_file("m.log", log_file(1, true));
        EXPECT_EQ(run_script("m.log\n0\n"), kExitOk);
        EXPECT_EQ(received(), loaded_bytes(0, 1));
    }
}

// ---------------------------------------------------------------- reading and the start channel

// A file without a marked line loads nothing: it is refused before the
// start channel is asked for and before the port is opened.
TEST_F(LoaderRun, NoMarkedLineIsRefusedAndSaysSo) {
    const std::string none = log_file(4, false);
    const std::string plus_elsewhere = [] {
        std::string l = log_line({});
        l[21] = '+';
        l[22] = ' ';
        return l + "\r\n";
    }();
    for (const std::string& content : {none, plus_elsewhere, std::string()}) {
        start_sim();
        frames_.clear();
        write_file("none.log", content);
        EXPECT_EQ(run_script("none.log\n100\n"), kExitNotLoaded);
        EXPECT_EQ(received(), "");
        EXPECT_FALSE(ComIsOpen());
        EXPECT_EQ(plain_.find("You have chosen"), std::string::npos) << plain_;
        const Frame f = grab();
        EXPECT_NE(f.at(9, 10, 65).find("NO LINE OF THE FILE IS MARKED WITH A \"+\" IN COLUMN 22"), std::string::npos)
            << f.at(9, 10, 65);
        EXPECT_NE(f.at(9, 12, 65).find("NOTHING WAS SENT TO THE RECEIVER"), std::string::npos);
        for (int row = 10; row <= 12; ++row) EXPECT_EQ(f.attr_at(9, row), attr::kAlarm);
        EXPECT_NE(plain_.find("NO LINE OF THE FILE IS MARKED WITH A \"+\" IN COLUMN 22\nTHERE IS NOTHING TO LOAD\n"
                              "NOTHING WAS SENT TO THE RECEIVER\n"),
                  std::string::npos)
            << plain_;
    }
    for (int n = 0; n < r8sim::Receiver::kChannels; ++n) EXPECT_EQ(rx().channel(n), r8sim::Setup{}) << n;
}

TEST_F(LoaderRun, StartChannelsAndTheirRangeCheck) {
    struct Case {
        const char* what;
        int marked;
        std::string start;
        int first;   // -1: DATA OVERRUN
    };
    const Case cases[] = {
        {"five from 95", 5, "95", 95},
        {"five from 96", 5, "96", -1},
        {"letters start at 00", 2, "abc", 0},
        {"nothing typed starts at 00", 1, "", 0},
        {"digits then letters", 1, "12ab", 12},
        {"negative start", 5, "-3", -1},
        {"minus zero", 1, "-0", 0},
        {"huge number", 1, "99999999999999999999", -1},
        {"one at 99", 1, "99", 99},
        {"two up to 99", 2, "98", 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim();
        frames_.clear();
        write_file("m.log", log_file(c.marked, true) + log_file(3, false));
        EXPECT_EQ(run_script("m.log\n" + c.start + "\n"), c.first < 0 ? kExitNotLoaded : kExitOk);
        if (c.first < 0) {
            EXPECT_EQ(received(), "");
            Frame f = grab();
            EXPECT_TRUE(f.shows(25, 7, "DATA OVERRUN"));
            EXPECT_TRUE(f.shows(25, 14, "UNABLE TO LOAD MEMORY CHANNELS"));
            EXPECT_NE(plain_.find("DATA OVERRUN\nUNABLE TO LOAD MEMORY CHANNELS\n"), std::string::npos);
            continue;
        }
        EXPECT_EQ(received(), loaded_bytes(c.first, c.marked));
        for (int n = 0; n < r8sim::Receiver::kChannels; ++n) {
            bool loaded = n >= c.first && n < c.first + c.marked;
            EXPECT_EQ(rx().channel(n), loaded ? default_setup_loaded() : r8sim::Setup{}) << n;
        }
    }
}

TEST_F(LoaderRun, ExactlyHundredMarkedLinesSkipThePrompt) {
    start_sim();
    write_file("all.log", log_file(100, true) + log_file(150, false));
    EXPECT_EQ(run_keys({"all.log"}), kExitOk);
    EXPECT_EQ(received(), loaded_bytes(0, 100));
    for (int n = 0; n < 100; ++n) EXPECT_EQ(rx().channel(n), default_setup_loaded()) << n;
    // The file prompt stays in view up to the closing screen.
    for (const Frame& f : frames_) EXPECT_FALSE(f.shows(17, 8, "You have chosen"));
}

TEST_F(LoaderRun, FrequencyBelowTenMegahertz) {
    start_sim();
    LogLine low;
    low.freq = " 7.05000";
    write_file("m.log", log_line(low) + "\r\n" + log_line({}) + "\r\n");
    EXPECT_EQ(run_script("m.log\n10\n"), kExitOk);
    EXPECT_EQ(received(), kPowerOn + "F07.05000VA\rA1\rG0\rAS\rW6\rM1\rBF\rNF\rSF\rPR\r10\r" +
                              "F14.23000VA\rA1\rG0\rAS\rW6\rM1\rBF\rNF\rSF\rPR\r11\r" + check_bytes(10, 2));
    EXPECT_EQ(rx().channel(10).freq_10hz, 705000u);
    EXPECT_EQ(rx().channel(10).mode, r8sim::Mode::kUsb);
    EXPECT_EQ(rx().channel(11).freq_10hz, 1423000u);
}

TEST_F(LoaderRun, FrequenciesAtTheEdgesOfTheReceiversRangeLoad) {
    start_sim();
    write_file("m.log", log_line({.freq = "00.10000"}) + "\r\n" + log_line({.freq = "29.99999"}) + "\r\n");
    EXPECT_EQ(run_script("m.log\n10\n"), kExitOk);
    EXPECT_EQ(rx().channel(10).freq_10hz, 10000u);
    EXPECT_EQ(rx().channel(11).freq_10hz, 2999999u);
    EXPECT_NE(plain_.find("2 OF 2 CHANNELS VERIFIED"), std::string::npos) << plain_;
}

TEST_F(LoaderRun, CrLfAndLfFilesLoadTheSame) {
    std::string results[2];
    const char* eols[2] = {"\r\n", "\n"};
    for (int i = 0; i < 2; ++i) {
        start_sim();
        std::string content;
        for (int k = 0; k < 6; ++k) {
            LogLine l;
            l.marked = k != 2;
            l.mode = "ULRCFA"[k];
            l.freq = k % 2 ? " 5.00000" : "21.12345";
            // An FM line as the log writes it: no indication where an FM
            // record shows nothing.
            if (l.mode == 'F') l.agc = l.bw = l.bw_decimal = l.blanker = l.notch = l.synchro = '-';
            content += log_line(l) + eols[i];
        }
        write_file("m.log", content);
        EXPECT_EQ(run_script("m.log\n40\n"), kExitOk);
        results[i] = received();
        for (int n = 40; n < 45; ++n) EXPECT_NE(rx().channel(n), r8sim::Setup{}) << n;
    }
    EXPECT_EQ(results[0], results[1]);
    // Four whole channels and the FM one without its five dashed commands.
    EXPECT_EQ(results[0].size(), kPowerOn.size() + 4 * 42 + (42 - 5 * 3) + check_bytes(40, 5).size());
}

// ---------------------------------------------------------------- the three limits

TEST_F(LoaderRun, FileLimits) {
    struct Case {
        const char* what;
        std::string content;
        std::string_view banner;   // empty: loads
    };
    const Case cases[] = {
        {"250 log lines load", log_file(3, true) + log_file(247, false), {}},
        {"251 log lines stop", log_file(3, true) + log_file(248, false), text::kTooManyRows},
        {"101 marked lines stop", log_file(101, true), text::kTooManyMarks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim();
        frames_.clear();
        write_file("m.log", c.content);
        EXPECT_EQ(run_script("m.log\n0\n"), c.banner.empty() ? kExitOk : kExitNotLoaded);
        if (c.banner.empty()) {
            EXPECT_EQ(received(), loaded_bytes(0, 3));
            continue;
        }
        EXPECT_EQ(received(), "");
        Frame f = grab();
        EXPECT_TRUE(f.shows(9, 10, std::string(65, ' ')));
        EXPECT_TRUE(f.shows(9, 11, c.banner));
        EXPECT_TRUE(f.shows(9, 12, std::string(65, ' ')));
        for (int row = 10; row <= 12; ++row) EXPECT_EQ(f.attr_at(9, row), attr::kAlarm);
        EXPECT_EQ(f.attr_at(73, 11), attr::kAlarm);
        EXPECT_FALSE(any_frame_shows(17, 8, "You have chosen"));
    }
}

TEST_F(LoaderRun, BadRowRefusesTheWholeLoadWithItsLineNumber) {
    struct Case {
        const char* what;
        std::string line;
        const char* said;
    };
    const Case cases[] = {
        {"a frequency not in the log's form", log_line({.freq = "14.23 00"}),
         "ITS FREQUENCY \"14.23 00\" IS NOT LIKE \"14.23000\" OR \" 7.05000\""},
        {"a frequency the receiver cannot tune", log_line({.freq = "94.23000"}),
         "ITS FREQUENCY (COLUMN 24) \"94.23000\" IS NOT IN 00.10000-29.99999"},
        {"a frequency just below what it tunes", log_line({.freq = " 0.09999"}),
         "ITS FREQUENCY (COLUMN 24) \" 0.09999\" IS NOT IN 00.10000-29.99999"},
        {"a line that ends before column 53", log_line({}).substr(0, 50),
         "IT ENDS BEFORE COLUMN 53, WHERE A MARKED LINE'S SETTINGS END"},
        // Every setting is checked against the letters that have a command.
        {"VFO in lower case", log_line({.vfo = 'b'}), "ITS VFO (COLUMN 34) \"b\" IS NONE OF A B -"},
        {"antenna 3", log_line({.antenna = '3'}), "ITS ANTENNA (COLUMN 36) \"3\" IS NONE OF 1 2 C -"},
        {"gain in lower case", log_line({.gain = 'p'}), "ITS PREAMP/ATT (COLUMN 38) \"p\" IS NONE OF A O P -"},
        {"AGC in lower case", log_line({.agc = 'f'}), "ITS AGC (COLUMN 40) \"f\" IS NONE OF O S F -"},
        {"bandwidth 5", log_line({.bw = '5'}), "ITS BANDWIDTH (COLUMN 42) \"5\" IS NONE OF 6 4 2 1 0 -"},
        {"mode in lower case", log_line({.mode = 'u'}), "ITS MODE (COLUMN 46) \"u\" IS NONE OF U L R C F A -"},
        {"an unknown mode", log_line({.mode = 'X'}), "ITS MODE (COLUMN 46) \"X\" IS NONE OF U L R C F A -"},
        {"blanker a byte over 0x7F", log_line({.blanker = static_cast<char>(0xB0)}),
         "ITS BLANKER (COLUMN 48) \"?\" IS NONE OF N O W -"},
        {"notch a blank", log_line({.notch = ' '}), "ITS NOTCH (COLUMN 50) \" \" IS NONE OF O F -"},
        {"synchro a byte of 0x80", log_line({.synchro = static_cast<char>(0x80)}),
         "ITS SYNCHRO (COLUMN 52) \"?\" IS NONE OF O F -"},
        {"two bad fields: the first is named", log_line({.vfo = 'b', .mode = 'u'}),
         "ITS VFO (COLUMN 34) \"b\" IS NONE OF A B -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim();
        frames_.clear();
        // The bad line is the file's line 4 (an unmarked line before it).
        write_file("m.log", log_file(2, true) + log_file(1, false) + c.line + "\r\n" + log_file(1, true));
        EXPECT_EQ(run_script("m.log\n0\n"), kExitNotLoaded);
        EXPECT_EQ(received(), "");
        EXPECT_FALSE(ComIsOpen());
        Frame f = grab();
        EXPECT_NE(f.at(9, 10, 65).find("LINE 4 OF THE FILE CANNOT BE LOADED:"), std::string::npos) << f.at(9, 10, 65);
        EXPECT_NE(f.at(9, 11, 65).find(c.said), std::string::npos) << f.at(9, 11, 65);
        EXPECT_NE(f.at(9, 12, 65).find("NOTHING WAS SENT TO THE RECEIVER"), std::string::npos);
        for (int row = 10; row <= 12; ++row) EXPECT_EQ(f.attr_at(9, row), attr::kAlarm);
        EXPECT_NE(plain_.find(std::string("LINE 4 OF THE FILE CANNOT BE LOADED:\n") + c.said + "\n"),
                  std::string::npos)
            << plain_;
        // No start channel was asked for.
        EXPECT_EQ(plain_.find("You have chosen"), std::string::npos);
    }
}

TEST_F(LoaderRun, LinesAfterACtrlZAreReported) {
    start_sim();
    write_file("m.log", log_file(2, true) + "\x1a\r\n" + log_file(3, true));
    EXPECT_EQ(run_keys({"m.log", "0"}), kExitOk);
    const std::string note = "Ctrl-Z ends the file in line 3: 3 more lines were not read.";
    EXPECT_TRUE(any_frame_shows(17, 12, note));
    EXPECT_TRUE(any_frame_shows(1, 9, padded_to_80(note), attr::kPrompt));
    EXPECT_EQ(received(), loaded_bytes(0, 2));

    EXPECT_EQ(run_script("m.log\n0\n"), kExitOk);
    EXPECT_NE(plain_.find("Channel number to start loading at:\n" + note + "\n"), std::string::npos) << plain_;
    // Said once.
    EXPECT_EQ(plain_.find(note), plain_.rfind(note)) << plain_;

    // Without a count screen (100 rows), the closing screen says it.
    frames_.clear();
    write_file("all.log", log_file(100, true) + "\x1a" + "one more");
    EXPECT_EQ(run_script("all.log\n"), kExitOk);
    EXPECT_NE(plain_.find("Ctrl-Z ends the file in line 101: 1 more line was not read.\n"), std::string::npos)
        << plain_;

    // Nothing after the Ctrl-Z: nothing said.
    write_file("m.log", log_file(2, true) + "\x1a");
    EXPECT_EQ(run_script("m.log\n0\n"), kExitOk);
    EXPECT_EQ(plain_.find("Ctrl-Z"), std::string::npos);
}

// ---------------------------------------------------------------- the closing screen

// A device that takes bytes faster than the line carries them (a pty
// without pacing) must not make the count run ahead of the line: 10
// channels of 42 bytes take 437.5 ms at 960 characters a second.
TEST_F(LoaderRun, SentCountFollowsTheLineRate) {
    start_sim();
    ASSERT_EQ(r8::open_port(0, true), 0);
    PortOutput out(960);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(out.put(channel_bytes("14.23000", i)));
        out.end_channel();
    }
    std::int64_t t0 = pump::now_ms();
    int last = 0;
    while (!out.drained() && pump::now_ms() - t0 < 2000) {
        pump::wait();
        out.watch();
        double carried = static_cast<double>(pump::now_ms() - t0) * 0.96;
        EXPECT_LE(out.channels_sent() * 42, carried + 1) << pump::now_ms() - t0;
        EXPECT_GE(out.channels_sent(), last);
        last = out.channels_sent();
    }
    EXPECT_EQ(out.channels_sent(), 10);
    EXPECT_GE(pump::now_ms() - t0, 437);
    EXPECT_LE(pump::now_ms() - t0, 437 + 60);
    EXPECT_FALSE(out.stalled());
    ComClose();
    settle();
    EXPECT_EQ(received().size(), 420u);
}

TEST_F(LoaderRun, ClosingScreenShowsWhatHasLeftThePort) {
    start_sim({.paced = true});
    write_file("m.log", log_file(20, true));
    EXPECT_EQ(run_keys({"m.log", "0"}, 3000), kExitOk);
    EXPECT_TRUE(any_frame_shows(16, 11, text::kLoading, attr::kAlarmBlink));
    EXPECT_TRUE(any_frame_shows(16, 12, text::kPleaseWait, attr::kAlarm));
    EXPECT_TRUE(any_frame_shows(16, 13, text::kPressKey, attr::kAlarm));
    // The count rises through the run and ends with every channel.
    bool partial = false;
    for (const Frame& f : frames_) {
        std::string count = f.at(16, 16, 48);
        if (count.find(" of 20 channels sent") != std::string::npos && count.find("20 of 20") == std::string::npos &&
            count.find(" 0 of 20") == std::string::npos)
            partial = true;
    }
    EXPECT_TRUE(partial);
    EXPECT_TRUE(any_frame_has(16, "20 of 20 channels sent"));
    EXPECT_TRUE(any_frame_shows(16, 15, std::string(48, static_cast<char>(0xDB)), attr::kPrompt));
}

TEST_F(LoaderRun, KeyInTheMiddleOfPacedLoadingLosesNothing) {
    start_sim({.paced = true});
    write_file("all.log", log_file(100, true));
    // 4,203 bytes take about 4.4 s at 960 characters a second: the key comes at 1 s.
    EXPECT_EQ(run_keys({"all.log"}, 1000), kExitOk);
    EXPECT_EQ(received(), loaded_bytes(0, 100));
    for (int n = 0; n < 100; ++n) EXPECT_EQ(rx().channel(n), default_setup_loaded()) << n;
    // The key came while bytes were still leaving.
    EXPECT_TRUE(any_frame_has(18, "Sending the last commands, please wait ..."));
}

// Keys never reach the receiver: not those typed ahead before the port
// opens, not those typed while the channels go out (a key's byte would run
// into the next command and spoil a channel), whether or not the receiver
// has answered anything.
TEST_F(LoaderRun, KeysNeverReachTheReceiver) {
    struct Case {
        const char* what;
        bool acks;
        int marked;
        std::vector<std::uint16_t> after_name;   // typed straight after the file name's Enter
    };
    const Case cases[] = {
        {"a key while loading", true, 5, {kbd::plain('0'), kbd::kEnter, kbd::plain('k')}},
        {"a key while loading, nothing received", false, 5, {kbd::plain('0'), kbd::kEnter, kbd::plain('k')}},
        // No start prompt with 100 rows: "0" Enter are strays typed ahead.
        {"100 rows, 0 Enter typed ahead", true, 100, {kbd::plain('0'), kbd::kEnter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim({.acks = c.acks});
        kbd::clear_keys();
        write_file("m.log", log_file(c.marked, true));
        std::vector<std::uint16_t> keys{kbd::plain('m'), kbd::plain('.'), kbd::plain('l'), kbd::plain('o'),
                                        kbd::plain('g'), kbd::kEnter};
        keys.insert(keys.end(), c.after_name.begin(), c.after_name.end());
        kbd::script_keys(keys);
        kbd::script_key_after(6000, kbd::plain('x'));
        EXPECT_EQ(run_loader(LoaderIo{}), kExitOk);
        settle();
        EXPECT_EQ(received(), loaded_bytes(0, c.marked));
        for (int n = 0; n < c.marked; ++n) EXPECT_EQ(rx().channel(n), default_setup_loaded()) << n;
        EXPECT_TRUE(any_frame_has(24, std::to_string(c.marked) + " OF " + std::to_string(c.marked) +
                                          " CHANNELS VERIFIED"));
    }
}

TEST_F(LoaderRun, ScriptRunWritesPlainLinesAndNeedsNoKey) {
    start_sim();
    write_file("m.log", log_file(2, true));
    EXPECT_EQ(run_script("m.log\n7\n"), kExitOk);
    EXPECT_EQ(received(), loaded_bytes(7, 2));
    EXPECT_EQ(plain_,
              "ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:\n"
              "(Do not exceed 31 charecters total)\n"
              "--Example:  C:\\DRAKE\\R8MEMORY.DAT--\n"
              "You have chosen   2 channels.\n"
              "Channel number to start loading at:\n"
              "THE MEMORY CHANNELS ARE BEING LOADED\n"
              "Please wait until the radio stops updating\n"
              "then PRESS ANY KEY TO CONTINUE.\n"
              "Sending the last commands, please wait ...\n"
              "2 of 2 channels sent\n"
              "Reading the channels back ...\n"
              "2 OF 2 CHANNELS VERIFIED\n");
}

TEST_F(LoaderRun, ScriptLinesWithCrLfEnds) {
    start_sim();
    write_file("m.log", log_file(1, true));
    EXPECT_EQ(run_script("m.log\r\n5\r\n"), kExitOk);
    EXPECT_EQ(received(), loaded_bytes(5, 1));
}

TEST_F(LoaderRun, PortThatCannotBeOpenedIsReported) {
    setenv("KORVANE_COM1", (dir_ / "no-such-device").c_str(), 1);
    write_file("m.log", log_file(3, true));
    EXPECT_EQ(run_keys({"m.log", "0"}), kExitNotLoaded);
    EXPECT_TRUE(any_frame_has(16, "0 of 3 channels sent"));
    EXPECT_TRUE(any_frame_has(18, "THE SERIAL PORT COULD NOT BE USED", attr::kAlarm));
    EXPECT_TRUE(any_frame_has(19, "3 OF 3 CHANNELS WERE NOT SENT", attr::kAlarm));

    EXPECT_EQ(run_script("m.log\n0\n"), kExitNotLoaded);
    EXPECT_NE(plain_.find("THE SERIAL PORT COULD NOT BE USED\n3 OF 3 CHANNELS WERE NOT SENT\n0 of 3 channels sent\n"),
              std::string::npos);
}

TEST_F(LoaderRun, PortThatTakesNoBytesIsGivenUpWithACount) {
    DeadLine line;
    ASSERT_FALSE(line.path().empty());
    setenv("KORVANE_COM1", line.path().c_str(), 1);
    write_file("all.log", log_file(100, true));
    std::int64_t t0 = pump::now_ms();
    EXPECT_EQ(run_script("all.log\n"), kExitNotLoaded);
    EXPECT_GE(pump::now_ms() - t0, kStallLimitMs);
    EXPECT_NE(plain_.find("THE PORT TOOK NO BYTES FOR 5 SECONDS\n100 OF 100 CHANNELS WERE NOT SENT\n"
                          "0 of 100 channels sent\n"),
              std::string::npos);
}

TEST_F(LoaderRun, PortThatStopsAfterTheKeyIsReportedBeforeTheEnd) {
    DeadLine line;
    ASSERT_FALSE(line.path().empty());
    setenv("KORVANE_COM1", line.path().c_str(), 1);
    write_file("all.log", log_file(60, true) + log_file(3, false));
    // Everything fits into the transmit queue, none of it leaves; the key at
    // 1 s comes before the port is given up, and the screen says so until a
    // second key.
    LoaderIo io;
    for (char c : std::string("all.log")) kbd::script_key_after(2, kbd::plain(c));
    kbd::script_key_after(2, kbd::kEnter);
    kbd::script_key_after(2, kbd::plain('0'));
    kbd::script_key_after(2, kbd::kEnter);
    kbd::script_key_after(1000, kbd::plain('x'));
    kbd::script_key_after(1000, kbd::plain('y'));
    EXPECT_EQ(run_loader(io), kExitNotLoaded);
    // The second key was typed ahead, so the loader waits no more after its
    // last screen: the next pass shows it (as stopping the presenter does).
    pump::wait(0);
    EXPECT_TRUE(any_frame_has(18, "Sending the last commands, please wait ..."));
    EXPECT_TRUE(any_frame_has(18, "THE PORT TOOK NO BYTES FOR 5 SECONDS", attr::kAlarm));
    // Both keys were taken.
    pump::advance_ms(3000);
    EXPECT_FALSE(kbd::key_waiting());
    EXPECT_TRUE(any_frame_has(19, "60 OF 60 CHANNELS WERE NOT SENT", attr::kAlarm));
    // The failure stays on the last screen, for the terminal to keep.
    EXPECT_NE(grab().at(16, 18, 48).find("THE PORT TOOK NO BYTES FOR 5 SECONDS"), std::string::npos);
}

TEST_F(LoaderRun, StalledPortAtTheKeyboardEndsWithOneKey) {
    DeadLine line;
    ASSERT_FALSE(line.path().empty());
    setenv("KORVANE_COM1", line.path().c_str(), 1);
    write_file("m.log", log_file(3, true));
    EXPECT_EQ(run_keys({"m.log", "0"}, 8000), kExitNotLoaded);
    EXPECT_TRUE(any_frame_has(18, "THE PORT TOOK NO BYTES FOR 5 SECONDS", attr::kAlarm));
    EXPECT_TRUE(any_frame_has(19, "3 OF 3 CHANNELS WERE NOT SENT", attr::kAlarm));
    EXPECT_NE(grab().at(16, 19, 48).find("3 OF 3 CHANNELS WERE NOT SENT"), std::string::npos);
}

// ---------------------------------------------------------------- verification

// A row unlike the default one in every field, for the channel after two
// default rows: a command the receiver refuses leaves that field as the
// default row set it.
LogLine unlike_default() {
    LogLine l;
    l.freq = " 7.05000";
    l.vfo = 'B';
    l.antenna = '2';
    l.gain = 'P';
    l.agc = 'F';
    l.bw = '2';
    l.bw_decimal = '3';
    l.mode = 'C';
    l.blanker = 'N';
    l.notch = 'O';
    l.synchro = 'O';
    return l;
}

TEST_F(LoaderRun, VerificationNamesTheChannelAndFieldOfARefusedCommand) {
    struct Case {
        int step;            // of the third channel's commands: 0 frequency ... 9 synchro, 10 store
        const char* named;   // what the finding says
    };
    const Case cases[] = {
        {0, "FREQUENCY: 14.23000 INSTEAD OF 7.05000"},
        {1, "VFO: A INSTEAD OF B"},
        {2, "ANTENNA: 1 INSTEAD OF 2"},
        {3, "PREAMP/ATT: OFF INSTEAD OF PREAMP"},
        {4, "AGC: SLOW INSTEAD OF FAST"},
        {5, "BANDWIDTH: 6 KHZ INSTEAD OF 2.3 KHZ"},
        {6, "MODE: USB INSTEAD OF CW"},
        {7, "BLANKER: OFF INSTEAD OF NARROW"},
        {8, "NOTCH: OFF INSTEAD OF ON"},
        {9, "SYNCHRO: OFF INSTEAD OF ON"},
        // The store refused: the channel keeps what it held before.
        {10, "FREQUENCY: 15.00000 INSTEAD OF 7.05000"},
    };
    write_file("m.log", log_file(2, true) + log_line(unlike_default()) + "\r\n" + log_file(1, true));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        start_sim();
        // Commands count from 1: the power-on, then eleven a channel.
        sim_->receiver().refuse_command(static_cast<unsigned>(1 + 2 * kChannelSteps + c.step + 1));
        frames_.clear();
        EXPECT_EQ(run_script("m.log\n10\n"), kExitNotLoaded);
        EXPECT_NE(plain_.find(std::string("CHANNEL 12 (LINE 3): ") + c.named), std::string::npos) << plain_;
        EXPECT_NE(plain_.find("1 OF 4 CHANNELS DIFFER FROM THE FILE\n"), std::string::npos) << plain_;
        EXPECT_EQ(plain_.find("CHANNEL 10"), std::string::npos) << plain_;
        EXPECT_EQ(plain_.find("CHANNELS VERIFIED"), std::string::npos) << plain_;
        // The differences' screen.
        Frame f = grab();
        EXPECT_NE(f.at(1, 3, 80).find(std::string("CHANNEL 12 (LINE 3): ") + c.named), std::string::npos)
            << f.at(1, 3, 80);
        EXPECT_NE(f.at(1, 24, 80).find("1 OF 4 CHANNELS DIFFER FROM THE FILE"), std::string::npos);
        // Memory mode was left at the end.
        EXPECT_FALSE(rx().memory_mode());
    }
}

TEST_F(LoaderRun, VerificationGoesOnPastAChannelThatDoesNotAnswer) {
    struct Case {
        const char* what;
        int silent;          // channel whose records go unanswered
        int count;
    };
    const Case cases[] = {
        {"in the middle", 21, 5},
        {"the last one", 24, 5},
        {"the first one", 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim();
        sim_->receiver().silent_recall(c.silent);
        write_file("m.log", log_file(c.count, true));
        std::int64_t t0 = pump::now_ms();
        EXPECT_EQ(run_script("m.log\n20\n"), kExitNotLoaded);
        EXPECT_LT(pump::now_ms() - t0, 5000);
        char want[64];
        std::snprintf(want, sizeof want, "CHANNEL %02d (LINE %d): NO ANSWER\n", c.silent, c.silent - 20 + 1);
        EXPECT_NE(plain_.find(want), std::string::npos) << plain_;
        EXPECT_NE(plain_.find("1 OF 5 CHANNELS DIFFER FROM THE FILE\n"), std::string::npos) << plain_;
        // Every other channel was read and found right.
        for (int n = 20; n < 25; ++n) {
            if (n == c.silent) continue;
            EXPECT_EQ(plain_.find("CHANNEL " + std::to_string(n)), std::string::npos) << n;
        }
        // The silent channel was asked once more, after the others.
        EXPECT_EQ(received(), asked_again(loaded_bytes(20, c.count), {c.silent}));
    }
}

// A channel whose first request goes unanswered (a machine too busy to run
// the line, a record lost) is asked again, and verified when it answers.
TEST_F(LoaderRun, AChannelSilentOnceIsAskedAgainAndVerified) {
    for (int silent : {20, 22, 24}) {
        SCOPED_TRACE(silent);
        start_sim();
        sim_->receiver().silent_recall(silent);
        write_file("m.log", log_file(5, true));
        // Silent only while the first pass goes by: the fault ends once the
        // last channel's first request has been taken.
        bool cleared = false;
        const int hook = pump::every_pass([&] {
            if (cleared || received().find("C24\rRA\r") == std::string::npos) return;
            cleared = true;
            sim_->receiver().clear_faults();
        });
        EXPECT_EQ(run_script("m.log\n20\n"), kExitOk) << plain_;
        pump::unwatch(hook);
        EXPECT_TRUE(cleared);
        EXPECT_NE(plain_.find("5 OF 5 CHANNELS VERIFIED\n"), std::string::npos) << plain_;
        EXPECT_EQ(received(), asked_again(loaded_bytes(20, 5), {silent}));
    }
}

// Every field that went out is compared or reported: in FM the receiver
// shows no AGC, bandwidth, blanker, notch or synchro, so a row that sent
// them is not verified; the log's dashes send nothing and need no check.
TEST_F(LoaderRun, FieldsTheRecordCannotShowAreReportedNotVerified) {
    LogLine fm_letters;
    fm_letters.mode = 'F';
    fm_letters.agc = 'F';
    LogLine fm_dashes;
    fm_dashes.mode = 'F';
    fm_dashes.agc = fm_dashes.bw = fm_dashes.bw_decimal = fm_dashes.blanker = fm_dashes.notch = fm_dashes.synchro = '-';
    struct Case {
        const char* what;
        std::string file;
        int rc;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        {"FM with its settings' letters", log_file(1, true) + log_line(fm_letters) + "\r\n", kExitNotLoaded,
         {"CHANNEL 31 (LINE 2): NOT SHOWN IN FM, NOT VERIFIED: BANDWIDTH, AGC, BLANKER, NOTCH, SYNCHRO\n",
          "1 OF 2 CHANNELS COULD NOT BE VERIFIED\n"}},
        {"FM as the log writes it", log_file(1, true) + log_line(fm_dashes) + "\r\n", kExitOk,
         {"2 OF 2 CHANNELS VERIFIED\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_sim();
        frames_.clear();
        write_file("m.log", c.file);
        EXPECT_EQ(run_script("m.log\n30\n"), c.rc) << plain_;
        for (const std::string& s : c.said) EXPECT_NE(plain_.find(s), std::string::npos) << s << plain_;
        EXPECT_EQ(rx().channel(31).mode, r8sim::Mode::kFm);
        if (c.rc == kExitOk) continue;
        EXPECT_EQ(plain_.find("CHANNELS VERIFIED"), std::string::npos) << plain_;
        const Frame f = grab();
        EXPECT_NE(f.at(1, 1, 80).find("THESE CHANNELS COULD NOT BE VERIFIED IN FULL"), std::string::npos);
        EXPECT_NE(f.at(1, 24, 80).find("1 OF 2 CHANNELS COULD NOT BE VERIFIED"), std::string::npos);
    }
}

// The answer of a channel given up on comes after all: it belongs to that
// channel, not to the next one (which would then seem to show another
// channel, and every later one after it).
TEST_F(LoaderRun, ALateAnswerIsNoAnswerForTheNextChannel) {
    start_sim();
    sim_->receiver().silent_recall(21);
    write_file("m.log", log_file(5, true));
    bool injected = false;
    const int hook = pump::every_pass([&] {
        if (injected || rx().current_channel() != 23) return;
        injected = true;
        r8sim::Receiver late = rx();  // channel 21's record, as it would have come
        late.set_current_channel(21);
        sim_->inject(late.status_record());
    });
    EXPECT_EQ(run_script("m.log\n20\n"), kExitNotLoaded);
    pump::unwatch(hook);
    EXPECT_TRUE(injected);
    EXPECT_NE(plain_.find("CHANNEL 21 (LINE 2): NO ANSWER\n"), std::string::npos) << plain_;
    EXPECT_NE(plain_.find("1 OF 5 CHANNELS DIFFER FROM THE FILE\n"), std::string::npos) << plain_;
    EXPECT_EQ(plain_.find("INSTEAD"), std::string::npos) << plain_;
}

// A channel stored wrong, and many of them: the differences come a page at
// a time at the keyboard, and all at once as plain lines.
TEST_F(LoaderRun, ManyDifferencesArePaged) {
    start_sim();
    for (int n = 0; n < 30; ++n) sim_->receiver().bad_store(n * 3);
    write_file("all.log", log_file(100, true));
    type_keys({kbd::plain('a'), kbd::plain('l'), kbd::plain('l'), kbd::plain('.'), kbd::plain('l'), kbd::plain('o'),
               kbd::plain('g'), kbd::kEnter});
    // One key while loading, then page on, back, on, and end.
    kbd::script_key_after(500, kbd::plain('x'));
    kbd::script_key_after(9000, kbd::kPgDn);
    kbd::script_key_after(100, kbd::kPgUp);
    kbd::script_key_after(100, kbd::kPgDn);
    kbd::script_key_after(100, kbd::plain('q'));
    EXPECT_EQ(run_loader(LoaderIo{}), kExitNotLoaded);
    settle();
    EXPECT_FALSE(kbd::key_waiting());
    bool first_page = false, second_page = false;
    for (const Frame& f : frames_) {
        if (f.at(1, 25, 80).find("PAGE 1 OF 2") != std::string::npos &&
            f.at(1, 3, 80).find("CHANNEL 00 (LINE 1): FREQUENCY: 14.23100 INSTEAD OF 14.23000") != std::string::npos)
            first_page = true;
        if (f.at(1, 25, 80).find("PAGE 2 OF 2") != std::string::npos &&
            f.at(1, 3, 80).find("CHANNEL 57 (LINE 58):") != std::string::npos)
            second_page = true;
    }
    EXPECT_TRUE(first_page);
    EXPECT_TRUE(second_page);
    Frame f = grab();
    EXPECT_NE(f.at(1, 25, 80).find("PAGE 2 OF 2"), std::string::npos) << f.at(1, 25, 80);
    EXPECT_NE(f.at(1, 24, 80).find("30 OF 100 CHANNELS DIFFER FROM THE FILE"), std::string::npos);

    start_sim();
    for (int n = 0; n < 30; ++n) sim_->receiver().bad_store(n * 3);
    EXPECT_EQ(run_script("all.log\n"), kExitNotLoaded);
    for (int n = 0; n < 100; ++n) {
        char line[32];
        std::snprintf(line, sizeof line, "CHANNEL %02d (LINE %d):", n, n + 1);
        EXPECT_EQ(plain_.find(line) != std::string::npos, n % 3 == 0 && n < 90) << n;
    }
}

TEST_F(LoaderRun, NoVerifySkipsTheReadingBack) {
    start_sim();
    sim_->receiver().bad_store(3);
    write_file("m.log", log_file(2, true));
    std::FILE* in = std::tmpfile();
    std::fputs("m.log\n3\n", in);
    std::rewind(in);
    LoaderIo io;
    io.lines_in = in;
    io.verify = false;
    EXPECT_EQ(run_loader(io), kExitOk);
    std::fclose(in);
    settle();
    EXPECT_EQ(received(), kPowerOn + channel_bytes("14.23000", 3) + channel_bytes("14.23000", 4));
}

// ---------------------------------------------------------------- backup

// Channel n of a receiver whose channels are all different, every setting
// in turn.
template <typename E, std::size_t N>
E nth(const E (&values)[N], int i) {
    return values[static_cast<std::size_t>(i) % N];
}

r8sim::Setup known_setup(int n) {
    using namespace r8sim;
    constexpr Mode kModes[] = {Mode::kUsb, Mode::kLsb, Mode::kRtty, Mode::kCw, Mode::kFm, Mode::kAm};
    constexpr Bandwidth kWidths[] = {Bandwidth::k6, Bandwidth::k4, Bandwidth::k2_3, Bandwidth::k1_8,
                                     Bandwidth::k0_5};
    constexpr Agc kAgcs[] = {Agc::kOff, Agc::kSlow, Agc::kFast};
    constexpr Gain kGains[] = {Gain::kOff, Gain::kAttenuator, Gain::kPreamp};
    constexpr Blanker kBlankers[] = {Blanker::kOff, Blanker::kNarrow, Blanker::kWide};
    constexpr Vfo kVfos[] = {Vfo::kA, Vfo::kB};
    constexpr Antenna kAntennas[] = {Antenna::k1, Antenna::k2, Antenna::kThird};
    Setup s;
    s.freq_10hz = 10000 + static_cast<std::uint32_t>(n) * 29989u % 2989999u;
    s.mode = nth(kModes, n);
    s.bandwidth = nth(kWidths, n / 6);
    s.agc = nth(kAgcs, n);
    s.gain = nth(kGains, n / 3);
    s.blanker = nth(kBlankers, n / 9);
    s.vfo = nth(kVfos, n);
    s.antenna = nth(kAntennas, n / 2);
    s.notch = n % 4 == 1;
    s.synchro = n % 5 == 2;
    return s;
}

const LogStamp kStamp{2026, 12, 20, 12, 0, 0};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class BackupRun : public LoaderRun {
  protected:
    int backup(const std::string& path, bool force = false, std::FILE* data = nullptr) {
        std::FILE* out = std::tmpfile();
        BackupIo io;
        io.path = path;
        io.force = force;
        io.plain_out = out;
        io.stamp = &kStamp;
        if (data) io.data_out = data;
        int rc = run_backup(io);
        std::rewind(out);
        plain_.clear();
        int c;
        while ((c = std::fgetc(out)) != EOF) plain_ += static_cast<char>(c);
        std::fclose(out);
        settle();
        return rc;
    }
    void fill_known() {
        for (int n = 0; n < 100; ++n) sim_->receiver().set_channel(n, known_setup(n));
    }
};

TEST_F(BackupRun, KnownChannelsGiveTheGoldenFile) {
    start_sim();
    fill_known();
    EXPECT_EQ(backup("b.log"), kExitOk) << plain_;
    const std::string golden = slurp(CHANLOAD_TEST_DATA "/backup_known.log");
    ASSERT_EQ(golden.size(), 100u * 82);
    EXPECT_EQ(slurp("b.log"), golden);
    // What went out: the power-on, and every channel recalled and asked for.
    EXPECT_EQ(received(), kPowerOn + check_bytes(0, 100));
    EXPECT_FALSE(rx().memory_mode());
    EXPECT_NE(plain_.find("0 of 100 channels read\n10 of 100 channels read\n"), std::string::npos) << plain_;
    EXPECT_NE(plain_.find("100 of 100 channels read\n100 CHANNELS WRITTEN TO b.log\n"), std::string::npos) << plain_;
    EXPECT_NE(grab().at(16, 18, 48).find("100 CHANNELS WRITTEN TO b.log"), std::string::npos);

    // The same on standard output.
    std::FILE* data = std::tmpfile();
    EXPECT_EQ(backup("-", false, data), kExitOk);
    std::rewind(data);
    std::string written;
    for (int c; (c = std::fgetc(data)) != EOF;) written += static_cast<char>(c);
    std::fclose(data);
    EXPECT_EQ(written, golden);
}

// Backup, load the file into another receiver, back that one up: the same
// file, and the load verified every channel.
TEST_F(BackupRun, RoundTripGivesTheSameFile) {
    start_sim();
    fill_known();
    ASSERT_EQ(backup("first.log"), kExitOk) << plain_;
    start_sim();
    EXPECT_EQ(run_script("first.log\n"), kExitOk) << plain_;
    EXPECT_NE(plain_.find("100 OF 100 CHANNELS VERIFIED\n"), std::string::npos) << plain_;
    ASSERT_EQ(backup("second.log"), kExitOk) << plain_;
    EXPECT_EQ(slurp("second.log"), slurp("first.log"));
    // Every setting the records can show came back.
    for (int n = 0; n < 100; ++n) {
        const r8sim::Setup want = known_setup(n), got = rx().channel(n);
        EXPECT_EQ(got.freq_10hz, want.freq_10hz) << n;
        EXPECT_EQ(got.mode, want.mode) << n;
        EXPECT_EQ(got.vfo, want.vfo) << n;
        EXPECT_EQ(got.antenna, want.antenna) << n;
        EXPECT_EQ(got.gain, want.gain) << n;
        if (want.mode != r8sim::Mode::kFm) {
            EXPECT_EQ(got, want) << n;
        }
    }
}

TEST_F(BackupRun, ExistingFileStaysWithoutForce) {
    start_sim();
    fill_known();
    write_file("b.log", "keep me\r\n");
    EXPECT_EQ(backup("b.log"), kExitNotLoaded);
    EXPECT_EQ(slurp("b.log"), "keep me\r\n");
    EXPECT_EQ(received(), "");   // refused before the port was opened
    EXPECT_NE(plain_.find("THE FILE EXISTS: NOTHING WAS READ\n--force replaces it\n"), std::string::npos) << plain_;

    EXPECT_EQ(backup("b.log", true), kExitOk) << plain_;
    EXPECT_EQ(slurp("b.log"), slurp(CHANLOAD_TEST_DATA "/backup_known.log"));
}

TEST_F(BackupRun, ChannelThatDoesNotAnswerMeansNoFile) {
    start_sim();
    fill_known();
    sim_->receiver().silent_recall(42);
    std::int64_t t0 = pump::now_ms();
    EXPECT_EQ(backup("b.log"), kExitNotLoaded);
    EXPECT_LT(pump::now_ms() - t0, 10000);
    EXPECT_FALSE(std::filesystem::exists("b.log"));
    EXPECT_NE(plain_.find("1 CHANNEL DID NOT ANSWER: NO BACKUP WAS WRITTEN\nNOT ANSWERED: 42\n"), std::string::npos)
        << plain_;
    // Nothing was left behind in the folder.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.path().filename() != "r8init.in1";
    EXPECT_EQ(files, 0);

    // A port that cannot be used.
    setenv("KORVANE_COM1", (dir_ / "no-such-device").c_str(), 1);
    EXPECT_EQ(backup("b.log"), kExitNotLoaded);
    EXPECT_NE(plain_.find("THE SERIAL PORT COULD NOT BE USED\nNO BACKUP WAS WRITTEN\n"), std::string::npos) << plain_;
    EXPECT_FALSE(std::filesystem::exists("b.log"));
}

// --force replaces a regular file only: a FIFO, a link, a device or a
// folder under the name is refused before anything is read, and stays as
// it was.
TEST_F(BackupRun, ForceReplacesOnlyARegularFile) {
    write_file("kept.log", "kept\r\n");
    write_file(dir_.parent_path() / (dir_.filename().string() + "-outside.log"), "outside\r\n");
    const std::filesystem::path outside = dir_.parent_path() / (dir_.filename().string() + "-outside.log");
    struct Case {
        const char* what;
        std::function<bool()> make;   // false: cannot be made here (skipped)
        std::function<void()> still_there;
    };
    namespace fs = std::filesystem;
    const Case cases[] = {
        {"a FIFO", [] { return mkfifo("b.log", 0600) == 0; }, [] { EXPECT_TRUE(fs::is_fifo("b.log")); }},
        {"a link to a file in the folder",
         [] {
             fs::create_symlink("kept.log", "b.log");
             return true;
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink("b.log"));
             EXPECT_EQ(slurp("kept.log"), "kept\r\n");
         }},
        {"a link out of the folder",
         [&] {
             fs::create_symlink(outside, "b.log");
             return true;
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink("b.log"));
             EXPECT_EQ(slurp(outside), "outside\r\n");
         }},
        {"a link to nowhere",
         [] {
             fs::create_symlink("nowhere.log", "b.log");
             return true;
         },
         [] {
             EXPECT_TRUE(fs::is_symlink("b.log"));
             EXPECT_FALSE(fs::exists("nowhere.log"));
         }},
        {"a character device (as /dev/null)", [] { return mknod("b.log", S_IFCHR | 0600, makedev(1, 3)) == 0; },
         [] { EXPECT_TRUE(fs::is_character_file("b.log")); }},
        {"a folder",
         [] {
             fs::create_directory("b.log");
             return true;
         },
         [] { EXPECT_TRUE(fs::is_directory("b.log")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all("b.log");
        if (!c.make()) {
            std::printf("skipped: %s cannot be made here\n", c.what);
            continue;
        }
        start_sim();
        fill_known();
        EXPECT_EQ(backup("b.log", true), kExitNotLoaded);
        EXPECT_EQ(received(), "");
        EXPECT_NE(plain_.find("NOT A REGULAR FILE: NOTHING WAS READ\n--force replaces only a regular file\n"),
                  std::string::npos)
            << plain_;
        c.still_there();
        // Nothing was left beside it.
        for (auto& e : fs::directory_iterator("."))
            EXPECT_EQ(e.path().filename().string().rfind(".b.log", 0), std::string::npos) << e.path();
    }
    fs::remove(outside);
}

// On a noisy line a lost or spoilt answer is asked for again, and the
// backup holds every channel as the receiver does.
TEST_F(BackupRun, NoisyLineStillGivesEveryChannelRight) {
    const std::string golden = slurp(CHANLOAD_TEST_DATA "/backup_known.log");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::filesystem::remove("b.log");
        start_sim({.noise = 0.05, .seed = seed});
        fill_known();
        ASSERT_EQ(backup("b.log"), kExitOk) << plain_;
        // The noise did spoil answers: some channels were asked again.
        EXPECT_GT(received().size(), (kPowerOn + check_bytes(0, 100)).size());
        EXPECT_EQ(received().substr(0, kPowerOn.size() + 700), (kPowerOn + check_bytes(0, 100)).substr(0, kPowerOn.size() + 700));
        // Field by field, every channel as the receiver holds it.
        const std::string b = slurp("b.log");
        ASSERT_EQ(b.size(), golden.size());
        for (int n = 0; n < 100; ++n)
            EXPECT_EQ(b.substr(static_cast<std::size_t>(n) * 82, 82), golden.substr(static_cast<std::size_t>(n) * 82, 82))
                << "channel " << n;
    }
}

// The record's position 19 ("#" while a signal is present) is carried into
// the line's frequency field as the log does; the loader does not read it.
TEST_F(BackupRun, SignalMarkIsCarriedAndIgnoredWhenLoading) {
    start_sim();
    fill_known();
    sim_->receiver().add_signal(known_setup(5).freq_10hz);
    ASSERT_EQ(backup("b.log"), kExitOk) << plain_;
    const std::string b = slurp("b.log");
    ASSERT_EQ(b.size(), 8200u);
    EXPECT_EQ(b[5 * 82 + 32], '#');
    EXPECT_EQ(b[4 * 82 + 32], ' ');
    start_sim();
    EXPECT_EQ(run_script("b.log\n"), kExitOk) << plain_;
    EXPECT_EQ(rx().channel(5), known_setup(5));
}

// ---------------------------------------------------------------- the spreadsheet file

// Backup to a spreadsheet file, load it into another receiver, back that one
// up: every channel verified, the same file, and the names kept on the PC.
TEST_F(BackupRun, CsvRoundTripVerifiesEveryChannelAndKeepsTheNames) {
    start_sim();
    fill_known();
    const std::string names = "07 BBC WORLD\r\n42 Espa\xF1" "a, \"Norte\"\r\n99 LAST\r\n";
    write_file(r8::kChannelNamesFile, names);
    ASSERT_EQ(backup("first.csv"), kExitOk) << plain_;
    const std::string first = slurp("first.csv");
    EXPECT_TRUE(first.starts_with(
        "channel,frequency_mhz,mode,bandwidth_khz,agc,gain,blanker,vfo,antenna,notch,sync,name\r\n00,"));
    EXPECT_NE(first.find(",\"Espa\xC3\xB1" "a, \"\"Norte\"\"\"\r\n43,"), std::string::npos) << first;
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 101);

    std::filesystem::remove(r8::kChannelNamesFile);
    start_sim();
    EXPECT_EQ(run_script("first.csv\n"), kExitOk) << plain_;
    EXPECT_EQ(plain_.find("start loading"), std::string::npos) << plain_;
    EXPECT_NE(plain_.find("100 OF 100 CHANNELS VERIFIED\n"), std::string::npos) << plain_;
    EXPECT_EQ(slurp(r8::kChannelNamesFile), names);
    for (int n = 0; n < 100; ++n) {
        const r8sim::Setup want = known_setup(n), got = rx().channel(n);
        EXPECT_EQ(got.freq_10hz, want.freq_10hz) << n;
        EXPECT_EQ(got.mode, want.mode) << n;
        if (want.mode != r8sim::Mode::kFm) {
            EXPECT_EQ(got, want) << n;
        }
    }
    ASSERT_EQ(backup("second.csv"), kExitOk) << plain_;
    EXPECT_EQ(slurp("second.csv"), first);
    ASSERT_EQ(backup("b.log"), kExitOk) << plain_;
    EXPECT_EQ(slurp("b.log"), slurp(CHANLOAD_TEST_DATA "/backup_known.log"));
}

// A file as a spreadsheet saves it after editing: a byte-order mark, LF,
// columns moved and added, quotes, a few rows in any order.  Each row goes
// into the channel it names, and the names of other channels stay.
TEST_F(LoaderRun, CsvRowsGoIntoTheChannelsTheyName) {
    start_sim();
    write_file(r8::kChannelNamesFile, "10 KEPT\r\n42 OLD\r\n");
    write_file("edited.CSV", "\xEF\xBB\xBF" "Name,channel,Notes,frequency_mhz,mode,bandwidth_khz,agc,gain,blanker,vfo,antenna,"
                             "notch,sync\n"
                             "\"Radio \"\"X\"\"\",42,\"a, b\",14.23,USB,6,slow,off,off,a,1,off,Off\n"
                             "NEW THREE,3,,7.05000,\"USB\",6,slow,off,off,a,1,off,Off\n");
    EXPECT_EQ(run_script("edited.CSV\n"), kExitOk) << plain_;
    EXPECT_EQ(received(), kPowerOn + channel_bytes("14.23000", 42) + channel_bytes("07.05000", 3) +
                              "C42\rRA\rC03\rRA\rF\r");
    EXPECT_NE(plain_.find("2 OF 2 CHANNELS VERIFIED\n"), std::string::npos) << plain_;
    EXPECT_EQ(rx().channel(3).freq_10hz, 705000u);
    EXPECT_EQ(slurp(r8::kChannelNamesFile), "03 NEW THREE\r\n10 KEPT\r\n42 Radio \"X\"\r\n");
}

// A bad value refuses the whole file before the port is opened, naming its
// row and column; the names stay as they were.
TEST_F(LoaderRun, CsvBadValueSendsNothingAndNamesItsRowAndColumn) {
    start_sim();
    write_file(r8::kChannelNamesFile, "10 KEPT\r\n");
    write_file("bad.csv", "channel,frequency_mhz,mode,bandwidth_khz,agc,gain,blanker,vfo,antenna,notch,sync,name\r\n"
                          "1,14.23,USB,6,slow,off,off,a,1,off,Off,ONE\r\n"
                          "2,14.23,XYZ,6,slow,off,off,a,1,off,Off,TWO\r\n");
    EXPECT_EQ(run_script("bad.csv\n"), kExitNotLoaded);
    EXPECT_EQ(received(), "");
    EXPECT_NE(plain_.find("ROW 3 OF THE FILE CANNOT BE LOADED:"), std::string::npos) << plain_;
    EXPECT_NE(plain_.find("COLUMN mode: \"XYZ\" IS NONE OF USB LSB RTTY CW FM AM -"), std::string::npos) << plain_;
    EXPECT_NE(plain_.find("NOTHING WAS SENT TO THE RECEIVER"), std::string::npos) << plain_;
    EXPECT_EQ(slurp(r8::kChannelNamesFile), "10 KEPT\r\n");
    // CHANNEL.NAM that cannot be replaced: nothing is sent either.
    std::filesystem::remove(r8::kChannelNamesFile);
    ASSERT_EQ(mkfifo(r8::kChannelNamesFile, 0600), 0);
    write_file("good.csv", "channel,frequency_mhz,mode,bandwidth_khz,agc,gain,blanker,vfo,antenna,notch,sync,name\r\n"
                           "1,14.23,USB,6,slow,off,off,a,1,off,Off,ONE\r\n");
    EXPECT_EQ(run_script("good.csv\n"), kExitNotLoaded);
    EXPECT_EQ(received(), "");
    EXPECT_NE(plain_.find("THE NAMES CANNOT BE KEPT IN CHANNEL.NAM:"), std::string::npos) << plain_;
}

// The spreadsheet backup is written as the log backup is: an existing file
// is replaced only with --force, through a temporary file renamed into place.
TEST_F(BackupRun, CsvBackupReplacesAFileOnlyWithForce) {
    start_sim();
    fill_known();
    write_file("b.csv", "keep me\r\n");
    EXPECT_EQ(backup("b.csv"), kExitNotLoaded);
    EXPECT_EQ(slurp("b.csv"), "keep me\r\n");
    EXPECT_EQ(received(), "");
    EXPECT_EQ(backup("b.csv", true), kExitOk) << plain_;
    EXPECT_TRUE(slurp("b.csv").starts_with("channel,frequency_mhz,"));
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.path().filename() != "r8init.in1";
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace chanload
