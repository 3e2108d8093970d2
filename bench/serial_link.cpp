// The serial kit against the simulator on a pty, in one process (real
// clock): receive throughput with the RTS threshold, the time from "RA" CR
// to a whole status record, and CPU while a port is watched and nothing
// arrives.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "bench/bench_util.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

namespace {

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main() {
    r8sim::PtySim sim;
    if (!sim.ok()) return 1;
    setenv("KORVANE_COM1", sim.device_path().c_str(), 1);
    if (ComOpen(0xC3F8, 12, 0x1A, 4096, 4096) != 0 || ComHandshake(0x12, 3072) != 0) return 1;

    // 1. Receive throughput: 4 MB of records through the 4096-byte queue.
    const std::string record = sim.receiver().status_record();
    constexpr std::size_t kBytes = 4u << 20;
    std::string flood;
    while (flood.size() < kBytes) flood += record;
    sim.inject(flood);
    std::size_t got = 0;
    char buf[1025];
    auto t0 = std::chrono::steady_clock::now();
    double c0 = benchutil::cpu_seconds();
    while (got < flood.size()) {
        if (ComLenRx() == 0) {
            pump::wait(10);
            continue;
        }
        ComGets(buf, 1024, -1);
        got += std::char_traits<char>::length(buf);  // records hold no NUL
    }
    double wall = since(t0), cpu = benchutil::cpu_seconds() - c0;
    std::printf("receive: %zu bytes in %.3f s (%.1f MB/s), CPU %.3f s\n", got, wall, got / wall / 1e6, cpu);

    // 2. Round trip of a status request.
    constexpr int kRequests = 2000;
    double worst = 0;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kRequests; ++i) {
        const auto r0 = std::chrono::steady_clock::now();
        if (ComWrite("RA\r", 3) != 3) return 1;
        while (ComLenRx() < 25) pump::wait(10);
        ComGets(buf, 23, '\n');
        ComGets(buf, 23, '\n');
        worst = std::max(worst, since(r0));
    }
    wall = since(t0);
    std::printf("status request to whole record: mean %.1f us, worst %.1f us over %d requests\n",
                wall / kRequests * 1e6, worst * 1e6, kRequests);

    // 3. Nothing arriving: a loop that checks the receive queue and waits.
    constexpr double kIdleSeconds = 3;
    t0 = std::chrono::steady_clock::now();
    c0 = benchutil::cpu_seconds();
    unsigned long checks = 0;
    while (since(t0) < kIdleSeconds) {
        checks += ComLenRx() == 0;
        pump::wait();
    }
    wall = since(t0);
    cpu = benchutil::cpu_seconds() - c0;
    std::printf("idle port: %lu checks in %.1f s, CPU %.2f%% of one core\n", checks, wall, cpu / wall * 100);
    ComClose();
    return 0;
}
