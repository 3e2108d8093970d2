// The program in a real terminal: rxpanel under tmux against the r8sim
// program; start-up, one menu pick, ALT-X, and the terminal given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM)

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

std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class Tmux {
  public:
    explicit Tmux(std::filesystem::path dir) : dir_(std::move(dir)) {
        socket_ = "rxpanel_test_" + std::to_string(getpid());
    }
    ~Tmux() { run(tmux() + " kill-server 2>/dev/null"); }
    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }
    bool start(const std::string& shell_cmd) {
        std::string cmd = tmux() + " new-session -d -s t -x 80 -y 25 -c '" + dir_.string() + "' \"" + shell_cmd +
                          "\" 2>&1";
        return run(cmd).empty();
    }
    std::string screen() const { return run(tmux() + " capture-pane -p -t t 2>/dev/null"); }
    void keys(const std::string& k) const { run(tmux() + " send-keys -t t " + k); }
    // Waits up to 10 s for the predicate.
    template <typename F>
    bool wait_for(F ok) const {
        for (int i = 0; i < 200; ++i) {
            if (ok()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::filesystem::path dir_;
    std::string socket_;
};

TEST(RealTerminal, StartupMenuPickAndAltXGiveTheTerminalBack) {
    if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/rxpanel_tmux_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::filesystem::path dir = tmpl;
    Tmux t(dir);
    const std::string script = std::string("env LC_ALL=C.UTF-8 TERM=screen sh -c '") + R8SIM_PROGRAM +
                               " --trace trace.txt -- " + RXPANEL_PROGRAM +
                               "; echo rc=$? > rc.txt; stty -a > stty.txt; sleep 60'";
    ASSERT_TRUE(t.start(script));

    ASSERT_TRUE(t.wait_for([&] { return t.screen().find("--------KORVANE--------") != std::string::npos; }))
        << t.screen();
    std::string s = t.screen();
    EXPECT_NE(s.find("PoweR: ( )On"), std::string::npos) << s;
    EXPECT_NE(s.find("COM1"), std::string::npos) << s;
    EXPECT_NE(s.find("BANDWIDTHS:"), std::string::npos) << s;

    t.keys("W");
    EXPECT_TRUE(t.wait_for([&] { return t.screen().find(" BW ") != std::string::npos; })) << t.screen();
    EXPECT_NE(t.screen().find("Press ESC to exit"), std::string::npos);
    t.keys("2");
    EXPECT_TRUE(t.wait_for([&] { const std::string tr = slurp(dir / "trace.txt");
        return tr.find("W2") != std::string::npos ||
               (tr.find("in  57 'W'") != std::string::npos && tr.find("in  32 '2'") != std::string::npos); }));
    t.keys("Escape");
    EXPECT_TRUE(t.wait_for([&] { return t.screen().find(" BW ") == std::string::npos; })) << t.screen();

    t.keys("M-x");
    // A closing screen may wait for a key.
    bool ended = t.wait_for([&] {
        if (std::filesystem::exists(dir / "stty.txt")) return true;
        t.keys("x");
        return false;
    });
    ASSERT_TRUE(ended) << t.screen();
    EXPECT_TRUE(t.wait_for([&] { return slurp(dir / "stty.txt").find("icanon") != std::string::npos; }));
    EXPECT_EQ(slurp(dir / "rc.txt"), "rc=0\n");
    const std::string stty = slurp(dir / "stty.txt");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-icanon"), std::string::npos) << stty;
    EXPECT_EQ(stty.find("-echo "), std::string::npos) << stty;
    EXPECT_EQ(slurp(dir / "r8init.in1"), std::string(1, '\0'));
    std::filesystem::remove_all(dir);
}

#endif

}  // namespace
