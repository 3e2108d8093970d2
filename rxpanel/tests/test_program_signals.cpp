// The built program on a pseudo-terminal, its COM1 another pty held here:
// whatever signal ends it, the terminal (modes, full-screen mode, cursor)
// and the serial line get their settings back; a stop from outside gives
// the terminal back and a continue takes it again; a dying simulator takes
// the program with it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/terminal_pair.h"

namespace {

using Pty = testing_terminal::TerminalPair;

bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// The program in its own terminal, in a scratch folder.
class Program {
  public:
    explicit Program(const std::string& com1, bool under_sim = false) {
        char dir[] = "/tmp/rxpanel_signals_XXXXXX";
        dir_ = mkdtemp(dir) ? dir : "/tmp";
        pid_ = fork();
        if (pid_ == 0) {
            // A group of its own, as a shell's job (stops of an orphaned
            // group are dropped by the kernel).
            setpgid(0, 0);
            const int tty = open(term_.path.c_str(), O_RDWR);
            dup2(tty, 0);
            dup2(tty, 1);
            dup2(tty, 2);
            if (chdir(dir_.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            if (under_sim) {
                execl(R8SIM_PROGRAM, R8SIM_PROGRAM, "--", RXPANEL_PROGRAM, static_cast<char*>(nullptr));
            } else {
                setenv("KORVANE_COM1", com1.c_str(), 1);
                execl(RXPANEL_PROGRAM, RXPANEL_PROGRAM, static_cast<char*>(nullptr));
            }
            _exit(127);
        }
        before_ = term_.settings();
    }
    ~Program() {
        if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        std::system(("rm -rf " + dir_).c_str());
    }
    pid_t pid() const { return pid_; }
    termios terminal() const { return term_.settings(); }
    // Reads the terminal until text has come (2 s at most).
    bool await(const std::string& text) {
        for (int i = 0; i < 400; ++i) {
            if (seen_.find(text) != std::string::npos) return true;
            pollfd p{term_.master, POLLIN, 0};
            if (poll(&p, 1, 5) > 0) {
                char buf[4096];
                const ssize_t n = read(term_.master, buf, sizeof buf);
                if (n > 0) seen_.append(buf, std::size_t(n));
            }
        }
        return seen_.find(text) != std::string::npos;
    }
    void forget_seen() { seen_.clear(); }
    void type(const std::string& keys) const {
        [[maybe_unused]] ssize_t n = write(term_.master, keys.data(), keys.size());
    }
    // How the program ended, within 2 s; -1 if it is still running.
    int wait_end(int* status) {
        for (int i = 0; i < 400; ++i) {
            await("");  // keep the terminal drained
            if (waitpid(pid_, status, WNOHANG) == pid_) {
                pid_ = -1;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    const termios& terminal_before() const { return before_; }

  private:
    Pty term_;
    std::string dir_;
    pid_t pid_ = -1;
    termios before_{};
    std::string seen_;
};

TEST(ProgramSignals, EveryEndingSignalGivesTheTerminalAndTheLineBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM}) {
        SCOPED_TRACE(strsignal(sig));
        Pty line;
        const termios line_before = line.settings();
        Program p(line.path);
        ASSERT_TRUE(p.await("KORVANE"));
        EXPECT_EQ(p.terminal().c_lflag & ICANON, 0u) << "the program took the terminal";
        EXPECT_FALSE(same_modes(line.settings(), line_before)) << "and the line";
        p.forget_seen();
        kill(p.pid(), sig);
        int status = 0;
        ASSERT_EQ(p.wait_end(&status), 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(same_modes(p.terminal(), p.terminal_before()));
        EXPECT_TRUE(p.await("\x1b[?1049l")) << "left the full-screen mode";
        EXPECT_TRUE(p.await("\x1b[?25h")) << "cursor shown";
        EXPECT_TRUE(same_modes(line.settings(), line_before)) << "the serial line as it was";
    }
}

TEST(ProgramSignals, StopAndContinueFromOutside) {
    Pty line;
    Program p(line.path);
    ASSERT_TRUE(p.await("KORVANE"));
    p.forget_seen();
    kill(p.pid(), SIGTSTP);
    int status = 0;
    bool stopped = false;
    for (int i = 0; i < 400 && !stopped; ++i) {
        stopped = waitpid(p.pid(), &status, WUNTRACED | WNOHANG) == p.pid();
        if (!stopped) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(stopped && WIFSTOPPED(status));
    EXPECT_TRUE(p.await("\x1b[?1049l"));
    EXPECT_TRUE(same_modes(p.terminal(), p.terminal_before())) << "the shell's modes while stopped";
    p.forget_seen();
    kill(p.pid(), SIGCONT);
    EXPECT_TRUE(p.await("\x1b[?1049h")) << "full-screen again";
    EXPECT_TRUE(p.await("KORVANE")) << "the whole screen drawn again";
    EXPECT_EQ(p.terminal().c_lflag & (ICANON | ECHO), 0u);
    // Keys work again: ALT-X, then a key for the closing screen.
    p.type("\x1bx");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    p.type(" ");
    ASSERT_EQ(p.wait_end(&status), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Running, not ended (a zombie waiting for a parent that may never reap
// it has ended).
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t paren = all.rfind(')');
    return paren != std::string::npos && paren + 2 < all.size() && all[paren + 2] != 'Z';
}

// r8sim killed outright: the panel it ran must not live on as an orphan.
TEST(ProgramSignals, TheProgramEndsWithItsSimulator) {
    Program p("", true);
    ASSERT_TRUE(p.await("KORVANE"));
    pid_t panel = -1;
    std::ifstream children("/proc/" + std::to_string(p.pid()) + "/task/" + std::to_string(p.pid()) + "/children");
    ASSERT_TRUE(children >> panel);
    kill(p.pid(), SIGKILL);
    int status = 0;
    ASSERT_EQ(p.wait_end(&status), 0);
    bool gone = false;
    for (int i = 0; i < 400 && !gone; ++i) {
        gone = !alive(panel);
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(gone) << "rxpanel still runs without its simulator";
    if (!gone) kill(panel, SIGKILL);
}

}  // namespace
