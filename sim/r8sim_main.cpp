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
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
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
    "the terminal and runs until interrupted.  COMMAND gets SIGHUP when r8sim\n"
    "dies.\n"
    "\n"
    "options:\n"
    "  --no-ack          send no acknowledgements (LF, CR LF, CR) to commands\n"
    "  --paced           960 characters a second each way, as a 9600 bit/s line;\n"
    "                    sets KORVANE_COM_PACED for COMMAND, so that its serial\n"
    "                    kit sends at the line's pace too\n"
    "  --trace FILE      write every byte received and sent, with times, to FILE\n"
    "  --noise P         spoil each answer with probability P (0..1)\n"
    "  --seed N          seed of the noise (0..4294967295)\n"
    "  --signal          a signal on every frequency (\"#\" in the status record)\n"
    "  --channels FILE   load the 100 memory channels from FILE at start (when it\n"
    "                    exists) and save them there at exit, after taking what\n"
    "                    COMMAND left on the line; a line ending in \"#\" puts a\n"
    "                    signal on that channel's frequency\n"
    "  --help            this text\n"
    "\n"
    "faults, for tests (each may be given more than once):\n"
    "  --refuse N        refuse the Nth command: a lone CR, and nothing done\n"
    "                    (commands the receiver knows count from 1, whether or\n"
    "                    not it is on; empty lines and garbage do not count)\n"
    "  --bad-store NN    a store into channel NN keeps a frequency 1 kHz off\n"
    "  --silent-recall NN  while channel NN is recalled, status requests (RA, RF,\n"
    "                    RM, RC) go unanswered\n"
    "\n"
    "r8sim ends with COMMAND's exit code (128 + the signal when a signal ended\n"
    "it), or 2 when r8sim itself fails: a bad option, no pseudo-terminal, a\n"
    "trace or channel file that cannot be read or written.\n";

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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A probability from 0 to 1 in plain decimal ("0.25", ".5", "1"): no
// blanks, signs, exponents, hexadecimal, "nan" or "inf".
bool parse_probability(const char* s, double& out) {
    const std::string_view t = s;
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string_view::npos ||
        t.find_first_of("0123456789") == std::string_view::npos || t.find('.') != t.rfind('.'))
        return false;
    const double d = std::strtod(s, nullptr);
    if (!std::isfinite(d) || d < 0 || d > 1) return false;
    out = d;
    return true;
}

// A whole number from lo to hi in decimal digits only.
bool parse_whole(const char* s, unsigned long lo, unsigned long hi, unsigned long& out) {
    if (!is_digit(s[0])) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(s, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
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
        } else if (arg == "--signal") {
            a.opt.signal = true;
        } else if (arg == "--noise") {
            const char* v = value("a number");
            if (!v) return 2;
            if (!parse_probability(v, a.opt.noise)) {
                std::fprintf(stderr, "r8sim: --noise wants a number from 0 to 1, not %s\n", v);
                return 2;
            }
        } else if (arg == "--seed" || arg == "--refuse" || arg == "--bad-store" || arg == "--silent-recall") {
            const bool channel = arg == "--bad-store" || arg == "--silent-recall";
            const char* v = value(channel ? "a channel number" : "a number");
            if (!v) return 2;
            const unsigned long lo = arg == "--refuse" ? 1 : 0;
            const unsigned long hi = channel ? r8sim::Receiver::kChannels - 1 : UINT_MAX;
            unsigned long n = 0;
            if (!parse_whole(v, lo, hi, n)) {
                std::fprintf(stderr, "r8sim: %s wants a whole number from %lu to %lu, not %s\n", arg.c_str(), lo, hi, v);
                return 2;
            }
            r8sim::Faults& f = a.opt.faults;
            if (arg == "--seed") a.opt.seed = static_cast<unsigned>(n);
            else if (arg == "--refuse") f.refuse.push_back(static_cast<unsigned>(n));
            else if (arg == "--bad-store") f.bad_store.push_back(static_cast<int>(n));
            else f.silent_recall.push_back(static_cast<int>(n));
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
