// A band scan in the real programs as they run: rxpanel under tmux against
// the r8sim program with stations at chosen frequencies, F2 from the
// terminal, the hits logged, and the channel loader loading SCAN.LOG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tmux_session.h"

namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM) && defined(CHANLOAD_PROGRAM)

namespace fs = std::filesystem;
using tmux_test::slurp;
using tmux_test::wait_for;

TEST(ScanInATerminal, F2FindsTheStationsAndChanloadLoadsTheHits) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_test::ScratchDir scratch("rxpanel_scan_tmux");
    const fs::path& dir = scratch.path();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the simulator reads it. 9.580 lies outside the band scanned below.
    std::ofstream(dir / "stations.txt") << "5.950 5\n6.070 5\n9.580 5\n";
    {
        tmux_test::Session t(dir);
        // rc.txt receives the exit status of the simulator command that runs the panel. The sleep
        // keeps the pane open afterwards, so its text can still be read when a check fails.
        const std::string script = std::string("env LC_ALL=C.UTF-8 TERM=screen ") + R8SIM_PROGRAM +
                                   " --signals stations.txt -- " + RXPANEL_PROGRAM + "; echo rc=$? > rc.txt; sleep 60";
        ASSERT_TRUE(t.start(script));
        ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();

        t.keys("F2");
        ASSERT_TRUE(t.await("Lower edge MHz:")) << t.pane();
        // An empty answer types nothing and accepts the default with Enter. The band is 5.9 to 6.2
        // MHz, and 10 is the dwell in ms.
        for (const char* answer : {"5.9", "6.2", "", "10", ""}) {
            t.type(answer);
            t.keys("Enter");
        }
        ASSERT_TRUE(t.await(" SIGNAL ON 5.95000 MHZ - SPACE GOES ON, ENTER LOGS, ESC STOPS ")) << t.pane();
        EXPECT_TRUE(t.shows("5.950.00#MHz")) << t.pane();
        // Enter logs 5.95 and lets the scan go on; Esc at 6.07 stops it without logging, which is
        // why the log must hold one line.
        t.keys("Enter");
        ASSERT_TRUE(t.await(" SIGNAL ON 6.07000 MHZ")) << t.pane();
        t.keys("Escape");
        EXPECT_TRUE(wait_for([&] { return !t.shows("SIGNAL ON"); })) << t.pane();
        EXPECT_TRUE(t.shows("6.070.00#MHz")) << "the receiver stays on the hit: " << t.pane();

        t.keys("M-x");
        // Each poll sends another key until the shell has created rc.txt, so the test need not
        // know when the closing program is ready for one.
        ASSERT_TRUE(wait_for([&] {
            if (fs::exists(dir / "rc.txt")) return true;
            t.keys("x");
            return false;
        })) << t.pane();
        // The redirection creates the file before echo writes to it, so its content needs a wait
        // of its own.
        EXPECT_TRUE(wait_for([&] { return slurp(dir / "rc.txt") == "rc=0\n"; })) << slurp(dir / "rc.txt");
    }
    const std::string log = slurp(dir / "SCAN.LOG");
    // One line of 80 characters and a two-byte line end; a second hit would double the size.
    ASSERT_EQ(log.size(), 82u) << log;
    EXPECT_EQ(log.substr(19, 16), " 00+  5.95000# A") << log;

    // The loader reads the file name and the first channel, 40, from standard input. Its output
    // goes to load.txt, so the command returns only the exit status.
    const std::string load = std::string("cd '") + dir.string() + "' && printf 'SCAN.LOG\\n40\\n' | " + R8SIM_PROGRAM +
                             " --channels chan.txt -- " + CHANLOAD_PROGRAM + " > load.txt 2>&1; echo $?";
    EXPECT_EQ(tmux_test::run(load), "0\n") << slurp(dir / "load.txt");
    const std::string channels = slurp(dir / "chan.txt");
    // The leading newline ties the channel number to the start of a line.
    EXPECT_NE(channels.find("\n40 05.95000 M6 W6 AS G0 BF VA A1 NF SF"), std::string::npos) << channels;
    EXPECT_NE(channels.find("\n41 15.00000"), std::string::npos) << "one hit, one channel: " << channels;
}

// Esc in the scan box: the terminal's cursor is back where and as the
// panel had it before F2 (shown, after a menu's Esc), not hidden where the
// box left it.
TEST(ScanInATerminal, EscInTheBoxGivesTheCursorBack) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_test::ScratchDir scratch("rxpanel_scan_cursor_tmux");
    tmux_test::Session t(scratch.path());
    const std::string script = std::string("env LC_ALL=C.UTF-8 TERM=screen ") + R8SIM_PROGRAM + " -- " +
                               RXPANEL_PROGRAM + "; sleep 60";
    ASSERT_TRUE(t.start(script));
    ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();
    // Position and visibility in one string; a flag of 1 means the cursor is shown.
    const auto cursor = [&] { return t.display("#{cursor_x},#{cursor_y},#{cursor_flag}"); };

    t.keys("r");  // a menu, left with Esc, shows the cursor
    ASSERT_TRUE(t.await(" Press ESC to exit ")) << t.pane();
    t.keys("Escape");
    // The reference is taken only once the cursor is visible, or a hidden one could be recorded as
    // the state to restore.
    ASSERT_TRUE(wait_for([&] { return cursor().ends_with(",1\n"); })) << cursor();
    const std::string before = cursor();

    // Esc is tried at the first prompt and again at the dwell prompt, after three answers.
    for (const char* answers : {"", "5.9 Enter 6.2 Enter Enter"}) {
        SCOPED_TRACE(answers);
        t.keys("F2");
        ASSERT_TRUE(t.await("Lower edge MHz")) << t.pane();
        if (*answers) {
            t.keys(answers);
            ASSERT_TRUE(t.await("Dwell ms")) << t.pane();
        }
        t.keys("Escape");
        // The prompts must be gone before the cursor is compared, since it belongs to the box
        // until then.
        ASSERT_TRUE(wait_for([&] { return !t.shows(" ms (") && !t.shows("MHz ("); })) << t.pane();
        EXPECT_TRUE(wait_for([&] { return cursor() == before; })) << cursor() << " before: " << before;
    }
    t.keys("M-x");
}

#endif

}  // namespace
