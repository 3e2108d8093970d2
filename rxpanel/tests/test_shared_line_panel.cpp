// rxpanel --share-line PATH with the real programs: chanload loads and
// verifies the channels through the shared line of a panel running under
// tmux on the paced simulator while the panel's menus are used; and the
// link at PATH, which goes at every ending, a signal's too, is not taken
// from a panel that still runs, and is taken back from one killed outright.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/terminal_pair.h"
#include "tests/tmux_session.h"

namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM) && defined(CHANLOAD_PROGRAM) && defined(CHANLOAD_TEST_DATA)

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tmux_test::slurp;
using tmux_test::wait_for;

constexpr int kMarkCol = 8;  // " LINE " without --listen: right of the port name
constexpr int kMarkRow = 24;

// The column (in characters, not bytes) where text begins in a row of the
// pane, -1 when it is not there.
int column_of(const std::string& row, const std::string& text) {
    const std::size_t at = row.find(text);
    if (at == std::string::npos) return -1;
    int col = 0;
    for (std::size_t i = 0; i < at; ++i) col += (static_cast<unsigned char>(row[i]) & 0xC0) != 0x80;
    return col;
}

// The characters of a row from a column on, as UTF-8.
std::string from_column(const std::string& row, int col) {
    std::size_t i = 0;
    for (int c = 0; i < row.size(); ++i) {
        if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80 && c++ == col) break;
    }
    return row.substr(i);
}

// Everything the simulator received, in order, from its trace.
std::string received_bytes(const std::string& trace) {
    std::string in;
    std::size_t at = 0;
    while ((at = trace.find(" in  \"", at)) != std::string::npos) {
        at += 6;
        const std::size_t end = trace.find('\n', at);
        const std::string quoted = trace.substr(at, end - at - 1);  // without the closing quote
        for (std::size_t i = 0; i < quoted.size(); ++i) {
            if (quoted[i] != '\\' || i + 1 == quoted.size()) {
                in += quoted[i];
                continue;
            }
            const char e = quoted[++i];
            if (e == 'r') in += '\r';
            else if (e == 'n') in += '\n';
            else if (e == 'x' && i + 2 < quoted.size()) {
                in += static_cast<char>(std::stoi(quoted.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else in += e;
        }
        at = end;
    }
    return in;
}

int count_of(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

// A shell command line run beside the test; its exit code when it ends.
class Beside {
  public:
    explicit Beside(const std::string& command) {
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Beside() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    bool running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, &status_, WNOHANG) != pid_) return true;
        pid_ = -1;
        return false;
    }
    // The exit code, -1 when it has not ended within the timeout (or died of a signal).
    int wait(std::chrono::milliseconds timeout) {
        wait_for([&] { return !running(); }, timeout);
        return pid_ < 0 && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

  private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// A load of the channels through the panel's shared line while the panel is
// used: every channel loads and verifies, the receiver's channels end as
// chanload alone leaves them, the panel's own commands go between the
// loader's, and the LINE mark stands just while chanload has the line.
// The log sets every value of every setting, the preamp's and the
// attenuator's "G+" and "G-" among them.
TEST(SharedLineInATerminal, ChanloadLoadsAndVerifiesWhileThePanelIsUsed) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_test::ScratchDir scratch("rxpanel_shared_line");
    const fs::path& dir = scratch.path();
    const fs::path log = fs::path(CHANLOAD_TEST_DATA) / "backup_known.log";  // 100 lines, every setting
    fs::copy_file(log, dir / "all.log");
    fs::create_directory(dir / "alone");
    fs::copy_file(log, dir / "alone" / "all.log");

    // What the load leaves in the channels with the line to itself.
    const std::string alone = tmux_test::run("cd '" + (dir / "alone").string() + "' && echo all.log | " +
                                             R8SIM_PROGRAM + " --channels ch.txt -- " + CHANLOAD_PROGRAM + " 2>&1");
    ASSERT_NE(alone.find("100 OF 100 CHANNELS VERIFIED"), std::string::npos) << alone;
    const std::string channels_alone = slurp(dir / "alone" / "ch.txt");
    ASSERT_NE(channels_alone.find("\n99 "), std::string::npos) << channels_alone;

    tmux_test::Session t(dir);
    const fs::path link = dir / "line";
    ASSERT_TRUE(t.start("env -u LINES -u COLUMNS -u KORVANE_SHARE_LINE LC_ALL=C.UTF-8 TERM=screen sh -c '" +
                        std::string(R8SIM_PROGRAM) + " --paced --channels ch.txt --trace trace.txt -- " +
                        RXPANEL_PROGRAM + " --share-line " + link.string() + "; echo rc=$? > rc.txt; sleep 60'"));
    ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();
    ASSERT_TRUE(wait_for([&] { return fs::is_symlink(link); }));
    EXPECT_EQ(column_of(t.line(kMarkRow), " LINE "), -1) << "no program has the line yet\n" << t.pane();

    Beside loader("cd '" + dir.string() + "' && echo all.log | KORVANE_COM1=" + link.string() + " " +
                  CHANLOAD_PROGRAM + " > loader.txt 2> loader_err.txt");
    EXPECT_TRUE(wait_for([&] { return column_of(t.line(kMarkRow), " LINE ") == kMarkCol; }, 20s)) << t.pane();

    // Each dialog opened, seen and closed while the load goes on; none of
    // them sends a setting.  The mark stands under every one.
    struct Dialog {
        const char* keys;
        const char* shows;
        bool covers_frame = false;  // the help page covers the whole screen
    };
    const Dialog dialogs[] = {
        {"M", " MODES "}, {"W", " BW "}, {"G", " AGC "}, {"F", "-MHz"}, {"F1", "KORVANE HELP FILE", true},
    };
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.keys);
        t.keys(d.keys);
        EXPECT_TRUE(t.await(d.shows)) << t.pane();
        if (std::string(d.keys) == "F") {
            t.keys("1 4 2 3");
            EXPECT_TRUE(t.await("14.23")) << t.pane();
        }
        // Looked at while chanload surely had the line open.
        const bool loading = loader.running();
        const std::string row = t.line(kMarkRow);
        if (!d.covers_frame && loading && loader.running()) {
            EXPECT_EQ(column_of(row, " LINE "), kMarkCol) << t.pane();
        }
        t.keys("Escape");
        EXPECT_TRUE(wait_for([&] { return !t.shows(d.shows) && t.shows("PoweR"); })) << t.pane();
    }
    // The tuning step's toggle does go on the line, twice, between the
    // loader's commands.
    for (int n = 1; n <= 2; ++n) {
        t.keys("S");
        EXPECT_TRUE(wait_for([&] { return count_of(received_bytes(slurp(dir / "trace.txt")), "ST\r") >= n; }));
    }

    const int rc = loader.wait(60s);
    const std::string said = slurp(dir / "loader.txt");
    EXPECT_EQ(rc, 0) << said << slurp(dir / "loader_err.txt");
    EXPECT_NE(said.find("100 of 100 channels sent"), std::string::npos) << said;
    EXPECT_NE(said.find("100 OF 100 CHANNELS VERIFIED"), std::string::npos) << said;
    // The mark goes with the program, and the frame's rule is back in its place.
    EXPECT_TRUE(wait_for([&] { return column_of(t.line(kMarkRow), " LINE ") == -1; })) << t.pane();
    EXPECT_EQ(from_column(t.line(kMarkRow), kMarkCol).substr(0, 6 * 3), "\u2500\u2500\u2500\u2500\u2500\u2500")
        << t.pane();

    // The panel is the receiver's again: a frequency, memory mode and out.
    t.keys("F");
    EXPECT_TRUE(t.await("-MHz")) << t.pane();
    t.keys("1 4 2 3 0 0 0");
    EXPECT_TRUE(t.await("14.230.00")) << t.pane();
    t.keys("Enter");
    EXPECT_TRUE(wait_for([&] { return received_bytes(slurp(dir / "trace.txt")).find("F14.23000 \r") != std::string::npos; }));
    EXPECT_TRUE(wait_for([&] { return !t.shows("-MHz") && t.shows("14.230.00"); })) << t.pane();
    t.keys("M-m");
    EXPECT_TRUE(t.await("MEMORY MODE")) << t.pane();
    t.keys("Escape");
    EXPECT_TRUE(wait_for([&] { return !t.shows("MEMORY MODE"); })) << t.pane();

    t.keys("M-x");
    EXPECT_TRUE(t.await("Press Any Key to Continue")) << t.pane();
    t.keys("Space");
    EXPECT_TRUE(wait_for([&] { return slurp(dir / "rc.txt") == "rc=0\n"; }, 20s)) << t.pane();
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes at the end";

    // Everything the panel sent went between two whole commands: the
    // loader's frequency is never split from the command it runs into.
    const std::string in = received_bytes(slurp(dir / "trace.txt"));
    EXPECT_EQ(count_of(in, "\rST\r"), 2) << in.substr(0, 400);
    EXPECT_EQ(count_of(in, "\rF14.23000 \r"), 1);
    // The receiver's channels, written as the simulator ends, are the ones
    // chanload alone leaves.
    const std::string channels = slurp(dir / "ch.txt");
    EXPECT_EQ(channels, channels_alone);
}

// ------------------------------------------------------------ the link's life

using Pty = testing_terminal::TerminalPair;

// How a panel is told where its link goes.
enum class Form { kOption, kOptionEquals, kEnvironment };

// rxpanel on a terminal of the test's, COM1 a pty the test holds (a quiet
// receiver), its standard error into a file of the scratch folder.
class Panel {
  public:
    Panel(Pty& term, const std::string& com1, const fs::path& dir, const fs::path& link,
          Form form = Form::kOption)
        : term_(term), err_(dir / ("err" + std::to_string(next_id()) + ".txt")) {
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            const int tty = open(term.path.c_str(), O_RDWR);
            const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(tty, 0);
            dup2(tty, 1);
            dup2(err, 2);
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("KORVANE_COM1", com1.c_str(), 1);
            unsetenv("KORVANE_SHARE_LINE");
            const std::string equals = "--share-line=" + link.string();
            switch (form) {
                case Form::kOption:
                    execl(RXPANEL_PROGRAM, RXPANEL_PROGRAM, "--share-line", link.c_str(), static_cast<char*>(nullptr));
                    break;
                case Form::kOptionEquals:
                    execl(RXPANEL_PROGRAM, RXPANEL_PROGRAM, equals.c_str(), static_cast<char*>(nullptr));
                    break;
                case Form::kEnvironment:
                    setenv("KORVANE_SHARE_LINE", link.c_str(), 1);
                    execl(RXPANEL_PROGRAM, RXPANEL_PROGRAM, static_cast<char*>(nullptr));
                    break;
            }
            _exit(127);
        }
    }
    ~Panel() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    pid_t pid() const { return pid_; }
    // Reads the terminal until text has come (10 s at most, or until the
    // program has ended).
    bool await(const std::string& text) {
        for (int i = 0; i < 2000; ++i) {
            if (seen_.find(text) != std::string::npos) return true;
            if (pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
            if (pid_ < 0) break;
            drain(5);
        }
        drain(0);
        return seen_.find(text) != std::string::npos;
    }
    void type(const std::string& keys) const {
        [[maybe_unused]] ssize_t n = write(term_.master, keys.data(), keys.size());
    }
    // Waits up to 10 s for the end; false while it still runs.
    bool wait_end(int* status) {
        for (int i = 0; i < 2000 && pid_ > 0; ++i) {
            drain(0);
            if (waitpid(pid_, &status_, WNOHANG) == pid_) pid_ = -1;
            else std::this_thread::sleep_for(5ms);
        }
        *status = status_;
        return pid_ < 0;
    }
    std::string errors() const { return slurp(err_); }

  private:
    void drain(int ms) {
        pollfd p{term_.master, POLLIN, 0};
        if (poll(&p, 1, ms) > 0) {
            char buf[4096];
            const ssize_t n = read(term_.master, buf, sizeof buf);
            if (n > 0) seen_.append(buf, std::size_t(n));
        }
    }
    static int next_id() {
        static int n = 0;
        return ++n;
    }

    Pty& term_;
    fs::path err_;
    pid_t pid_ = -1;
    int status_ = 0;
    std::string seen_;
};

std::string target_of(const fs::path& link) {
    std::error_code ec;
    const fs::path t = fs::read_symlink(link, ec);
    return ec ? std::string() : t.string();
}

bool exists_at_all(const fs::path& p) { return fs::exists(fs::symlink_status(p)); }

// Every way the panel ends removes its link; while it runs the link leads
// to a terminal of its owner's alone.  Each start is given the path in
// one of its forms.
TEST(SharedLineLink, GoesAtEveryEnding) {
    struct Ending {
        const char* what;
        int signal;  // 0: ALT-X and a key for the closing screen
        Form form;
    };
    const Ending endings[] = {
        {"ALT-X", 0, Form::kEnvironment},
        {"SIGTERM", SIGTERM, Form::kOptionEquals},
        {"SIGHUP", SIGHUP, Form::kOption},
        {"SIGINT", SIGINT, Form::kOption},
    };
    tmux_test::ScratchDir scratch("rxpanel_line_link");
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        const fs::path link = scratch.path() / (std::string("line-") + e.what);
        Pty term, line;
        Panel p(term, line.path, scratch.path(), link, e.form);
        ASSERT_TRUE(p.await("KORVANE")) << p.errors();
        const std::string device = target_of(link);
        ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
        struct stat st {};
        ASSERT_EQ(stat(device.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (e.signal == 0) {
            p.type("\x1bx");
            EXPECT_TRUE(p.await("Press Any Key"));
            p.type(" ");
        } else {
            kill(p.pid(), e.signal);
        }
        int status = 0;
        ASSERT_TRUE(p.wait_end(&status));
        if (e.signal == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << p.errors();
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signal);
        }
        EXPECT_FALSE(exists_at_all(link)) << target_of(link);
    }
}

// A path that holds anything but a link left by an earlier panel is
// refused, with exit code 1 and the reason, and left as it was: the link
// of a panel that still runs (which goes on running, its link intact), a
// file, a link elsewhere.
TEST(SharedLineLink, RefusedWhereSomethingElseIs) {
    tmux_test::ScratchDir scratch("rxpanel_line_refused");
    const fs::path& dir = scratch.path();
    Pty term1, line1;
    const fs::path running = dir / "running";
    Panel first(term1, line1.path, dir, running);
    ASSERT_TRUE(first.await("KORVANE")) << first.errors();
    const std::string first_device = target_of(running);
    ASSERT_FALSE(first_device.empty());

    std::ofstream(dir / "file") << "keep me\n";
    fs::create_symlink("/dev/null", dir / "elsewhere");
    fs::create_symlink(dir / "nothing", dir / "dangling-not-a-terminal");
    struct Case {
        const char* name;
        std::string target;  // a link's, "" for the file
    };
    const Case cases[] = {
        {"running", first_device},
        {"file", ""},
        {"elsewhere", "/dev/null"},
        {"dangling-not-a-terminal", (dir / "nothing").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / c.name;
        Pty term, line;
        Panel second(term, line.path, dir, path);
        int status = 0;
        ASSERT_TRUE(second.wait_end(&status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        EXPECT_NE(second.errors().find("rxpanel: cannot share the line: " + path.string() +
                                       " exists and is not a link left by an earlier --share-line"),
                  std::string::npos)
            << second.errors();
        EXPECT_EQ(target_of(path), c.target);
    }
    EXPECT_EQ(slurp(dir / "file"), "keep me\n");

    // The first panel still runs and still owns its link.
    int status = 0;
    EXPECT_EQ(waitpid(first.pid(), &status, WNOHANG), 0);
    EXPECT_EQ(target_of(running), first_device);
    first.type("\x1bx");
    EXPECT_TRUE(first.await("Press Any Key"));
    first.type(" ");
    ASSERT_TRUE(first.wait_end(&status));
    EXPECT_FALSE(exists_at_all(running));
}

// SIGKILL leaves the link behind, its terminal gone with the panel; a new
// panel started in the same terminal (as one would type it again) takes
// the path.  The kernel hands the new panel the lowest free terminal
// number, the dead panel's, so the old link leads to the new panel's own
// terminal by then: that too is one of ours.
TEST(SharedLineLink, TakenBackAfterAKill) {
    tmux_test::ScratchDir scratch("rxpanel_line_killed");
    const fs::path& dir = scratch.path();
    const fs::path link = dir / "line";
    Pty term, line;
    // Another process may open a terminal under the dead one's number in
    // the moment between the kill and the new start: the link then leads
    // to a live terminal, which is rightly refused.  That is tried again,
    // three times in all.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        std::string old_device;
        {
            Panel first(term, line.path, dir, link);
            ASSERT_TRUE(first.await("KORVANE")) << first.errors();
            old_device = target_of(link);
            kill(first.pid(), SIGKILL);
            int status = 0;
            ASSERT_TRUE(first.wait_end(&status));
        }
        EXPECT_EQ(target_of(link), old_device) << "left behind";
        // The kernel lets the dead panel's terminal go a moment after the
        // process (its release is deferred).
        if (!wait_for([&] { return !fs::exists(old_device); })) {
            fs::remove(link);
            if (attempt < 3) continue;
            ADD_FAILURE() << old_device << " stayed after its panel was killed";
            return;
        }
        Panel again(term, line.path, dir, link);
        int status = 0;
        if (!again.await("KORVANE")) {
            ASSERT_TRUE(again.wait_end(&status));
            if (attempt < 3) {
                fs::remove(link);
                continue;
            }
            ADD_FAILURE() << "the new panel did not start (" << old_device << " was gone): " << again.errors();
            return;
        }
        const std::string device = target_of(link);
        EXPECT_FALSE(device.empty());
        struct stat st {};
        EXPECT_EQ(stat(device.c_str(), &st), 0) << device;
        again.type("\x1bx");
        EXPECT_TRUE(again.await("Press Any Key"));
        again.type(" ");
        ASSERT_TRUE(again.wait_end(&status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << again.errors();
        EXPECT_FALSE(exists_at_all(link));
        return;
    }
}

#endif

}  // namespace
