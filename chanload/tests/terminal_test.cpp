// chanload in a real terminal: tmux runs it through r8sim at 80x25, keys go
// in with send-keys, and the pane's text comes back with capture-pane.
// Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "chanload/tests/log_lines.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// Types into chanload in a tmux pane as a person would, and checks the pane's text together with
// the files a run leaves in the scratch folder. The shell line given to the session runs r8sim
// with chanload inside it, then writes the exit code to exit.txt, so content in exit.txt tells the
// test that the program has ended. The sleep closing that line holds the pane open while its last
// screen is read. The log file has to be in the folder before its name is typed.
class ChanloadTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    }
    const fs::path& dir() const { return scratch_.path(); }

    tmux_test::ScratchDir scratch_{"chanload-terminal"};
};

TEST_F(ChanloadTerminal, LoadsAtTheKeyboardAndLeavesTheVerificationReadable) {
    std::ofstream(dir() / "m.log", std::ios::binary) << chanload_test::log_file(3, true);
    tmux_test::Session t(dir());
    // The exit code is saved in rc before stty runs, as stty would overwrite $?. Writing stty.txt
    // ahead of exit.txt means both are complete once exit.txt has content.
    ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM +
                        "; rc=$?; stty -a > stty.txt; echo $rc > exit.txt; sleep 5"));
    ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
    t.keys("m.log Enter");
    ASSERT_TRUE(t.await("You have chosen   3 channels.")) << t.pane();
    t.keys("5 Enter");
    ASSERT_TRUE(t.await("3 OF 3 CHANNELS VERIFIED")) << t.pane();
    EXPECT_TRUE(t.shows("THE MEMORY CHANNELS ARE BEING LOADED"));
    EXPECT_TRUE(t.shows("3 of 3 channels sent"));
    EXPECT_TRUE(t.shows("3 of 3 channels checked"));
    t.keys("x");
    // Waits for content and not just for the file, because the shell creates exit.txt empty before
    // echo fills it.
    ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
    EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "0\n");
    // The terminal is back in its ordinary mode, and the result still reads.
    const std::string modes = tmux_test::slurp(dir() / "stty.txt");
    // stty prints a mode that is off with a minus, so the leading blank tells icanon from -icanon;
    // the blanks around echo also keep out echoe and echok.
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_TRUE(t.shows("3 OF 3 CHANNELS VERIFIED")) << t.pane();
    const std::string channels = tmux_test::slurp(dir() / "ch.txt");
    // Three rows from channel 5 on fill 05 to 07; 08 must still read as a channel that got no
    // store.
    for (const char* line : {"05 14.23000 M1", "06 14.23000 M1", "07 14.23000 M1", "08 15.00000 M6"})
        EXPECT_NE(channels.find(line), std::string::npos) << line;
}

// Every screen that ends a run without loading stays in the terminal after
// the program has ended, with exit code 1.
TEST_F(ChanloadTerminal, FailureScreensStayReadableAfterTheEnd) {
    struct Case {
        const char* what;
        std::string content;     // of m.log
        const char* keys;        // after the file prompt shows
        std::vector<std::string> shown;
    };
    std::string bad_row = chanload_test::log_file(2, true);
    bad_row.replace(80 + 2 + 24, 8, "14,23000");
    // The overrun case starts three rows at 98, which would need channels 98, 99 and 100.
    const Case cases[] = {
        {"no such file", "", "n o p e Enter", {"Cannot open the file", "PROGRAM ABORTED NORMALLY"}},
        {"more than 500 rows", chanload_test::log_file(251, false), "m . l o g Enter",
         {"PROGRAM TERMINATED DUE TO INPUT FILE HAVING MORE THAN 500 LINES"}},
        {"more than 100 marked rows", chanload_test::log_file(101, true), "m . l o g Enter",
         {"PROGRAM TERMINATED: MORE THAN 100 LINES ARE MARKED WITH A PLUS"}},
        {"data overrun", chanload_test::log_file(3, true), "m . l o g Enter 9 8 Enter",
         {"DATA OVERRUN", "UNABLE TO LOAD MEMORY CHANNELS"}},
        {"a bad row", bad_row, "m . l o g Enter",
         {"LINE 2 OF THE FILE CANNOT BE LOADED:", "ITS FREQUENCY \"14,23000\"", "NOTHING WAS SENT"}},
        {"Esc at the file prompt", "", "m Escape", {"Nothing was loaded", "PROGRAM ABORTED NORMALLY"}},
        {"Ctrl-C at the start prompt", chanload_test::log_file(3, true), "m . l o g Enter 1 C-c",
         {"Nothing was loaded", "PROGRAM ABORTED NORMALLY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An exit.txt from the case before would end the wait below at once.
        std::filesystem::remove(dir() / "exit.txt");
        std::filesystem::remove(dir() / "ch.txt");
        if (c.content.empty()) std::filesystem::remove(dir() / "m.log");
        else std::ofstream(dir() / "m.log", std::ios::binary) << c.content;
        tmux_test::Session t(dir());
        ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM +
                            "; echo $? > exit.txt; sleep 10"));
        ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
        t.keys(c.keys);
        ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
        // The shell sees r8sim's exit code, so this also needs r8sim to pass on chanload's.
        EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "1\n");
        for (const std::string& s : c.shown) EXPECT_TRUE(t.shows(s)) << s << "\n" << t.pane();
        // The simulator saw no channel stored.
        EXPECT_EQ(tmux_test::slurp(dir() / "ch.txt").find("14.23000"), std::string::npos);
    }
}

}  // namespace
