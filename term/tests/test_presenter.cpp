// The presenter: colour mapping, and through a pseudo-terminal
// its paced minimal output, the size notice and giving the terminal back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "pc/keyboard.h"
#include "pc/pc.h"
#include "term/cell_look.h"
#include "term/presenter.h"
#include "pump/pump.h"
#include "tests/pc_testing.h"
#include "vt_screen.h"

namespace {

using screen_testing::VirtualPc;

DisplayView colour_view(bool blink) {
    VirtualPc pc;
    DisplayView v = pc_display();
    v.blink = blink;
    return v;
}

TEST(Colours, SixteenForegroundsOnEightBackgroundsOrSixteenWithoutBlink) {
    struct Case {
        std::uint8_t attr;
        bool blink_on;
        int colours;
        int fg, bg;
        bool bold, blink;
    };
    const Case cases[] = {
        {0x1E, true, 16, 14, 1, false, false},   // yellow on blue
        {0x1E, true, 8, 6, 1, true, false},      // 8 colours: bright as bold
        {0x9E, true, 16, 14, 1, false, true},    // bit 7 blinks
        {0x9E, false, 16, 14, 9, false, false},  // or gives the bright background
        {0x9E, false, 8, 6, 1, true, false},     // 8 colours: the nearest
        {0x4F, true, 16, 15, 4, false, false},
        {0x07, true, 16, 7, 0, false, false},
        {0x70, true, 16, 0, 7, false, false},
    };
    for (const Case& c : cases) {
        term::CellLook l = term::look_of('A', c.attr, colour_view(c.blink_on), c.colours);
        EXPECT_EQ(l.fg, c.fg) << std::hex << int(c.attr) << " colours " << c.colours;
        EXPECT_EQ(l.bg, c.bg) << std::hex << int(c.attr);
        EXPECT_EQ(l.bold, c.bold) << std::hex << int(c.attr);
        EXPECT_EQ(l.blink, c.blink) << std::hex << int(c.attr);
    }
}

TEST(Colours, MonochromeMonitorAttributes) {
    VirtualPc pc(DisplayProfile::kMda);
    DisplayView v = pc_display();
    ASSERT_TRUE(v.mono);
    struct Case {
        std::uint8_t attr;
        bool visible, bold, underline, reverse, blink;
    };
    const Case cases[] = {
        {0x07, true, false, false, false, false}, {0x0F, true, true, false, false, false},
        {0x01, true, false, true, false, false},  {0x09, true, true, true, false, false},
        {0x70, true, false, false, true, false},  {0x00, false, false, false, false, false},
        {0x87, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        term::CellLook l = term::look_of('M', c.attr, v, 16);
        EXPECT_EQ(l.glyph == U'M', c.visible) << std::hex << int(c.attr);
        EXPECT_EQ(l.bold, c.bold) << std::hex << int(c.attr);
        EXPECT_EQ(l.underline, c.underline) << std::hex << int(c.attr);
        EXPECT_EQ(l.reverse, c.reverse) << std::hex << int(c.attr);
        EXPECT_EQ(l.blink, c.blink) << std::hex << int(c.attr);
    }
}

TEST(Colours, DisabledDisplayAndZeroedPaletteShowNothing) {
    VirtualPc pc;
    DisplayView v = pc_display();
    v.enabled = false;
    EXPECT_EQ(term::look_of('X', 0x1E, v, 16).glyph, U' ');
    DisplayView z = pc_display();
    for (auto& c : z.colours) c = 0;
    term::CellLook l = term::look_of('X', 0x1E, z, 16);
    EXPECT_EQ(l.fg, 0);
    EXPECT_EQ(l.bg, 0);
}

// ---------------------------------------------------------------- through a pty

class PtyTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("LC_ALL", "C.UTF-8", 1);
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        resize(80, 25);
        tcgetattr(slave_, &before_);
        drainer_ = std::thread([this] { drain(); });
    }
    void TearDown() override {
        presenter::stop();
        stop_ = true;
        drainer_.join();
        close(slave_);
        close(master_);
    }
    void resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = std::uint16_t(cols);
        ws.ws_row = std::uint16_t(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }
    void drain() {
        char buf[4096];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 5) <= 0) continue;
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) continue;
            std::lock_guard<std::mutex> l(mu_);
            seen_.append(buf, std::size_t(n));
            total_ += std::uint64_t(n);
        }
    }
    // What the terminal received, once everything the presenter wrote has
    // come through the pty.
    std::string seen() {
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> l(mu_);
                if (total_ >= presenter::bytes_written() - base_) return seen_;
            }
            usleep(5000);
        }
        std::lock_guard<std::mutex> l(mu_);
        return seen_;
    }
    // Waits up to 2 s for text written by another process.
    bool wait_for(std::string_view text) {
        for (int i = 0; i < 400; ++i) {
            {
                std::lock_guard<std::mutex> l(mu_);
                if (seen_.find(text) != std::string::npos) return true;
            }
            usleep(5000);
        }
        return false;
    }
    void clear_seen() {
        seen();
        std::lock_guard<std::mutex> l(mu_);
        seen_.clear();
    }
    bool start() { return presenter::start_on(slave_, slave_, "xterm-256color"); }
    // Forks with the drainer stopped: a child forked while another thread
    // holds the allocator's lock would wait for it forever.
    pid_t fork_alone() {
        stop_ = true;
        drainer_.join();
        const pid_t child = fork();
        if (child != 0) {
            stop_ = false;
            drainer_ = std::thread([this] { drain(); });
        }
        return child;
    }

    int master_ = -1, slave_ = -1;
    termios before_{};
    std::thread drainer_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;
    std::string seen_;
    std::uint64_t total_ = 0;
    std::uint64_t base_ = presenter::bytes_written();  // earlier tests' bytes
};

void poke_cell(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    pokeb(0xB800, std::uint16_t((row * 80 + col) * 2), ch);
    pokeb(0xB800, std::uint16_t((row * 80 + col) * 2 + 1), attr);
}

TEST_F(PtyTerminal, OneCellChangeCostsAFewDozenBytesNotARepaint) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    presenter::flush();
    const std::uint64_t b0 = presenter::bytes_written();
    clear_seen();

    poke_cell(40, 12, 0x04, 0x1E);  // ♦ yellow on blue
    presenter::flush();
    const std::uint64_t one = presenter::bytes_written() - b0;
    EXPECT_GT(one, 0u);
    EXPECT_LT(one, 64u) << "one cell";
    EXPECT_NE(seen().find("\xe2\x99\xa6"), std::string::npos) << "U+2666 was sent";

    presenter::flush();  // nothing changed: nothing sent
    EXPECT_EQ(presenter::bytes_written() - b0, one);

    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) poke_cell(c, r, std::uint8_t('A' + (r + c) % 26), std::uint8_t(0x10 + c % 7));
    const std::uint64_t b1 = presenter::bytes_written();
    presenter::flush();
    const std::uint64_t full = presenter::bytes_written() - b1;
    EXPECT_GT(full, 2000u) << "a full repaint";
    std::printf("[ figures  ] one cell: %llu bytes; full repaint: %llu bytes\n",
                static_cast<unsigned long long>(one), static_cast<unsigned long long>(full));
}

TEST_F(PtyTerminal, WithoutUnicodeBoxCharactersUseTheLineDrawingSet) {
    setenv("LC_ALL", "C", 1);
    VirtualPc pc;
    ASSERT_TRUE(start());
    presenter::flush();
    clear_seen();
    poke_cell(10, 10, 0xC4, 0x07);  // horizontal line
    poke_cell(11, 10, 0x82, 0x07);  // e acute
    presenter::flush();
    const std::string out = seen();
    EXPECT_NE(out.find("\x1b(0"), std::string::npos) << "the line-drawing set";
    EXPECT_NE(out.find('q'), std::string::npos) << "its horizontal line";
    EXPECT_NE(out.find('e'), std::string::npos);
    EXPECT_EQ(out.find("\xe2"), std::string::npos) << "no UTF-8";
}

TEST_F(PtyTerminal, EightColourTerminalShowsBrightForegroundAsBold) {
    VirtualPc pc;
    ASSERT_TRUE(presenter::start_on(slave_, slave_, "xterm"));
    presenter::flush();
    clear_seen();
    poke_cell(0, 0, 'H', 0x0E);  // yellow: brown made bold
    presenter::flush();
    const std::string out = seen();
    EXPECT_TRUE(out.find("\x1b[1m") != std::string::npos || out.find(";1m") != std::string::npos)
        << testing::PrintToString(out);
    EXPECT_NE(out.find("33m"), std::string::npos) << testing::PrintToString(out);
}

TEST_F(PtyTerminal, ABurstOfWritesBecomesOneUpdateWithin20ms) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    presenter::flush();
    const std::uint64_t b0 = presenter::bytes_written();
    poke_cell(0, 0, 'x', 0x07);
    pump::poll_once();  // the pass notices the change
    for (int i = 1; i < 30; ++i) {
        poke_cell(i, 0, 'x', 0x07);
        pump::advance_ms(0);
    }
    pump::advance_ms(5);
    EXPECT_EQ(presenter::bytes_written(), b0) << "not yet: writes are gathered";
    pump::advance_ms(6);
    const std::uint64_t b1 = presenter::bytes_written();
    EXPECT_GT(b1, b0) << "shown within 20 ms";
    EXPECT_NE(seen().find("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), std::string::npos) << "the burst went out as one run";
    pump::advance_ms(50);
    EXPECT_EQ(presenter::bytes_written(), b1);
}

TEST_F(PtyTerminal, ALoneChangeAfterAQuietSpellIsShownInTheSamePass) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    presenter::flush();
    pump::advance_ms(50);
    const std::uint64_t b0 = presenter::bytes_written();
    poke_cell(5, 5, 'k', 0x07);
    pump::poll_once();
    EXPECT_GT(presenter::bytes_written(), b0) << "a key's change waits for no flush delay";
    EXPECT_NE(seen().find('k'), std::string::npos);
}

TEST_F(PtyTerminal, CursorFollowsTheShownPageAndHidesOnShape20h) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    presenter::flush();
    clear_seen();
    Regs r;
    r.ax = 0x0200;
    r.dx = 0x0A05;  // row 10, column 5 of page 0
    int10(r);
    presenter::flush();
    EXPECT_NE(seen().find("\x1b[11;6H"), std::string::npos) << "cursor moved there";
    clear_seen();
    r = Regs{};
    r.ax = 0x0200;
    r.bx = 0x0100;  // page 1 is not shown: nothing moves
    r.dx = 0x0000;
    int10(r);
    presenter::flush();
    EXPECT_EQ(seen().find("\x1b[1;1H"), std::string::npos);
    clear_seen();
    r = Regs{};
    r.ax = 0x0100;
    r.cx = 0x2100;
    int10(r);
    presenter::flush();
    EXPECT_NE(seen().find("\x1b[?25l"), std::string::npos) << "cursor hidden";
}

// The program paints its first frame after starting the presenter: that
// frame goes out in the first pass, with no blank frame before it holding
// it back for the flush delay.
TEST_F(PtyTerminal, TheFirstFrameGoesOutWholeInTheFirstPass) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    EXPECT_EQ(seen().find("\x1b[2J"), std::string::npos) << "nothing drawn before the program paints";
    poke_cell(0, 0, 'K', 0x07);
    poke_cell(79, 24, 'Z', 0x07);
    pump::poll_once();
    EXPECT_NE(seen().find('K'), std::string::npos);
    EXPECT_NE(seen().find('Z'), std::string::npos);
}

// The terminal sees full-screen mode entered once, one clear, then the
// frame: no blank frame before it.
TEST_F(PtyTerminal, TheTerminalSeesFullScreenModeOnceThenOneClearThenTheFrame) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    poke_cell(40, 12, 'K', 0x07);
    presenter::flush();
    const std::string out = seen();
    const auto count = [&out](std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("\x1b[?1049h"), 1u) << testing::PrintToString(out);
    EXPECT_EQ(count("\x1b[?1049l"), 0u) << "full-screen mode never left";
    EXPECT_EQ(count("\x1b[2J"), 1u);
    EXPECT_LT(out.find("\x1b[?1049h"), out.find("\x1b[2J"));
    EXPECT_LT(out.find("\x1b[2J"), out.find('K'));
}

// Colour pairs are made as cells first need them, also after the first
// frame: each shows its own colours.
TEST_F(PtyTerminal, ColoursFirstUsedLaterShowTheirOwnColours) {
    VirtualPc pc;
    poke_cell(0, 0, 'a', 0x1E);  // yellow on blue
    ASSERT_TRUE(start());
    presenter::flush();
    EXPECT_NE(seen().find("\x1b[93m\x1b[44ma"), std::string::npos);
    clear_seen();
    poke_cell(1, 0, 'b', 0x4F);  // bright white on red
    poke_cell(2, 0, 'c', 0x1E);
    poke_cell(3, 0, 'd', 0x72);  // green on grey
    presenter::flush();
    const std::string out = seen();
    EXPECT_NE(out.find("\x1b[97m\x1b[41mb"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("\x1b[93m\x1b[44mc"), std::string::npos) << testing::PrintToString(out);
    EXPECT_NE(out.find("\x1b[32m\x1b[47md"), std::string::npos) << testing::PrintToString(out);
}

TEST_F(PtyTerminal, SmallTerminalShowsANoticeThenThePictureWhenLargeEnough) {
    VirtualPc pc;
    resize(60, 20);
    poke_cell(0, 0, 'K', 0x07);
    ASSERT_TRUE(start());
    pump::poll_once();  // the first pass draws: the notice, as the screen is too small
    EXPECT_NE(seen().find("Please make this window at least 80 x 25"), std::string::npos);
    clear_seen();
    resize(80, 25);
    raise(SIGWINCH);
    pump::poll_once();
    pump::advance_ms(20);
    EXPECT_NE(seen().find('K'), std::string::npos);
}

TEST_F(PtyTerminal, StopGivesTheTerminalBackAsFound) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    termios during{};
    tcgetattr(slave_, &during);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    presenter::stop();
    EXPECT_FALSE(presenter::running());
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_EQ(after.c_oflag, before_.c_oflag);
    presenter::stop();  // twice is harmless
}

TEST_F(PtyTerminal, TerminationSignalGivesTheTerminalBackThenEndsTheProgram) {
    // Every signal whose default ends the process, not only the usual three.
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGABRT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE}) {
        pid_t child = fork_alone();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!start()) _exit(3);
            raise(sig);
            _exit(4);  // not reached: the signal's default action ends the program
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << sig << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        termios after{};
        tcgetattr(slave_, &after);
        EXPECT_EQ(after.c_lflag, before_.c_lflag) << sig;
        EXPECT_TRUE(wait_for("\x1b[?1049l")) << "left the full-screen mode";
        EXPECT_TRUE(wait_for("\x1b[?25h")) << "cursor shown again";
        std::lock_guard<std::mutex> l(mu_);
        seen_.clear();
    }
}

// Waits up to 2 s for the child to end (or, with WUNTRACED, to stop); a
// child that does neither is killed, so a failing test cannot hang.
bool wait_child(pid_t child, int* status, int flags = 0) {
    for (int i = 0; i < 400; ++i) {
        if (waitpid(child, status, flags | WNOHANG) == child) return true;
        usleep(5000);
    }
    kill(child, SIGKILL);
    waitpid(child, status, 0);
    return false;
}

// A program that draws every key it reads into the top row until "q".
[[noreturn]] void echo_keys_until_q() {
    pc_reset(DisplayProfile::kVga);
    const char* hello = "HELLO";
    for (int i = 0; hello[i]; ++i) poke_cell(i, 0, std::uint8_t(hello[i]), 0x07);
    for (int col = 10;; ++col) {
        const std::uint16_t k = kbd::read_key();
        if ((k & 0xFF) == 'q') std::exit(0);
        poke_cell(col, 0, std::uint8_t(k & 0xFF), 0x07);
    }
}

TEST_F(PtyTerminal, StopFromOutsideGivesTheTerminalBackAndContinueTakesItAgain) {
    pid_t child = fork_alone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A group of its own under this one, as a shell's job: a group with
        // no parent outside it is orphaned, and the kernel drops its stops.
        setpgid(0, 0);
        if (!start()) _exit(3);
        echo_keys_until_q();
    }
    ASSERT_TRUE(wait_for("HELLO"));
    kill(child, SIGTSTP);
    int status = 0;
    ASSERT_TRUE(wait_child(child, &status, WUNTRACED) && WIFSTOPPED(status));
    termios stopped{};
    tcgetattr(slave_, &stopped);
    EXPECT_EQ(stopped.c_lflag, before_.c_lflag) << "the shell gets its modes while the program is stopped";
    EXPECT_EQ(stopped.c_iflag, before_.c_iflag);
    EXPECT_TRUE(wait_for("\x1b[?1049l"));
    {
        std::lock_guard<std::mutex> l(mu_);
        seen_.clear();
    }
    kill(child, SIGCONT);
    EXPECT_TRUE(wait_for("\x1b[?1049h")) << "back in full-screen mode";
    EXPECT_TRUE(wait_for("HELLO")) << "the whole screen drawn again";
    termios resumed{};
    for (int i = 0; i < 200; ++i) {
        tcgetattr(slave_, &resumed);
        if ((resumed.c_lflag & ICANON) == 0) break;
        usleep(5000);
    }
    EXPECT_EQ(resumed.c_lflag & (ICANON | ECHO), 0u) << "raw again: keys do not echo";
    ASSERT_EQ(write(master_, "x\r", 2), 2);
    EXPECT_TRUE(wait_for("x")) << "keys work again";
    ASSERT_EQ(write(master_, "q", 1), 1);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A group with no shell to continue it (its own session) never stops: the
// kernel drops the stop, and the program keeps the terminal it gave back.
TEST_F(PtyTerminal, AStopTheKernelDropsLeavesTheProgramInCharge) {
    pid_t child = fork_alone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setsid();
        if (!start()) _exit(3);
        echo_keys_until_q();
    }
    ASSERT_TRUE(wait_for("HELLO"));
    {
        std::lock_guard<std::mutex> l(mu_);
        seen_.clear();
    }
    kill(child, SIGTSTP);
    EXPECT_TRUE(wait_for("\x1b[?1049h")) << "full-screen again at once";
    EXPECT_TRUE(wait_for("HELLO"));
    termios now{};
    for (int i = 0; i < 200; ++i) {
        tcgetattr(slave_, &now);
        if ((now.c_lflag & ICANON) == 0) break;
        usleep(5000);
    }
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), 0u);
    ASSERT_EQ(write(master_, "q", 1), 1);
    int status = 0;
    EXPECT_TRUE(wait_child(child, &status) && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "keys work";
}

TEST_F(PtyTerminal, TheProgramEndsWhenItsTerminalHangsUp) {
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master, TIOCSWINSZ, &ws);
    pid_t child = fork_alone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(master);
        if (!presenter::start_on(slave, slave, "xterm-256color")) _exit(3);
        echo_keys_until_q();
    }
    close(slave);
    // Let the child take the terminal, then hang it up.
    char buf[4096];
    pollfd p{master, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 2000), 0);
    [[maybe_unused]] ssize_t n = read(master, buf, sizeof buf);
    close(master);
    int status = 0;
    ASSERT_TRUE(wait_child(child, &status)) << "still running with no terminal";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
}

TEST_F(PtyTerminal, NormalExitGivesTheTerminalBack) {
    pid_t child = fork_alone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!start()) _exit(3);
        std::exit(0);  // without stop(): the exit handler gives the terminal back
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    termios after{};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
    EXPECT_TRUE(wait_for("\x1b[?1049l"));
}

// ---------------------------------------------------------------- the picture a terminal shows

// Fills video memory with 51 numbered rows of 80 characters from B800:0000,
// so that any start address on a row boundary shows a picture of its own.
void fill_numbered_rows() {
    for (int r = 0; r < 51; ++r) {
        char line[81];
        std::snprintf(line, sizeof line, "row %02d %-72.72s", r, std::string(std::size_t(r % 26 + 1), char('a' + r % 26)).c_str());
        for (int c = 0; c < 80; ++c) poke_cell(c, r, std::uint8_t(line[c]), std::uint8_t(0x17 + r % 5));
    }
}

void set_start_address(std::uint16_t addr) {
    outpw(0x3D4, std::uint16_t((addr & 0xFF00) | 0x0C));
    outpw(0x3D4, std::uint16_t((addr << 8) | 0x0D));
}

class TerminalPicture : public PtyTerminal {
  protected:
    // Feeds what the terminal received since the last call to the
    // interpreter and tells whether it shows what the adapter shows.
    ::testing::AssertionResult shows_the_view(const char* when) {
        std::string bytes = seen();
        {
            std::lock_guard<std::mutex> l(mu_);
            seen_.clear();
        }
        vt_.feed(bytes);
        if (!vt_.unknown().empty())
            return ::testing::AssertionFailure() << when << ": sequences the interpreter does not know, first "
                                                 << testing::PrintToString(vt_.unknown().front());
        const std::string want = screen_testing::view_text();
        const std::string got = vt_.text(25);
        if (got == want) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << when << ": the terminal shows\n"
                                             << got << "where the adapter shows\n"
                                             << want << "scroll region rows " << vt_.top() + 1 << "-"
                                             << vt_.bottom() + 1;
    }
    // Rolls the picture up row by row through the start address, as the
    // hardware scroll does, then back down, and selects pages.
    void roll_through_memory() {
        const std::uint64_t b0 = presenter::bytes_written();
        for (int row = 1; row <= 25; ++row) {
            set_start_address(std::uint16_t(row * 80));
            presenter::flush();
            ASSERT_TRUE(shows_the_view(("start address at row " + std::to_string(row)).c_str()));
        }
        std::printf("[ figures  ] 25 one-row scrolls: %llu bytes\n",
                    static_cast<unsigned long long>(presenter::bytes_written() - b0));
        for (int row = 24; row >= 0; row -= 3) {
            set_start_address(std::uint16_t(row * 80));
            presenter::flush();
            ASSERT_TRUE(shows_the_view(("back down at row " + std::to_string(row)).c_str()));
        }
        // A preset row scan of half a character or more shows the next row.
        set_start_address(3 * 80);
        outpw(0x3D4, 0x0C08);
        presenter::flush();
        ASSERT_TRUE(shows_the_view("preset row scan 12"));
        outpw(0x3D4, 0x0008);
        for (int page : {1, 0, 1}) {
            Regs r;
            r.ax = std::uint16_t(0x0500 | page);
            int10(r);
            presenter::flush();
            ASSERT_TRUE(shows_the_view(("page " + std::to_string(page)).c_str()));
        }
    }
    vt_testing::VtScreen vt_{80, 25};
};

TEST_F(TerminalPicture, StartAddressScrollsShowTheAdaptersPictureRowForRow) {
    VirtualPc pc;
    fill_numbered_rows();
    ASSERT_TRUE(start());
    presenter::flush();
    ASSERT_TRUE(shows_the_view("at start"));
    EXPECT_EQ(vt_.top(), 0);
    EXPECT_EQ(vt_.bottom(), 24) << "the scroll region is the whole 25-row terminal";
    roll_through_memory();
}

TEST_F(TerminalPicture, TerminalSizeWinsOverAStaleEnvironmentWhichIsLeftAsFound) {
    VirtualPc pc;
    fill_numbered_rows();
    setenv("LINES", "24", 1);
    unsetenv("COLUMNS");
    ASSERT_TRUE(start());
    EXPECT_STREQ(std::getenv("LINES"), "24");
    EXPECT_EQ(std::getenv("COLUMNS"), nullptr);
    unsetenv("LINES");
    presenter::flush();
    ASSERT_TRUE(shows_the_view("at start"));
    EXPECT_EQ(vt_.bottom(), 24);
    set_start_address(80);
    presenter::flush();
    EXPECT_TRUE(shows_the_view("one row up"));
}

TEST_F(TerminalPicture, AfterAResizeScrollsStillShowThePicture) {
    struct Case {
        int cols, rows;
    };
    for (const Case c : {Case{60, 20}, Case{100, 40}}) {
        SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) + " first");
        VirtualPc pc;
        fill_numbered_rows();
        resize(c.cols, c.rows);
        vt_.resize(c.cols, c.rows);
        ASSERT_TRUE(start());
        presenter::flush();
        vt_.feed(seen());
        clear_seen();
        resize(80, 25);
        vt_.resize(80, 25);
        raise(SIGWINCH);
        pump::poll_once();
        presenter::flush();
        ASSERT_TRUE(shows_the_view("after the resize"));
        roll_through_memory();
        presenter::stop();
        vt_.feed(seen());
        clear_seen();
    }
}

// A pasted line is longer than the type-ahead buffer: what does not fit
// waits in the terminal, and every key arrives, in order, Enter included.
TEST_F(PtyTerminal, APasteLongerThanTheTypeAheadBufferLosesNothing) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    std::string paste;
    for (int i = 0; i < 300; ++i) paste += char('a' + i % 26);
    paste += '\r';
    ASSERT_EQ(write(master_, paste.data(), paste.size()), ssize_t(paste.size()));
    // Let all of it reach the program before the first key is taken.
    for (int i = 0; i < 20; ++i) pump::wait(5);
    std::string got;
    while (got.size() < paste.size() && kbd::wait_key(200)) got += char(kbd::read_key() & 0xFF);
    EXPECT_EQ(got, paste);
}

TEST_F(PtyTerminal, TerminalKeysReachTheKeyboard) {
    VirtualPc pc;
    ASSERT_TRUE(start());
    ASSERT_EQ(write(master_, "\x1b[A" "q", 4), 4);
    Regs r;
    r.ah() = 0x00;
    int16(r);
    EXPECT_EQ(r.ax, 0x4800);
    r.ah() = 0x00;
    int16(r);
    EXPECT_EQ(r.ax, 0x1071);
    ASSERT_EQ(write(master_, "\x1b", 1), 1);
    std::int64_t t0 = pump::now_ms();
    r.ah() = 0x00;
    int16(r);
    EXPECT_EQ(r.ax, 0x011B);
    EXPECT_LE(pump::now_ms() - t0, 60);
}

}  // namespace
