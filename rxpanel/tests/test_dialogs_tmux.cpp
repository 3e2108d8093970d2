// The dialogs in a real terminal: rxpanel under tmux against the r8sim
// program.  A frequency typed and sent, a log entry, the help page, and
// ALT-X with the closing screen rolling in before the terminal is given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/tmux_session.h"


namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM)

namespace fs = std::filesystem;
using tmux_test::slurp;
using tmux_test::wait_for;

// Runs the panel and the simulator in one tmux session and drives them with keystrokes, checking
// what the pane shows and what lands in files. The simulator's trace shows what was sent, the log
// holds the saved record, and the exit code and terminal modes are written after the program ends.
// The steps build on each other: the frequency entered first is looked for again in the log
// record.
TEST(DialogsInATerminal, FrequencyLogHelpAndTheClosingScreen) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_test::ScratchDir scratch("rxpanel_dialogs_tmux");
    const fs::path& dir = scratch.path();
    {
        // The inner block destroys the session before the scratch directory it was started in.
        tmux_test::Session t(dir);
        // The final sleep keeps the pane open for reading after the program has ended.
        const std::string script = std::string("env -u LINES -u COLUMNS LC_ALL=C.UTF-8 TERM=screen sh -c 'echo shell-before; ") +
                                   R8SIM_PROGRAM + " --trace trace.txt -- " + RXPANEL_PROGRAM +
                                   "; echo rc=$? > rc.txt; stty -a > stty.txt; sleep 60'";
        ASSERT_TRUE(t.start(script));
        ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();

        t.keys("F");
        ASSERT_TRUE(t.await("-MHz")) << t.pane();
        EXPECT_NE(t.line(5).find("Frequency:    .   .   -MHz"), std::string::npos) << t.pane();
        // Seven digits fill the mask: 1423000 shows as 14.230.00 and is sent as F14.23000.
        t.keys("1 4 2 3 0 0 0");
        EXPECT_TRUE(t.await("14.230.00")) << t.pane();
        t.keys("Enter");
        EXPECT_TRUE(wait_for([&] { return slurp(dir / "trace.txt").find("F14.23000 ") != std::string::npos; }));
        // The dialog must be gone first, or ALT-D could reach it instead of the panel.
        EXPECT_TRUE(wait_for([&] { return !t.shows("-MHz"); })) << t.pane();

        t.keys("M-d");
        ASSERT_TRUE(t.await("Memo: ")) << t.pane();
        t.keys("T m u x Enter");
        // Waiting for all 82 bytes, 80 of text plus CR LF, avoids reading a half-written record.
        EXPECT_TRUE(wait_for([&] { return fs::exists(dir / "QSL.LOG") && fs::file_size(dir / "QSL.LOG") == 82; }));
        const std::string line = slurp(dir / "QSL.LOG");
        EXPECT_NE(line.find(" 14.23000 "), std::string::npos) << line;
        EXPECT_EQ(line.substr(54, 4), "Tmux") << line;
        EXPECT_EQ(line.substr(80), "\r\n");

        t.keys("F1");
        EXPECT_TRUE(t.await("KORVANE HELP FILE")) << t.pane();
        EXPECT_TRUE(t.shows("PRESS ANY KEY TO EXIT THIS SCREEN"));
        t.keys("Escape");
        EXPECT_TRUE(wait_for([&] { return !t.shows("KORVANE HELP FILE") && t.shows("PoweR"); })) << t.pane();

        t.keys("M-x");
        EXPECT_TRUE(t.await("Press Any Key to Continue")) << t.pane();
        // Rolled in, the closing screen comes to rest exactly in place.
        EXPECT_TRUE(wait_for([&] { return t.line(23).find("Press Any Key to Continue") == 27; })) << t.pane();
        EXPECT_NE(t.line(7).find(" ** KORVANE **"), std::string::npos) << t.pane();
        EXPECT_EQ(t.line(6).find("\u2500"), 2u) << t.pane();
        t.keys("Space");
        ASSERT_TRUE(wait_for([&] { return fs::exists(dir / "stty.txt"); })) << t.pane();
        // The file exists before stty has filled it; this search also matches "-icanon", so the
        // check below decides.
        EXPECT_TRUE(wait_for([&] { return slurp(dir / "stty.txt").find("icanon") != std::string::npos; }));
        EXPECT_EQ(slurp(dir / "rc.txt"), "rc=0\n");
        const std::string stty = slurp(dir / "stty.txt");
        EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
        // The trailing space keeps "-echonl" from matching.
        EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
        // Printed before the program started, so it shows again only once the earlier screen is
        // back.
        EXPECT_TRUE(t.await("shell-before")) << t.pane();
    }
}

#endif

}  // namespace
