// r8sim: the receiver simulator on a pseudo-terminal, for another program.
//
//   r8sim [options] -- COMMAND ARGS...   runs COMMAND with KORVANE_COM1..4 on
//                                        the simulator; ends with its exit code
//   r8sim [options] --link PATH          a symlink to the simulator's terminal,
//                                        until SIGINT or SIGTERM
//
// The simulator never writes to the terminal COMMAND uses: its trace goes to
// a file and its messages only appear before COMMAND starts.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvane_version.h"
#include "link/regular_file.h"
#include "pump/pump.h"
#include "sim/command_line.h"
#include "sim/r8sim.h"
#include "sim/signals_file.h"

namespace {

// Taking what a command left on the line at its exit: the line counts as
// empty once nothing has waited on it for kSettleMs, and the wait ends
// when nothing has been taken for kDrainQuietMs (answers nobody reads any
// more can fill the line back and stop the simulator).
constexpr int kSettleMs = 20;
constexpr std::int64_t kDrainQuietMs = 1000;

int signal_pipe[2] = {-1, -1};
volatile sig_atomic_t got_child = 0;
volatile sig_atomic_t got_stop = 0;   // SIGINT / SIGTERM / SIGHUP
volatile sig_atomic_t stop_signal = 0;

void on_signal(int sig) {
    const int saved = errno;
    if (sig == SIGCHLD) got_child = 1;
    else {
        got_stop = 1;
        stop_signal = sig;
    }
    const char b = 0;
    [[maybe_unused]] ssize_t r = write(signal_pipe[1], &b, 1);
    errno = saved;
}

void catch_signal(int sig) {
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

// Stations from the signals file onto the receiver; false (with the
// message said) when the file cannot be read or a line is bad.
[[nodiscard]] bool load_signals(const std::string& path, r8sim::Receiver& rx) {
    const r8::FileText read = r8::read_regular_file(path, r8sim::kMaxSignalsFileBytes);
    if (!read.ok) {
        std::fprintf(stderr, "r8sim: cannot read %s: %s\n", path.c_str(), read.why.c_str());
        return false;
    }
    const r8sim::SignalsFile file = r8sim::parse_signals_file(read.text);
    if (file.bad_line > 0) {
        std::fprintf(stderr, "r8sim: --signals %s, line %d: %s\n", path.c_str(), file.bad_line, file.problem.c_str());
        return false;
    }
    for (const r8sim::StationSignal& s : file.signals) rx.add_signal(s.freq_10hz, s.width_10hz);
    return true;
}

// Makes PATH a symlink to the terminal; an old symlink there is replaced,
// anything else is left alone.
bool make_link(const std::string& target, const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "r8sim: %s exists and is not a symbolic link\n", path.c_str());
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "r8sim: cannot link %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void remove_link(const std::string& target, const std::string& path) {
    char buf[256];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    if (n > 0 && std::string(buf, static_cast<std::size_t>(n)) == target) unlink(path.c_str());
}

pid_t start_command(const std::vector<std::string>& command) {
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: default signal handling back, then the command.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // The command must not outlive the simulator (a SIGKILL leaves r8sim no
    // chance to pass anything on).  A parent that died before the request
    // would go unnoticed, so look once afterwards.
    if (prctl(PR_SET_PDEATHSIG, SIGHUP) != 0 || getppid() != parent) {
        raise(SIGHUP);
        _exit(128 + SIGHUP);
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "r8sim: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

// Serves the simulator until the line is empty: a paced simulator reads
// at the line's rate and may still be well behind a command that wrote its
// last bytes and exited.
void drain_line(r8sim::PtySim& sim) {
    std::size_t taken = sim.received().size();
    std::int64_t progress_ms = pump::now_ms();
    std::int64_t empty_since = -1;
    while (pump::now_ms() - progress_ms < kDrainQuietMs) {
        if (sim.unread() > 0) empty_since = -1;
        else if (empty_since < 0) empty_since = pump::now_ms();
        else if (pump::now_ms() - empty_since >= kSettleMs) return;
        pump::wait(kSettleMs);
        if (sim.received().size() != taken) {
            taken = sim.received().size();
            progress_ms = pump::now_ms();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    r8sim::CommandLine a = r8sim::parse_command_line(argc, argv);
    if (a.action == r8sim::Action::kHelp) {
        std::fputs(r8sim::kHelpText, stdout);
        return 0;
    }
    if (a.action == r8sim::Action::kVersion) {
        std::fputs(KORVANE_VERSION_TEXT("r8sim"), stdout);
        return 0;
    }
    if (a.action == r8sim::Action::kRefuse) {
        std::fputs(a.message.c_str(), stderr);
        return 2;
    }

    FILE* trace = nullptr;
    if (!a.trace_path.empty()) {
        trace = std::fopen(a.trace_path.c_str(), "we");  // not for COMMAND
        if (!trace) {
            std::fprintf(stderr, "r8sim: cannot write %s: %s\n", a.trace_path.c_str(), std::strerror(errno));
            return 2;
        }
        setvbuf(trace, nullptr, _IOLBF, 0);
        // A first line now, so that a trace that cannot be written stops
        // r8sim before COMMAND runs.
        if (std::fputs("# seconds since the start, in or out, the bytes\n", trace) < 0 || std::fflush(trace) != 0) {
            std::fprintf(stderr, "r8sim: cannot write the trace to %s: %s\n", a.trace_path.c_str(), std::strerror(errno));
            std::fclose(trace);
            return 2;
        }
        a.options.trace = trace;
    }

    if (pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("r8sim: pipe");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    catch_signal(SIGCHLD);
    catch_signal(SIGTERM);
    catch_signal(SIGHUP);
    if (a.link_path.empty()) {
        // Ctrl-C and Ctrl-\ belong to COMMAND, which shares the terminal.
        signal(SIGINT, SIG_IGN);
        signal(SIGQUIT, SIG_IGN);
    } else {
        catch_signal(SIGINT);
    }

    r8sim::PtySim sim(a.options);
    if (!sim.ok()) {
        std::fprintf(stderr, "r8sim: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
        return 2;
    }
    if (!a.channels_path.empty() && access(a.channels_path.c_str(), F_OK) == 0 &&
        !sim.receiver().load_channels(a.channels_path)) {
        std::fprintf(stderr, "r8sim: %s is not a channel file\n", a.channels_path.c_str());
        return 2;
    }
    if (!a.signals_path.empty() && !load_signals(a.signals_path, sim.receiver())) return 2;

    pump::watch(pump::FdWatch{
        .fd = signal_pipe[0],
        .want_read = nullptr,
        .want_write = nullptr,
        .on_readable = [] {
            char buf[64];
            while (read(signal_pipe[0], buf, sizeof buf) > 0) {
            }
        },
        .on_writable = nullptr,
        .on_error = nullptr,
    });

    int code = 0;
    if (!a.link_path.empty()) {
        if (!make_link(sim.device_path(), a.link_path)) return 2;
        std::fprintf(stderr, "r8sim: %s -> %s\n", a.link_path.c_str(), sim.device_path().c_str());
        while (!got_stop) pump::wait();
        remove_link(sim.device_path(), a.link_path);
    } else {
        for (const char* name : {"KORVANE_COM1", "KORVANE_COM2", "KORVANE_COM3", "KORVANE_COM4"})
            setenv(name, sim.device_path().c_str(), 1);
        const pid_t child = start_command(a.command);
        if (child < 0) {
            std::perror("r8sim: fork");
            return 2;
        }
        int status = 0;
        for (;;) {
            if (got_stop) {  // pass SIGTERM / SIGHUP on to the command
                got_stop = 0;
                kill(child, stop_signal);
            }
            got_child = 0;
            const pid_t r = waitpid(child, &status, WNOHANG);
            if (r == child) break;
            if (r < 0 && errno != EINTR) {
                status = 0;
                break;
            }
            pump::wait();
        }
        drain_line(sim);
        code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
    }

    // COMMAND has finished with the terminal by now.
    if (!a.channels_path.empty() && !sim.receiver().save_channels(a.channels_path)) {
        std::fprintf(stderr, "r8sim: cannot save the channels to %s\n", a.channels_path.c_str());
        code = 2;
    }
    sim.hang_up();  // the last trace line goes out before the file closes
    if (trace) {
        int err = sim.trace_error();
        if (std::fclose(trace) != 0 && err == 0) err = errno ? errno : EIO;
        if (err != 0) {
            std::fprintf(stderr, "r8sim: cannot write the trace to %s: %s\n", a.trace_path.c_str(), std::strerror(err));
            code = 2;
        }
    }
    return code;
}
