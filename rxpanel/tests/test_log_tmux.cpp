// The station log at the file-size limit, in the real program as it runs:
// rxpanel under tmux against the r8sim program, started by a shell that set
// "ulimit -f", with QSL.LOG already exactly at the limit.  The write must
// fail and be reported; the program must live on and end normally.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tmux_session.h"

namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM)

namespace fs = std::filesystem;
using tmux_test::slurp;
using tmux_test::wait_for;

TEST(LogInATerminal, WriteAtTheFileSizeLimitIsReportedAndTheProgramLivesOn) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    if (tmux_test::run("command -v bash").empty()) GTEST_SKIP() << "bash is not installed";
    tmux_test::ScratchDir scratch("rxpanel_log_tmux");
    const fs::path& dir = scratch.path();
    // bash counts "ulimit -f" in blocks of 1024 bytes.
    constexpr int kLimitBlocks = 4;
    const std::string full(kLimitBlocks * 1024, 'x');
    std::ofstream(dir / "QSL.LOG", std::ios::binary) << full;
    {
        tmux_test::Session t(dir);
        const std::string script = std::string("env LC_ALL=C.UTF-8 TERM=screen bash -c 'ulimit -f ") +
                                   std::to_string(kLimitBlocks) + "; " + R8SIM_PROGRAM + " -- " + RXPANEL_PROGRAM +
                                   "; echo rc=$? > rc.txt; sleep 60'";
        ASSERT_TRUE(t.start(script));
        ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();

        t.keys("M-d");
        ASSERT_TRUE(t.await("Memo: ")) << t.pane();
        t.type("limit");
        t.keys("Enter");
        EXPECT_TRUE(t.await(" WRITING QSL.LOG FAILED - ENTRY NOT LOGGED - PRESS ANY KEY ")) << t.pane();
        EXPECT_FALSE(fs::exists(dir / "rc.txt")) << "the program ended: " << slurp(dir / "rc.txt");

        // Still running: the key takes the message away, F opens the entry.
        t.keys("Space");
        EXPECT_TRUE(wait_for([&] { return !t.shows("WRITING QSL.LOG FAILED"); })) << t.pane();
        t.keys("F");
        EXPECT_TRUE(t.await("-MHz")) << t.pane();
        t.keys("Escape");
        EXPECT_TRUE(wait_for([&] { return !t.shows("-MHz"); })) << t.pane();

        t.keys("M-x");
        bool ended = wait_for([&] {
            if (fs::exists(dir / "rc.txt")) return true;
            t.keys("x");
            return false;
        });
        ASSERT_TRUE(ended) << t.pane();
        EXPECT_TRUE(wait_for([&] { return slurp(dir / "rc.txt") == "rc=0\n"; })) << slurp(dir / "rc.txt");
    }
    EXPECT_EQ(slurp(dir / "QSL.LOG"), full);
}

#endif

}  // namespace
