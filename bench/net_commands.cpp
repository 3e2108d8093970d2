// The network path's latency on the real clock, with the simulated receiver
// on a pty behind the panel's line: from a network "F" to its bytes at the
// receiver, and from a network "f" to its answer over the paced line
// (9600 bit/s), beside the line's own status round trip; then set-then-get
// pairs a second for one and for eight clients looping "F n" then "f".
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "net/link_port.h"
#include "net/rigctl_server.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

struct Figures {
    double mean = 0, worst = 0;
    void add(double v, int n) {
        mean += v / n;
        worst = std::max(worst, v);
    }
};

int connect_client(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
}

// Serves the pump until the client has a whole answer line; false after 2 s.
bool await_line(int fd, std::string& got) {
    const auto t0 = Clock::now();
    for (;;) {
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) got.append(buf, static_cast<std::size_t>(n));
        if (got.find('\n') != std::string::npos) return true;
        if (ms_since(t0) > 2000) return false;
        pump::wait(1);
    }
}

// The simulator, the panel's line to it and the server, for one phase.
struct Stage {
    std::unique_ptr<r8sim::PtySim> sim;
    std::unique_ptr<net::LinkPort> port;
    std::unique_ptr<net::RigctlServer> server;
    int client = -1;

    bool open(bool paced, bool fresh_records = false) {
        r8sim::Options o;
        o.paced = paced;
        sim = std::make_unique<r8sim::PtySim>(o);  // paced: the kit opened after it is paced too
        if (!sim->ok()) return false;
        setenv("KORVANE_COM1", sim->device_path().c_str(), 1);
        if (r8::open_port(0, true) != 0) return false;
        port = std::make_unique<net::LinkPort>();
        net::ServerLimits limits;
        if (!fresh_records) limits.fresh_ms = -1;  // every get asks the receiver: the figure is the round trip
        server = std::make_unique<net::RigctlServer>(*port, limits);
        if (!server->listen("127.0.0.1", 0)) return false;
        client = connect_client(server->port());
        for (int i = 0; i < 20; ++i) pump::wait(1);
        return client >= 0;
    }
    void close() {
        if (client >= 0) ::close(client);
        server.reset();
        port.reset();
        ComFlushTx();
        ComClose();
        r8::rx_flush();
        sim.reset();
        unsetenv("KORVANE_COM1");
    }
};

// Clients each looping "F n" then "f" for `seconds`: pairs a second over
// all of them, and the answers that were not the frequency just set.
struct PairFigures {
    double per_second = 0;
    int pairs = 0, wrong = 0;
};
PairFigures set_get_pairs(int clients, bool paced, double seconds) {
    PairFigures out;
    Stage s;
    if (!s.open(paced, true)) return out;
    std::vector<int> fds{s.client};
    for (int i = 1; i < clients; ++i) fds.push_back(connect_client(s.server->port()));
    struct Loop {
        long hz = 0;
        bool getting = false;
        std::string got;
    };
    std::vector<Loop> loops(fds.size());
    auto send_set = [&](std::size_t i) {
        loops[i].hz = 7000000 + 1000000L * static_cast<long>(i) + 10L * (out.pairs % 9000);
        const std::string line = "F " + std::to_string(loops[i].hz) + "\n";
        (void)!::send(fds[i], line.data(), line.size(), MSG_NOSIGNAL);
    };
    for (std::size_t i = 0; i < fds.size(); ++i) send_set(i);
    const auto t0 = Clock::now();
    while (ms_since(t0) < seconds * 1000) {
        pump::wait(1);
        for (std::size_t i = 0; i < fds.size(); ++i) {
            char buf[256];
            const ssize_t n = ::recv(fds[i], buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) loops[i].got.append(buf, static_cast<std::size_t>(n));
            const std::size_t lf = loops[i].got.find('\n');
            if (lf == std::string::npos) continue;
            const std::string line = loops[i].got.substr(0, lf);
            loops[i].got.erase(0, lf + 1);
            if (!loops[i].getting) {
                loops[i].getting = true;
                (void)!::send(fds[i], "f\n", 2, MSG_NOSIGNAL);
                continue;
            }
            // With one client the answer is what it set; with more, another's set may follow.
            if (clients == 1 && line != std::to_string(loops[i].hz)) ++out.wrong;
            ++out.pairs;
            loops[i].getting = false;
            send_set(i);
        }
    }
    out.per_second = out.pairs / (ms_since(t0) / 1000.0);
    for (std::size_t i = 1; i < fds.size(); ++i) ::close(fds[i]);
    s.close();
    return out;
}

}  // namespace

int main() {
    constexpr int kRuns = 200;
    constexpr int kPacedRuns = 40;

    // 1. Network "F" to the whole command at the receiver (unpaced line).
    Stage s;
    if (!s.open(false)) {
        std::fprintf(stderr, "bench_net: no simulated receiver\n");
        return 1;
    }
    Figures set;
    for (int i = 0; i < kRuns; ++i) {
        const std::string hz = std::to_string(7000000 + 10 * i);
        char text[16];
        const unsigned f10 = static_cast<unsigned>(700000 + i);
        std::snprintf(text, sizeof text, "%02u.%05u", f10 / 100000, f10 % 100000);
        const std::string bytes(r8::cmd::frequency(text).text());
        s.sim->clear_received();
        const std::string line = "F " + hz + "\n";
        const auto t0 = Clock::now();
        if (::send(s.client, line.data(), line.size(), MSG_NOSIGNAL) < 0) return 1;
        while (s.sim->received().find(bytes) == std::string::npos && ms_since(t0) < 2000) pump::wait(0);
        set.add(ms_since(t0), kRuns);
        std::string answer;
        await_line(s.client, answer);
    }
    s.close();
    std::printf("network F to its bytes at the receiver: mean %.3f ms, worst %.3f ms over %d (goal: under 2 ms)\n",
                set.mean, set.worst, kRuns);

    // 2. Network "f" to its answer over the paced line, beside the line's
    //    own status round trip.
    if (!s.open(true)) {
        std::fprintf(stderr, "bench_net: no paced simulated receiver\n");
        return 1;
    }
    Figures line;
    for (int i = 0; i < kPacedRuns; ++i) {
        const r8::TakenRecord* before = r8::latest_record();
        const std::uint64_t seq = before ? before->seq : 0;
        const auto t0 = Clock::now();
        r8::send(r8::cmd::kStatusRequest);
        for (;;) {
            const r8::TakenRecord* t = r8::latest_record();
            if ((t && t->seq > seq) || ms_since(t0) > 2000) break;
            pump::wait(1);
        }
        line.add(ms_since(t0), kPacedRuns);
        for (int k = 0; k < 5; ++k) pump::wait(1);
    }
    Figures get;
    int answered = 0;
    for (int i = 0; i < kPacedRuns; ++i) {
        std::string answer;
        const auto t0 = Clock::now();
        if (::send(s.client, "f\n", 2, MSG_NOSIGNAL) < 0) return 1;
        answered += await_line(s.client, answer) && answer != "RPRT -5\n";
        get.add(ms_since(t0), kPacedRuns);
        for (int k = 0; k < 5; ++k) pump::wait(1);
    }
    s.close();
    std::printf("line status round trip (\"RA\" CR to its record, paced): mean %.1f ms, worst %.1f ms over %d\n",
                line.mean, line.worst, kPacedRuns);
    std::printf("network f to its answer over the paced line: mean %.1f ms, worst %.1f ms over %d, %d answered "
                "(goal: the line round trip ~30 ms plus under 2 ms; here %+.2f ms over the mean round trip)\n",
                get.mean, get.worst, kPacedRuns, answered, get.mean - line.mean);

    // 3. Set-then-get pairs a second.
    for (const bool paced : {false, true}) {
        for (const int clients : {1, 8}) {
            const PairFigures f = set_get_pairs(clients, paced, 2.0);
            std::printf("set-then-get pairs, %d client%s, %s line: %.0f a second (%d pairs%s)\n", clients,
                        clients == 1 ? "" : "s", paced ? "paced" : "plain", f.per_second, f.pairs,
                        clients == 1 ? (f.wrong == 0 ? ", every get the set's value" : ", SOME GETS STALE") : "");
        }
    }
    std::printf("(a paced pair costs at least \"F dd.ddddd \" CR, \"RA\" CR and a 25-character record: "
                "about 40 ms of line time)\n");
    return 0;
}
