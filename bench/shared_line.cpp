// The shared line (rxpanel --share-line) on the simulator's paced line
// (960 characters a second each way), on the real clock: one command's
// round trip for a program on the shared line beside the same program with
// the simulator's terminal to itself, with the panel idle and with the
// panel polling without a pause; then what two sources get through together
// in commands a second and in line use, beside the line's limit.  Every
// part is a callback of the one pump, the program's side too, so a time is
// taken when the bytes arrive, not when a loop next looks.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "net/link_port.h"
#include "net/rigctl_server.h"
#include "net/shared_line.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

namespace {

constexpr double kLineCps = 960.0;
constexpr std::size_t kRecordChars = 25;  // 23 positions, CR, LF

double now_ms() { return static_cast<double>(pump::now_us()) / 1000.0; }

// Waits in the pump (nothing spins) until done() or the time is up.
bool serve_until(const std::function<bool()>& done, double most_ms) {
    const double until = now_ms() + most_ms;
    while (!done()) {
        if (now_ms() >= until) return false;
        pump::wait(5);
    }
    return true;
}

void serve_for(double ms) {
    serve_until([] { return false; }, ms);
}

// A program written for the receiver: its own descriptor on a terminal
// (the simulator's, or the shared line's link), raw, read from the pump.
// It sends a command and waits for the answer's line end; with `loop` it
// sends the next as soon as one is answered.
class Program {
  public:
    explicit Program(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return;
        termios t{};
        ::tcgetattr(fd_, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(fd_, TCSANOW, &t);
        watch_ = pump::watch(pump::FdWatch{
            .fd = fd_,
            .want_read = nullptr,
            .want_write = nullptr,
            .on_readable = [this] { take(); },
            .on_writable = nullptr,
            .on_error = nullptr,
        });
    }
    ~Program() {
        if (watch_) pump::unwatch(watch_);
        if (fd_ >= 0) ::close(fd_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    bool ok() const { return fd_ >= 0; }

    // Sends cmd; the answer is whole at its LF.
    void ask(const std::string& cmd) {
        cmd_ = cmd;
        got_.clear();
        answered_ = false;
        asked_ms_ = now_ms();
        [[maybe_unused]] const ssize_t n = ::write(fd_, cmd.data(), cmd.size());
    }
    bool answered() const { return answered_; }
    // The round trip of the last answered command.
    double round_trip_ms() const { return answered_ms_ - asked_ms_; }
    // One command's round trip, or -1 when no answer came within 1 s.
    double time(const std::string& cmd) {
        ask(cmd);
        if (serve_until([this] { return answered_; }, 1000)) return round_trip_ms();
        return -1;
    }
    void loop(const std::string& cmd) {
        looping_ = true;
        answers_ = 0;
        ask(cmd);
    }
    void stop() { looping_ = false; }
    int answers() const { return answers_; }

  private:
    void take() {
        char buf[256];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) got_.append(buf, static_cast<std::size_t>(n));
        if (!answered_ && got_.find('\n') != std::string::npos) {
            answered_ = true;
            answered_ms_ = now_ms();
            ++answers_;
            if (looping_) ask(cmd_);
        }
    }

    int fd_ = -1;
    pump::WatchId watch_ = 0;
    std::string cmd_, got_;
    bool answered_ = true, looping_ = false;
    double asked_ms_ = 0, answered_ms_ = 0;
    int answers_ = 0;
};

// The panel polling without a pause: a status request, and the next as
// soon as a record has come (or the line time of one has passed since,
// when another's record came first), through the panel's own r8::send.
class Poller {
  public:
    void start() {
        on_ = true;
        arm();
    }
    void stop() {
        on_ = false;
        if (timer_) pump::cancel(timer_);
        timer_ = 0;
    }
    int sent() const { return sent_; }

  private:
    void arm() {
        timer_ = pump::after_ms(1, [this] {
            timer_ = 0;
            tick();
            if (on_) arm();
        });
    }
    static std::uint64_t seq() {
        const r8::TakenRecord* t = r8::latest_record();
        return t ? t->seq : 0;
    }
    // Nobody's command goes on a loan before the answers owed for the
    // panel's are in, so the first record after its request is its own.
    void tick() {
        if (outstanding_ && (seq() != seq_at_send_ || now_ms() - sent_ms_ > 300)) outstanding_ = false;
        if (outstanding_) return;
        r8::send(r8::cmd::kStatusRequest);  // waits in the pump for its turn
        ++sent_;
        sent_ms_ = now_ms();
        seq_at_send_ = seq();
        outstanding_ = true;
    }

    bool on_ = false, outstanding_ = false;
    pump::WatchId timer_ = 0;
    std::uint64_t seq_at_send_ = 0;
    double sent_ms_ = 0;
    int sent_ = 0;
};

// A control-port client asking the frequency ("f") again as soon as each
// answer line is in.
class NetClient {
  public:
    explicit NetClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
        watch_ = pump::watch(pump::FdWatch{
            .fd = fd_,
            .want_read = nullptr,
            .want_write = nullptr,
            .on_readable = [this] { take(); },
            .on_writable = nullptr,
            .on_error = nullptr,
        });
    }
    ~NetClient() {
        if (watch_) pump::unwatch(watch_);
        if (fd_ >= 0) ::close(fd_);
    }
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;
    bool ok() const { return fd_ >= 0; }
    void loop() {
        looping_ = true;
        ask();
    }
    void stop() { looping_ = false; }
    int answers() const { return answers_; }
    int failed() const { return failed_; }

  private:
    void ask() { (void)!::send(fd_, "f\n", 2, MSG_NOSIGNAL); }
    void take() {
        char buf[256];
        ssize_t n;
        while ((n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT)) > 0) got_.append(buf, static_cast<std::size_t>(n));
        for (std::size_t lf; (lf = got_.find('\n')) != std::string::npos;) {
            const std::string line = got_.substr(0, lf);
            got_.erase(0, lf + 1);
            if (line.rfind("RPRT", 0) == 0) ++failed_;
            else ++answers_;
            if (looping_) ask();
        }
    }

    int fd_ = -1;
    pump::WatchId watch_ = 0;
    std::string got_;
    bool looping_ = false;
    int answers_ = 0, failed_ = 0;
};

struct Figures {
    std::vector<double> v;
    int lost = 0;
    void add(double ms) {
        if (ms < 0) ++lost;
        else v.push_back(ms);
    }
    double mean() const {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0 : s / static_cast<double>(v.size());
    }
    double worst() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

// n round trips of cmd, each after the line has fallen quiet (a set is
// followed by the shared line's own status request 100 ms on).
Figures round_trips(Program& p, const std::string& cmd, int n, double gap_ms) {
    Figures f;
    for (int i = 0; i < n; ++i) {
        f.add(p.time(cmd));
        serve_for(gap_ms);
    }
    return f;
}

// What the receiver sends back for what it received: the line's other way.
std::size_t commands_in(const std::string& received) {
    return static_cast<std::size_t>(std::count(received.begin(), received.end(), '\r'));
}

std::size_t answer_chars(const std::string& received) {
    r8sim::Receiver rx;
    return rx.feed(received).size();
}

// The simulator and the panel's line to it, with the shared line open at
// a link in the scratch folder.
struct Stage {
    std::unique_ptr<r8sim::PtySim> sim;
    std::string link;
    bool open() {
        r8sim::Options o;
        o.paced = true;  // the kit opened after it sends at the line's pace too
        sim = std::make_unique<r8sim::PtySim>(o);
        if (!sim->ok()) return false;
        setenv("KORVANE_COM1", sim->device_path().c_str(), 1);
        if (r8::open_port(0, true) != 0) return false;
        r8::rx_flush();
        link = "line";
        std::string why;
        if (!net::start_shared_line(link, {}, &why)) {
            std::fprintf(stderr, "bench_shared_line: %s\n", why.c_str());
            return false;
        }
        return true;
    }
    void close() {
        net::stop_shared_line();
        ComFlushTx();
        ComClose();
        r8::rx_flush();
        sim.reset();
        unsetenv("KORVANE_COM1");
    }
};

struct Rate {
    double first = 0, second = 0;  // answers a second each source had
    double on_line = 0;            // commands a second the receiver took, everybody's
    double to_rx = 0, from_rx = 0; // line use each way, characters a second
};

void print_rate(const char* what, const char* first, const char* second, const Rate& r) {
    std::printf("  %-44s %5.1f %-8s %5.1f %-7s %7.1f   %5.1f %%   %5.1f %%\n", what, r.first, first, r.second, second,
                r.on_line, 100.0 * r.to_rx / kLineCps, 100.0 * r.from_rx / kLineCps);
}

}  // namespace

int main() {
    constexpr int kRuns = 40;
    constexpr double kSetGapMs = 150;  // past the follow-up request after a set
    constexpr double kReadGapMs = 20;
    constexpr double kRateMs = 3000;
    if (!benchutil::enter_scratch_dir("bench_shared_line")) {
        std::fprintf(stderr, "bench_shared_line: no scratch folder\n");
        return 1;
    }
    const double ra_line_ms = 1000.0 * (3 + kRecordChars) / kLineCps;  // "RA" CR out, the record back
    const double set_line_ms = 1000.0 * (3 + 1) / kLineCps;            // "M1" CR out, LF back

    // 1. The program with the simulator's terminal to itself.
    Figures direct_ra, direct_set;
    Rate direct_rate;
    {
        r8sim::Options o;
        o.paced = true;
        r8sim::PtySim sim(o);
        Program p(sim.device_path());
        if (!sim.ok() || !p.ok()) {
            std::fprintf(stderr, "bench_shared_line: no simulated receiver\n");
            return 1;
        }
        serve_for(50);
        direct_ra = round_trips(p, "RA\r", kRuns, kReadGapMs);
        direct_set = round_trips(p, "M1\r", kRuns, kSetGapMs);
        sim.clear_received();
        const double t0 = now_ms();
        p.loop("RA\r");
        serve_for(kRateMs);
        p.stop();
        const double s = (now_ms() - t0) / 1000.0;
        direct_rate.first = p.answers() / s;
        direct_rate.to_rx = static_cast<double>(sim.received().size()) / s;
        direct_rate.on_line = static_cast<double>(commands_in(sim.received())) / s;
        direct_rate.from_rx = static_cast<double>(answer_chars(sim.received())) / s;
        serve_for(100);
    }

    // 2. The same program on the shared line, the panel idle, then polling.
    Stage st;
    if (!st.open()) {
        std::fprintf(stderr, "bench_shared_line: cannot share the simulated line\n");
        return 1;
    }
    Figures idle_ra, idle_set, busy_ra, busy_set;
    Rate shared_rate, with_panel, with_client;
    int client_failed = 0;
    net::SharedLineCounts counts{};
    {
        Program p(st.link);
        if (!p.ok() || !serve_until([] { return net::shared_line_in_use(); }, 1000)) {
            std::fprintf(stderr, "bench_shared_line: the shared line does not open\n");
            return 1;
        }
        idle_ra = round_trips(p, "RA\r", kRuns, kReadGapMs);
        idle_set = round_trips(p, "M1\r", kRuns, kSetGapMs);

        Poller panel;
        panel.start();
        serve_for(100);
        busy_ra = round_trips(p, "RA\r", kRuns, kReadGapMs);
        busy_set = round_trips(p, "M1\r", kRuns, kSetGapMs);
        panel.stop();
        serve_for(100);

        // 3. Commands a second: the program alone, beside the panel, beside
        //    a control-port client.
        auto measure = [&](const std::function<void()>& start, const std::function<void()>& stop,
                           const std::function<int()>& others, Rate& r) {
            serve_for(100);
            st.sim->clear_received();
            const int others_before = others();
            const double t0 = now_ms();
            p.loop("RA\r");
            start();
            serve_for(kRateMs);
            p.stop();
            stop();
            const double s = (now_ms() - t0) / 1000.0;
            r.first = p.answers() / s;
            r.second = (others() - others_before) / s;
            r.to_rx = static_cast<double>(st.sim->received().size()) / s;
            r.on_line = static_cast<double>(commands_in(st.sim->received())) / s;
            r.from_rx = static_cast<double>(answer_chars(st.sim->received())) / s;
            serve_for(200);
        };
        measure([] {}, [] {}, [] { return 0; }, shared_rate);
        measure([&] { panel.start(); }, [&] { panel.stop(); }, [&] { return panel.sent(); }, with_panel);

        net::LinkPort port;
        net::ServerLimits limits;
        limits.fresh_ms = -1;  // every get asks the receiver
        net::RigctlServer server(port, limits);
        if (!server.listen("127.0.0.1", 0)) {
            std::fprintf(stderr, "bench_shared_line: cannot listen\n");
            return 1;
        }
        NetClient client(server.port());
        if (!client.ok()) {
            std::fprintf(stderr, "bench_shared_line: no control-port client\n");
            return 1;
        }
        serve_for(50);
        measure([&] { client.loop(); }, [&] { client.stop(); }, [&] { return client.answers(); }, with_client);
        client_failed = client.failed();
        counts = net::shared_line_counts();
    }
    st.close();

    std::printf("bench_shared_line: the simulator's paced line, 960 characters a second each way\n\n");
    std::printf("One command's round trip, %d of each (mean / worst ms):\n", kRuns);
    std::printf("  %-34s %10s %10s %10s\n", "", "port alone", "shared", "over alone");
    auto row = [](const char* what, const Figures& alone, const Figures& shared) {
        std::printf("  %-34s %4.1f /%5.1f %4.1f /%5.1f %+9.1f%s", what, alone.mean(), alone.worst(), shared.mean(),
                    shared.worst(), shared.mean() - alone.mean(),
                    alone.lost + shared.lost ? "  SOME UNANSWERED:" : "");
        if (alone.lost + shared.lost) std::printf(" %d alone, %d shared", alone.lost, shared.lost);
        std::printf("\n");
    };
    row("\"RA\" CR, the panel idle", direct_ra, idle_ra);
    row("\"M1\" CR, the panel idle", direct_set, idle_set);
    row("\"RA\" CR, the panel polling", direct_ra, busy_ra);
    row("\"M1\" CR, the panel polling", direct_set, busy_set);
    std::printf("  (unanswered: no LF within 1 s)\n");
    std::printf("  goal: shared at most one other command's line time over alone: the panel's \"RA\" CR and its\n"
                "  record, %.1f ms (line time alone: \"RA\" %.1f ms, \"M1\" %.1f ms)\n\n",
                ra_line_ms, ra_line_ms, set_line_ms);

    std::printf("Sources sharing the line, each looping \"RA\" CR / \"f\" for %.0f s:\n", kRateMs / 1000);
    std::printf("  %-44s %14s %13s %7s   %-7s   %-7s\n", "", "answers /s", "answers /s", "on line", "to rx",
                "from rx");
    print_rate("a program on the port alone", "program", "", direct_rate);
    print_rate("a program on the shared line alone", "program", "", shared_rate);
    print_rate("shared-line program + the panel polling", "program", "panel", with_panel);
    print_rate("shared-line program + a control-port client", "program", "client", with_client);
    std::printf("  line limit: %.1f \"RA\" a second with each answer in before the next command (3 + 25\n"
                "  characters), %.1f a second with the records back to back (25 characters from the receiver)\n",
                kLineCps / (3 + kRecordChars), kLineCps / kRecordChars);
    std::printf("  (\"on line\": commands a second the receiver took from everybody; a get of the control port\n"
                "  is answered from any fresh record, the shared line's program's too)\n");
    std::printf("  control-port gets that failed: %d; shared line: %llu commands, %llu dropped, %llu unanswered, "
                "%llu follow-up requests\n",
                client_failed, static_cast<unsigned long long>(counts.commands),
                static_cast<unsigned long long>(counts.dropped), static_cast<unsigned long long>(counts.unanswered),
                static_cast<unsigned long long>(counts.follow_ups));
    return 0;
}
