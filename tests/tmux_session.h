// A real terminal for tests: a tmux server of the test's own at 80x25 runs
// a shell command in a scratch folder; keys go in with send-keys, the pane's
// text comes back with capture-pane.  Tests skip where tmux is missing.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace tmux_test {

// Runs a shell command; what it printed on standard output.
inline std::string run(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

inline bool available() { return !run("command -v tmux").empty(); }

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Waits up to timeout for ok() to hold, looking every 50 ms.
template <typename F>
bool wait_for(F ok, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ok()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A scratch folder that goes with its contents at the end of the scope.
class ScratchDir {
  public:
    explicit ScratchDir(const std::string& stem) {
        std::string tmpl = "/tmp/" + stem + "_XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

class Session {
  public:
    explicit Session(std::filesystem::path dir)
        : dir_(std::move(dir)), socket_("korvane_test_" + std::to_string(getpid()) + "_" + std::to_string(next_id())) {}
    ~Session() { run(tmux() + " kill-server 2>/dev/null"); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the command (run by sh in the folder) in an 80x25 window.
    bool start(const std::string& shell_cmd) const {
        return run(tmux() + " new-session -d -s t -x 80 -y 25 -c '" + dir_.string() + "' " + quoted(shell_cmd) +
                   " 2>&1")
            .empty();
    }
    std::string pane() const { return run(tmux() + " capture-pane -p -t t 2>/dev/null"); }
    // The same with the colours and attributes as SGR sequences.
    std::string pane_with_looks() const { return run(tmux() + " capture-pane -e -p -t t 2>/dev/null"); }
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
    // A value of the pane in tmux's format language ("#{cursor_x},#{cursor_y}").
    std::string display(const std::string& format) const {
        return run(tmux() + " display-message -p -t t " + quoted(format) + " 2>/dev/null");
    }
    // Waits up to 10 s for the pane to show the text.
    bool await(const std::string& text) const {
        return wait_for([&] { return shows(text); });
    }
    // Keys in send-keys notation: "F1", "M-x", "Escape", "1 4 2".
    void keys(const std::string& k) const { run(tmux() + " send-keys -t t " + k); }
    // Literal text, typed as it stands.
    void type(const std::string& text) const { run(tmux() + " send-keys -t t -l " + quoted(text)); }

  private:
    static int next_id() {
        static int n = 0;
        return ++n;
    }
    // Single-quoted for the shell that runs tmux.
    static std::string quoted(const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    }
    std::string tmux() const { return "tmux -L " + socket_ + " -f /dev/null"; }

    std::filesystem::path dir_;
    std::string socket_;
};

}  // namespace tmux_test
