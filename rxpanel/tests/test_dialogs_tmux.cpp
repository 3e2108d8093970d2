// The dialogs in a real terminal: rxpanel under tmux against the r8sim
// program.  A frequency typed and sent, a log entry, the help page, and
// ALT-X with the closing screen rolling in before the terminal is given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM)

namespace fs = std::filesystem;

std::string run(const std::string& cmd) {
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class Terminal {
  public:
    explicit Terminal(fs::path dir) : dir_(std::move(dir)), socket_("rxpanel_dialogs_" + std::to_string(getpid())) {}
    ~Terminal() { run(tmux() + " kill-server 2>/dev/null"); }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool start(const std::string& shell_cmd) const {
        return run(tmux() + " new-session -d -s t -x 80 -y 25 -c '" + dir_.string() + "' \"" + shell_cmd + "\" 2>&1")
            .empty();
    }
    std::string pane() const { return run(tmux() + " capture-pane -p -t t 2>/dev/null"); }
    void keys(const std::string& k) const { run(tmux() + " send-keys -t t " + k); }
    // Row n of the pane (0 at the top).
    std::string line(int n) const {
        const std::string p = pane();
        std::size_t at = 0;
        for (int row = 0; row < n; ++row) {
            at = p.find('\n', at);
            if (at == std::string::npos) return {};
            ++at;
        }
        return p.substr(at, p.find('\n', at) - at);
    }
    bool shows(const std::string& text) const { return pane().find(text) != std::string::npos; }
    // Waits up to 10 s.
    template <typename F>
    bool wait_for(F ok) const {
        for (int i = 0; i < 200; ++i) {
            if (ok()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    bool await(const std::string& text) const {
        return wait_for([&] { return shows(text); });
    }

  private:
    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
    fs::path dir_;
    std::string socket_;
};

TEST(DialogsInATerminal, FrequencyLogHelpAndTheClosingScreen) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/rxpanel_dialogs_tmux_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    {
        Terminal t(dir);
        const std::string script = std::string("env -u LINES -u COLUMNS LC_ALL=C.UTF-8 TERM=screen sh -c 'echo shell-before; ") +
                                   R8SIM_PROGRAM + " --trace trace.txt -- " + RXPANEL_PROGRAM +
                                   "; echo rc=$? > rc.txt; stty -a > stty.txt; sleep 60'";
        ASSERT_TRUE(t.start(script));
        ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();

        t.keys("F");
        ASSERT_TRUE(t.await("-MHz")) << t.pane();
        EXPECT_NE(t.line(5).find("Frequency:    .   .   -MHz"), std::string::npos) << t.pane();
        t.keys("1 4 2 3 0 0 0");
        EXPECT_TRUE(t.await("14.230.00")) << t.pane();
        t.keys("Enter");
        EXPECT_TRUE(t.wait_for([&] { return slurp(dir / "trace.txt").find("F14.23000 ") != std::string::npos; }));
        EXPECT_TRUE(t.wait_for([&] { return !t.shows("-MHz"); })) << t.pane();

        t.keys("M-d");
        ASSERT_TRUE(t.await("Memo: ")) << t.pane();
        t.keys("T m u x Enter");
        EXPECT_TRUE(t.wait_for([&] { return fs::exists(dir / "QSL.LOG") && fs::file_size(dir / "QSL.LOG") == 82; }));
        const std::string line = slurp(dir / "QSL.LOG");
        EXPECT_NE(line.find(" 14.23000 "), std::string::npos) << line;
        EXPECT_EQ(line.substr(54, 4), "Tmux") << line;
        EXPECT_EQ(line.substr(80), "\r\n");

        t.keys("F1");
        EXPECT_TRUE(t.await("KORVANE HELP FILE")) << t.pane();
        EXPECT_TRUE(t.shows("PRESS ANY KEY TO EXIT THIS SCREEN"));
        t.keys("Escape");
        EXPECT_TRUE(t.wait_for([&] { return !t.shows("KORVANE HELP FILE") && t.shows("PoweR"); })) << t.pane();

        t.keys("M-x");
        EXPECT_TRUE(t.await("Press Any Key to Continue")) << t.pane();
        // Rolled in, the closing screen comes to rest exactly in place.
        EXPECT_TRUE(t.wait_for([&] { return t.line(23).find("Press Any Key to Continue") == 27; })) << t.pane();
        EXPECT_NE(t.line(7).find(" ** KORVANE **"), std::string::npos) << t.pane();
        EXPECT_EQ(t.line(6).find("\u2500"), 2u) << t.pane();
        t.keys("Space");
        ASSERT_TRUE(t.wait_for([&] { return fs::exists(dir / "stty.txt"); })) << t.pane();
        EXPECT_TRUE(t.wait_for([&] { return slurp(dir / "stty.txt").find("icanon") != std::string::npos; }));
        EXPECT_EQ(slurp(dir / "rc.txt"), "rc=0\n");
        const std::string stty = slurp(dir / "stty.txt");
        EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
        EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
        EXPECT_TRUE(t.await("shell-before")) << t.pane();
    }
    fs::remove_all(dir);
}

#endif

}  // namespace
