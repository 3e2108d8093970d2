// chanload in a real terminal: tmux runs it through r8sim at 80x25, keys go
// in with send-keys, and the pane's text comes back with capture-pane.
// Skipped where tmux is missing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "chanload/tests/log_lines.h"

namespace {

namespace fs = std::filesystem;

std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

class ChanloadTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
        char tmpl[] = "/tmp/chanload-terminal-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        socket_ = "chanload-test-" + std::to_string(getpid());
    }
    void TearDown() override {
        if (dir_.empty()) return;
        tmux("kill-server");
        fs::remove_all(dir_);
    }

    std::string tmux(const std::string& args) {
        return output_of("tmux -L " + socket_ + " " + args + " 2>/dev/null");
    }
    std::string pane() { return tmux("capture-pane -p -t chanload"); }

    // Waits (up to 10 s) until the pane shows the text.
    bool shows(const std::string& text) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            if (pane().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    bool exited(std::string& code) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(dir_ / "exit.txt");
            if (std::getline(in, code)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    fs::path dir_;
    std::string socket_;
};

TEST_F(ChanloadTerminal, LoadsAtTheKeyboardAndGivesTheTerminalBack) {
    std::ofstream(dir_ / "m.log", std::ios::binary) << chanload_test::log_file(3, true);
    std::string command = "cd '" + dir_.string() + "' && " + R8SIM_PROGRAM + " --channels ch.txt -- " +
                          CHANLOAD_PROGRAM + "; rc=\\$?; stty -a > stty.txt; echo \\$rc > exit.txt; sleep 5";
    // In double quotes for the shell that starts tmux; \$ keeps $ for the pane's shell.
    tmux("new-session -d -x 80 -y 25 -s chanload \"" + command + "\"");
    ASSERT_TRUE(shows("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << pane();
    tmux("send-keys -t chanload m.log Enter");
    ASSERT_TRUE(shows("You have chosen   3 channels.")) << pane();
    tmux("send-keys -t chanload 5 Enter");
    ASSERT_TRUE(shows("3 of 3 channels sent")) << pane();
    EXPECT_NE(pane().find("THE MEMORY CHANNELS ARE BEING LOADED"), std::string::npos);
    tmux("send-keys -t chanload x");
    std::string code;
    ASSERT_TRUE(exited(code));
    EXPECT_EQ(code, "0");
    // The terminal is back in its ordinary mode, and the loader's screen gone.
    std::ifstream stty(dir_ / "stty.txt");
    std::stringstream modes;
    modes << stty.rdbuf();
    EXPECT_NE(modes.str().find(" icanon"), std::string::npos) << modes.str();
    EXPECT_NE(modes.str().find(" echo "), std::string::npos) << modes.str();
    EXPECT_EQ(pane().find("channels sent"), std::string::npos) << pane();
    std::ifstream in(dir_ / "ch.txt");
    std::stringstream channels;
    channels << in.rdbuf();
    for (const char* line : {"05 14.23000 M1", "06 14.23000 M1", "07 14.23000 M1", "08 15.00000 M6"})
        EXPECT_NE(channels.str().find(line), std::string::npos) << line;
}

}  // namespace
