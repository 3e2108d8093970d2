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

class ChanloadTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    }
    const fs::path& dir() const { return scratch_.path(); }

    tmux_test::ScratchDir scratch_{"chanload-terminal"};
};

TEST_F(ChanloadTerminal, LoadsAtTheKeyboardAndGivesTheTerminalBack) {
    std::ofstream(dir() / "m.log", std::ios::binary) << chanload_test::log_file(3, true);
    tmux_test::Session t(dir());
    ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM +
                        "; rc=$?; stty -a > stty.txt; echo $rc > exit.txt; sleep 5"));
    ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
    t.keys("m.log Enter");
    ASSERT_TRUE(t.await("You have chosen   3 channels.")) << t.pane();
    t.keys("5 Enter");
    ASSERT_TRUE(t.await("3 of 3 channels sent")) << t.pane();
    EXPECT_TRUE(t.shows("THE MEMORY CHANNELS ARE BEING LOADED"));
    t.keys("x");
    ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
    EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "0\n");
    // The terminal is back in its ordinary mode, and the loader's screen gone.
    const std::string modes = tmux_test::slurp(dir() / "stty.txt");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_FALSE(t.shows("channels sent")) << t.pane();
    const std::string channels = tmux_test::slurp(dir() / "ch.txt");
    for (const char* line : {"05 14.23000 M1", "06 14.23000 M1", "07 14.23000 M1", "08 15.00000 M6"})
        EXPECT_NE(channels.find(line), std::string::npos) << line;
}

}  // namespace
