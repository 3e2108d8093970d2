// The program in a real terminal: rxpanel under tmux against the r8sim
// program; start-up, one menu pick, ALT-X, and the terminal given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tmux_session.h"


namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM)

using tmux_test::slurp;
using tmux_test::wait_for;

// Checks the whole life of a session from outside the process: the screen is read from the tmux
// pane, while the bytes sent, the exit status and the final terminal modes are read from files in
// the scratch directory.
TEST(RealTerminal, StartupMenuPickAndAltXGiveTheTerminalBack) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_test::ScratchDir scratch("rxpanel_tmux");
    const std::filesystem::path& dir = scratch.path();
    tmux_test::Session t(dir);
    // The order matters: rc.txt must take $? before stty replaces it, and the closing sleep keeps
    // the pane alive to be read.
    const std::string script = std::string("env LC_ALL=C.UTF-8 TERM=screen sh -c '") + R8SIM_PROGRAM +
                               " --trace trace.txt -- " + RXPANEL_PROGRAM +
                               "; echo rc=$? > rc.txt; stty -a > stty.txt; sleep 60'";
    ASSERT_TRUE(t.start(script));

    ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();
    std::string s = t.pane();
    EXPECT_NE(s.find("PoweR: ( )On"), std::string::npos) << s;
    EXPECT_NE(s.find("COM1"), std::string::npos) << s;
    EXPECT_NE(s.find("BANDWIDTHS:"), std::string::npos) << s;

    t.keys("W");
    EXPECT_TRUE(t.await(" BW ")) << t.pane();
    EXPECT_TRUE(t.shows("Press ESC to exit"));
    t.keys("2");
    // Either form of the trace passes: both characters together, or one entry per byte, where 57
    // and 32 are the hex codes of W and 2.
    EXPECT_TRUE(wait_for([&] { const std::string tr = slurp(dir / "trace.txt");
        return tr.find("W2") != std::string::npos ||
               (tr.find("in  57 'W'") != std::string::npos && tr.find("in  32 '2'") != std::string::npos); }));
    t.keys("Escape");
    // ALT-X is sent only once the menu has gone from the screen.
    EXPECT_TRUE(wait_for([&] { return !t.shows(" BW "); })) << t.pane();

    t.keys("M-x");
    // A closing screen may wait for a key.
    bool ended = wait_for([&] {
        // stty.txt is the last file created, so its presence means rc.txt is already written;
        // until then each poll presses another key.
        if (std::filesystem::exists(dir / "stty.txt")) return true;
        t.keys("x");
        return false;
    });
    ASSERT_TRUE(ended) << t.pane();
    // The redirect creates stty.txt before stty fills it, so this waits for content; "icanon"
    // matches "-icanon" too, and the checks below tell them apart.
    EXPECT_TRUE(wait_for([&] { return slurp(dir / "stty.txt").find("icanon") != std::string::npos; }));
    EXPECT_EQ(slurp(dir / "rc.txt"), "rc=0\n");
    const std::string stty = slurp(dir / "stty.txt");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    // The trailing space keeps settings such as -echonl and -echoprt from matching.
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_EQ(slurp(dir / "r8init.in1"), std::string(1, '\0'));
}

// A device that is not there: the frame line says so from the first
// screen, and at exit the path and the reason go to standard error.
TEST(RealTerminal, APortThatIsNotThereIsSaidOnScreenAndAtExit) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_test::ScratchDir scratch("rxpanel_tmux_port");
    const std::filesystem::path& dir = scratch.path();
    tmux_test::Session t(dir);
    // No simulator runs here, and standard error goes to a file, apart from the screen.
    const std::string script = std::string("env LC_ALL=C.UTF-8 TERM=screen KORVANE_COM1=/dev/ttyUSB7-missing sh -c '") +
                               RXPANEL_PROGRAM + " 2> err.txt; echo rc=$? > rc.txt; sleep 60'";
    ASSERT_TRUE(t.start(script));
    ASSERT_TRUE(t.await("COM1 NOT OPEN: NO SUCH DEVICE ")) << t.pane();
    t.keys("M-x");
    bool ended = wait_for([&] {
        if (std::filesystem::exists(dir / "rc.txt")) return true;
        t.keys("x");
        return false;
    });
    ASSERT_TRUE(ended) << t.pane();
    // The file can exist while still empty, hence the wait for its text; a missing port still
    // exits with 0.
    EXPECT_TRUE(wait_for([&] { return slurp(dir / "rc.txt") == "rc=0\n"; }));
    const std::string err = slurp(dir / "err.txt");
    EXPECT_NE(err.find("rxpanel: COM1 (/dev/ttyUSB7-missing) was not opened: no such device"), std::string::npos) << err;
}

#endif

}  // namespace
