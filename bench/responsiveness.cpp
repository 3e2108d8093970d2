// How quickly the panel answers and how little it wakes, measured on the
// real programs in a pseudo-terminal, beside a peer on the same kind of
// terminal (less scrolling one line):
//   - key to screen: from writing a key to the first byte of the answer
//     (menu open, bar move, Esc, whose lone-Esc wait is subtracted, and a
//     tuning step, whose frequency shows as it is sent);
//   - start-up: from starting the program to the clock on the screen, and
//     to the full first screen, beside less, alone, under r8sim and with a
//     season's broadcast schedule;
//   - idle wake-ups and CPU, from /proc, in the key loop, a menu, the
//     frequency entry and while suspended;
//   - chanload sending over a paced line: wake-ups and CPU.
// Usage: bench_responsiveness [BIN_DIR]  (default: this program's folder),
// so the same measurement can be run against another build's programs.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/schedule_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A program on its own pseudo-terminal, 80 x 25.
class Session {
  public:
    Session(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}) {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        started_ = Clock::now();
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Session() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int st = 0;
            for (int i = 0; i < 100 && waitpid(pid_, &st, WNOHANG) == 0; ++i) usleep(10000);
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, WNOHANG);
        }
        close(master_);
    }
    pid_t pid() const { return pid_; }
    Clock::time_point started() const { return started_; }
    // Reads what has come; true when something did within timeout_ms.
    bool read_some(int timeout_ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        char buf[8192];
        bool got = false;
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            seen_.append(buf, std::size_t(n));
            got = true;
        }
        return got;
    }
    // Waits until the output matches; the time of the read that made it match.
    bool await(const std::regex& re, int timeout_ms, double* at_ms = nullptr) {
        const auto t0 = Clock::now();
        while (ms_since(t0) < timeout_ms) {
            if (std::regex_search(seen_, re)) {
                if (at_ms) *at_ms = ms_since(started_);
                return true;
            }
            read_some(5);
        }
        return false;
    }
    // Milliseconds from the start to the last byte of the first frame: the
    // last read before the output goes quiet for quiet_ms.
    double first_frame_ms(int quiet_ms = 150, int timeout_ms = 3000) {
        double last = -1;
        const auto t0 = Clock::now();
        while (ms_since(t0) < timeout_ms) {
            if (read_some(last < 0 ? 5 : quiet_ms)) last = ms_since(started_);
            else if (last >= 0) break;
        }
        return last;
    }
    // Reads until nothing comes for quiet_ms.
    void settle(int quiet_ms = 150) {
        while (read_some(quiet_ms)) {
        }
    }
    // Writes bytes and returns the milliseconds to the first byte back.
    double key_to_screen(const std::string& bytes, int timeout_ms = 1000) {
        settle(60);
        const auto t0 = Clock::now();
        [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size());
        pollfd p{master_, POLLIN, 0};
        const int r = poll(&p, 1, timeout_ms);
        const double took = ms_since(t0);
        read_some(0);
        return r > 0 ? took : -1.0;
    }
    void send(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(master_, bytes.data(), bytes.size()); }
    void clear() { seen_.clear(); }

  private:
    int master_ = -1;
    pid_t pid_ = -1;
    Clock::time_point started_;
    std::string seen_;
};

struct Figures {
    std::vector<double> v;
    void add(double x) {
        if (x >= 0) v.push_back(x);
    }
    std::string text() const {
        if (v.empty()) return "no answer";
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        char buf[96];
        std::snprintf(buf, sizeof buf, "%.2f / %.2f / %.2f ms (min / median / max of %zu)", s.front(), s[s.size() / 2],
                      s.back(), s.size());
        return buf;
    }
    double median() const {
        if (v.empty()) return -1;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
};

// Sleeps until 100 ms into the next second of the wall clock.
void just_after_a_second_begins() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long wait_ns = 100'000'000L - now.tv_nsec;
    if (wait_ns <= 0) wait_ns += 1'000'000'000L;
    const timespec wait{0, wait_ns};
    nanosleep(&wait, nullptr);
}

// The first child of a process (r8sim's command).
pid_t child_of(pid_t parent) {
    for (int i = 0; i < 200; ++i) {
        std::ifstream f("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
        pid_t c = 0;
        if (f >> c && c > 0) return c;
        usleep(10000);
    }
    return -1;
}

// Voluntary context switches (sleeps that ended in a wake-up) and CPU
// seconds of a process so far.
struct Usage {
    long wakeups = 0;
    double cpu = 0;
};
Usage usage_of(pid_t pid) {
    Usage u;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) u.wakeups = std::atol(line.c_str() + 24);
    // Time on a CPU in nanoseconds (finer than the clock ticks of /proc/PID/stat).
    std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
    double ns = 0;
    if (sched >> ns) u.cpu = ns / 1e9;
    return u;
}

// Wake-ups a second and CPU share of a process over `seconds`.
void idle_figures(const char* state, pid_t pid, double seconds) {
    const Usage a = usage_of(pid);
    const auto t0 = Clock::now();
    usleep(useconds_t(seconds * 1e6));
    const Usage b = usage_of(pid);
    const double wall = ms_since(t0) / 1000.0;
    std::printf("  idle, %-22s %6.1f wake-ups/s (goal <= 2), %.2f%% of a core\n", state,
                double(b.wakeups - a.wakeups) / wall, 100.0 * (b.cpu - a.cpu) / wall);
}

}  // namespace

int main(int argc, char** argv) {
    std::string bin = argc > 1 ? argv[1] : "";
    if (bin.empty()) {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return 1;
        self[n] = 0;
        bin = self;
        bin = bin.substr(0, bin.rfind('/'));
    }
    const std::string r8sim = bin + "/r8sim", rxpanel = bin + "/rxpanel", chanload = bin + "/chanload";
    if (!benchutil::enter_scratch_dir("bench_responsiveness")) return 1;
    const std::regex clock_re("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]");
    std::printf("bench_responsiveness (programs in %s)\n", bin.c_str());

    // Start-up: the full screen, clock included.
    Figures startup;
    for (int i = 0; i < 10; ++i) {
        Session s({r8sim, "--", rxpanel});
        double at = -1;
        if (s.await(clock_re, 3000, &at)) startup.add(at);
    }
    std::printf("  start-up to the clock on screen: %s (goal median < 25 ms)\n", startup.text().c_str());

    // The whole first frame, beside less showing a screenful of text.
    {
        std::ofstream page("page.txt");
        for (int i = 0; i < 24; ++i) page << std::string(79, char('a' + i)) << "\n";
    }
    // Each program is started just after a second begins: the panel's
    // clock changes once a second, and a change inside the quiet spell that
    // ends the first frame would be counted as part of it.
    // A season's schedule (20,000 rows, 4 MB) beside none.
    { std::ofstream("season.csv", std::ios::binary) << benchutil::season_schedule(20000, 0, 0); }
    Figures frame_panel, frame_alone, frame_less, frame_schedule;
    for (int i = 0; i < 10; ++i) {
        just_after_a_second_begins();
        frame_alone.add(Session({rxpanel}, {"KORVANE_COM1=/dev/null"}).first_frame_ms());
        just_after_a_second_begins();
        frame_schedule.add(Session({rxpanel, "--schedule", "season.csv"}, {"KORVANE_COM1=/dev/null"}).first_frame_ms());
        just_after_a_second_begins();
        frame_less.add(Session({"/usr/bin/less", "page.txt"}).first_frame_ms());
        just_after_a_second_begins();
        frame_panel.add(Session({r8sim, "--", rxpanel}).first_frame_ms());
    }
    std::printf("  start-up to the full first screen, less (peer):  %s\n", frame_less.text().c_str());
    std::printf("  start-up to the full first screen, rxpanel:      %s (goal median within 1.5x of less)\n",
                frame_alone.text().c_str());
    std::printf("  the same under r8sim (as make run):              %s\n", frame_panel.text().c_str());
    std::printf("  the same with a 20,000-row schedule:             %s (goal median within 1.2x of rxpanel's: "
                "%.2fx)\n",
                frame_schedule.text().c_str(), frame_schedule.median() / frame_alone.median());

    // Keys, against the peer.
    {
        std::ofstream lines("lines.txt");
        for (int i = 0; i < 2000; ++i) lines << "line " << i << "\n";
    }
    Figures less_line;
    {
        Session less({"/usr/bin/less", "lines.txt"});
        less.await(std::regex("line 10"), 3000);
        less.settle();
        for (int i = 0; i < 30; ++i) less_line.add(less.key_to_screen("j"));
        less.send("q");
    }
    Figures open_menu, move_bar, esc_close;
    Session panel({r8sim, "--", rxpanel});
    panel.await(clock_re, 3000);
    panel.settle(300);
    for (int i = 0; i < 10; ++i) {
        open_menu.add(panel.key_to_screen("m"));
        for (int j = 0; j < 3; ++j) move_bar.add(panel.key_to_screen("\x1b[B"));
        const double esc = panel.key_to_screen("\x1b");
        esc_close.add(esc < 0 ? esc : esc - 50.0);
    }
    std::printf("  key to screen, less scrolling a line (peer): %s\n", less_line.text().c_str());
    std::printf("  key to screen, menu open:                    %s (goal median < 1 ms)\n", open_menu.text().c_str());
    std::printf("  key to screen, menu bar move:                %s (goal median < 1 ms)\n", move_bar.text().c_str());
    std::printf("  Esc to screen, beyond the 50 ms lone-Esc wait: %s (goal < 1 ms)\n", esc_close.text().c_str());
    // Up and Down in turn (the first Up also asks for the record it counts
    // from).
    Figures tuning_step;
    panel.key_to_screen("\x1b[A");
    panel.settle(300);
    for (int i = 0; i < 30; ++i) tuning_step.add(panel.key_to_screen(i % 2 ? "\x1b[A" : "\x1b[B"));
    std::printf("  key to screen, tuning step (Up/Down):        %s (goal median within 1.5x of less: %.2fx)\n",
                tuning_step.text().c_str(), tuning_step.median() / less_line.median());

    // Record arrival to screen: a panel that listens draws every record
    // while it waits for a key; the benchmark is its receiver, on a pty.
    // Each record's frequency differs from the one shown in every digit, so
    // its middle group of three digits reaches the terminal whole.
    {
        int rx_master = -1, rx_slave = -1;
        if (openpty(&rx_master, &rx_slave, nullptr, nullptr, nullptr) == 0) {
            fcntl(rx_master, F_SETFL, O_NONBLOCK);
            Session listening({rxpanel, "--listen=127.0.0.1:45399"},
                              {"KORVANE_COM1=" + std::string(ttyname(rx_slave))});
            listening.await(clock_re, 3000);
            listening.settle(300);
            auto record = [](int d) {
                std::string f(8, char('0' + d));
                f[2] = '.';
                return "*12 28998  " + f + " mHz\r\n";
            };
            auto group = [](int d) { return std::regex(std::string(3, char('0' + d))); };
            // Milliseconds from writing `bytes` to the screen showing digit d's group.
            auto to_screen = [&](const std::string& bytes, int d) {
                listening.settle(60);
                listening.clear();
                const double t0 = ms_since(listening.started());
                [[maybe_unused]] ssize_t n = write(rx_master, bytes.data(), bytes.size());
                double at = -1;
                if (!listening.await(group(d), 2000, &at)) return -1.0;
                char drain[256];
                while (read(rx_master, drain, sizeof drain) > 0) {
                }
                return at - t0;
            };
            Figures one_record, second_of_two;
            int d = 1;
            auto next = [&d] { return d = d % 9 + 1; };
            for (int i = 0; i < 20; ++i) {
                const int a = next();
                one_record.add(to_screen(record(a), a));
                const int b = next(), c = next();
                second_of_two.add(to_screen(record(b) + record(c), c));
            }
            std::printf("  record to screen, one record:                %s\n", one_record.text().c_str());
            std::printf("  record to screen, the second of two at once: %s (goal: as the first)\n",
                        second_of_two.text().c_str());
            close(rx_master);
            close(rx_slave);
        }
    }

    // Idle: how often the panel wakes with nothing happening.
    const pid_t rx = child_of(panel.pid());
    if (rx > 0) {
        panel.settle(300);
        idle_figures("key loop", rx, 5);
        panel.send("m");
        panel.settle(300);
        idle_figures("mode menu open", rx, 5);
        panel.send("\x1b");
        panel.settle(300);
        panel.send("f");
        panel.settle(300);
        idle_figures("frequency entry", rx, 5);
        panel.send("\x1b");
        panel.settle(300);
        panel.send("\x1bs");
        panel.settle(300);
        idle_figures("suspended", rx, 5);
        panel.send(" ");
        panel.settle(300);
    }

    // chanload sending 100 channels over a paced line.
    {
        std::ofstream log("marked.log", std::ios::binary);
        for (int i = 0; i < 100; ++i) {
            char freq[16];
            std::snprintf(freq, sizeof freq, "%2d.%05d", 1 + i % 29, i * 100);
            std::string l = std::string("20-12-2026 12:00:00 ") + (i < 10 ? "0" : "") + std::to_string(i) + "+ " + freq +
                            "  A 1 O S 6.0 U O F F ";
            l += "bench";
            l.resize(80, ' ');
            log << l << "\r\n";
        }
    }
    Session load({r8sim, "--paced", "--", chanload}, {});
    if (load.await(std::regex("FILE YOU WANT TO LOAD"), 3000)) {
        load.send("marked.log\r");
        const pid_t cl = child_of(load.pid());
        // Half a second into the load (100 channels take about 4.4 s).
        const auto t_start = Clock::now();
        while (ms_since(t_start) < 500) load.read_some(10);
        if (cl > 0) {
            const Usage a = usage_of(cl);
            const auto t0 = Clock::now();
            while (ms_since(t0) < 3000) load.read_some(10);
            const Usage b = usage_of(cl);
            const double wall = ms_since(t0) / 1000.0;
            std::printf("  chanload sending (paced line): %.1f wake-ups/s (goal <= ~50), %.2f%% of a core (goal < 0.5%%)\n",
                        double(b.wakeups - a.wakeups) / wall, 100.0 * (b.cpu - a.cpu) / wall);
        }
    }
    return 0;
}
