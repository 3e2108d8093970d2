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

#include "pump/pump.h"
#include "sim/r8sim.h"

namespace {

constexpr const char* kUsage =
    "usage: r8sim [options] -- COMMAND [ARGS...]\n"
    "       r8sim [options] --link PATH\n"
    "\n"
    "Simulates a Drake R8 receiver on a pseudo-terminal.  With -- it runs\n"
    "COMMAND with KORVANE_COM1..KORVANE_COM4 set to the simulator's terminal and\n"
    "ends with COMMAND's exit code; with --link it makes PATH a symbolic link to\n"
    "the terminal and runs until interrupted.\n"
    "\n"
    "options:\n"
    "  --no-ack          send no acknowledgements (LF, CR LF, CR) to commands\n"
    "  --paced           960 characters a second each way, as a 9600 bit/s line;\n"
    "                    sets KORVANE_COM_PACED for COMMAND, so that its serial\n"
    "                    kit sends at the line's pace too\n"
    "  --trace FILE      write every byte received and sent, with times, to FILE\n"
    "  --noise P         spoil each answer with probability P (0..1)\n"
    "  --seed N          seed of the noise\n"
    "  --channels FILE   load the 100 memory channels from FILE at start (when it\n"
    "                    exists) and save them there at exit, after taking what\n"
    "                    COMMAND left on the line\n"
    "  --help            this text\n";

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

struct Args {
    r8sim::Options opt;
    std::string trace_path;
    std::string channels_path;
    std::string link_path;
    std::vector<char*> command;
};

bool parse_number(const char* s, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s, &end);
    return errno == 0 && end != s && *end == '\0';
}

// Returns -1 to go on, else the exit code.
int parse_args(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "r8sim: %s needs %s\n", arg.c_str(), what);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--no-ack") {
            a.opt.acks = false;
        } else if (arg == "--paced") {
            a.opt.paced = true;
        } else if (arg == "--trace") {
            const char* v = value("a file");
            if (!v) return 2;
            a.trace_path = v;
        } else if (arg == "--channels") {
            const char* v = value("a file");
            if (!v) return 2;
            a.channels_path = v;
        } else if (arg == "--noise" || arg == "--seed") {
            const char* v = value("a number");
            double d = 0;
            if (!v || !parse_number(v, d) || d < 0 || (arg == "--noise" && d > 1) || d > 4294967295.0) {
                std::fprintf(stderr, "r8sim: %s wants a number%s\n", arg.c_str(), arg == "--noise" ? " from 0 to 1" : "");
                return 2;
            }
            if (arg == "--noise") a.opt.noise = d;
            else a.opt.seed = static_cast<unsigned>(d);
        } else if (arg == "--link") {
            const char* v = value("a path");
            if (!v) return 2;
            a.link_path = v;
        } else if (arg == "--") {
            for (++i; i < argc; ++i) a.command.push_back(argv[i]);
        } else {
            std::fprintf(stderr, "r8sim: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (a.command.empty() == a.link_path.empty()) {
        std::fprintf(stderr, "r8sim: give either -- COMMAND or --link PATH\n%s", kUsage);
        return 2;
    }
    a.command.push_back(nullptr);
    return -1;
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

pid_t start_command(const Args& a) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // The child: default signal handling back, then the command.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD, SIGPIPE}) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execvp(a.command[0], a.command.data());
    std::fprintf(stderr, "r8sim: cannot run %s: %s\n", a.command[0], std::strerror(errno));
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
    Args a;
    if (const int code = parse_args(argc, argv, a); code >= 0) return code;

    FILE* trace = nullptr;
    if (!a.trace_path.empty()) {
        trace = std::fopen(a.trace_path.c_str(), "w");
        if (!trace) {
            std::fprintf(stderr, "r8sim: cannot write %s: %s\n", a.trace_path.c_str(), std::strerror(errno));
            return 2;
        }
        setvbuf(trace, nullptr, _IOLBF, 0);
        a.opt.trace = trace;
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

    r8sim::PtySim sim(a.opt);
    if (!sim.ok()) {
        std::fprintf(stderr, "r8sim: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
        return 2;
    }
    if (!a.channels_path.empty() && access(a.channels_path.c_str(), F_OK) == 0 &&
        !sim.receiver().load_channels(a.channels_path)) {
        std::fprintf(stderr, "r8sim: %s is not a channel file\n", a.channels_path.c_str());
        return 2;
    }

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
        const pid_t child = start_command(a);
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
    if (!a.channels_path.empty() && !sim.receiver().save_channels(a.channels_path))
        std::fprintf(stderr, "r8sim: cannot save the channels to %s\n", a.channels_path.c_str());
    sim.hang_up();  // the last trace line goes out before the file closes
    if (trace) std::fclose(trace);
    return code;
}
