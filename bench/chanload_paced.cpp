// Loading 100 channels over a line paced at 960 characters a second (the
// simulator in-process, the real serial kit over a pseudo-terminal, the
// real clock): total time against the line-rate limit, and the bytes lost
// or out of order.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chanload/loader.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "sim/r8sim.h"

namespace {

constexpr int kChannels = 100;
constexpr double kLineCps = 960.0;

std::string log_line(int n) {
    char freq[16];
    std::snprintf(freq, sizeof freq, "%2d.%05d", 1 + n % 29, n * 137 % 100000);
    std::string s = "03-07-1994 09:05:02 12+ ";
    s += freq;
    s += "  A 1 O S 6.0 U O F F ";
    s += std::string(26, ' ');
    return s;
}

// Length of the longest common subsequence: what arrived in order.
std::size_t in_order(const std::string& a, const std::string& b) {
    std::vector<std::size_t> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
    for (char ca : a) {
        for (std::size_t j = 1; j <= b.size(); ++j)
            cur[j] = ca == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::string expected_bytes() {
    std::string want = "PO\r";
    for (int n = 0; n < kChannels; ++n) {
        std::string l = log_line(n);
        std::string f = l.substr(24, 8);
        if (f[0] == ' ') f[0] = '0';
        char nn[3] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), 0};
        want += "F" + f + "VA\rA1\rG0\rAS\rW6\rM1\rBF\rNF\rSF\rPR\r" + nn + "\r";
    }
    return want;
}

// One load of 100 channels; the simulator always reads at 960 characters a
// second; with kit_paced the serial kit also sends at that rate, as a UART
// does, so its transmit queue really fills.
int run_once(bool kit_paced) {
    r8sim::Options o;
    o.paced = true;
    r8sim::PtySim sim(o);
    if (!sim.ok()) {
        std::fprintf(stderr, "bench_chanload: no pseudo-terminal\n");
        return 1;
    }
    setenv("KORVANE_COM1", sim.device_path().c_str(), 1);
    if (kit_paced) setenv("KORVANE_COM_PACED", "1", 1);
    else unsetenv("KORVANE_COM_PACED");
    pc_reset(DisplayProfile::kVga);
    kbd::clear_keys();
    std::FILE* in = std::tmpfile();
    std::fputs("all.log\n", in);
    std::rewind(in);

    const std::string want = expected_bytes();
    chanload::LoaderIo io;
    io.lines_in = in;
    auto t0 = std::chrono::steady_clock::now();
    int rc = chanload::run_loader(io);
    auto t_closed = std::chrono::steady_clock::now();
    // Until everything is there, or nothing more has come for a second.
    auto t_all = t_closed;
    std::size_t seen = sim.received().size();
    while (sim.received().size() < want.size() && std::chrono::steady_clock::now() - t_all < std::chrono::seconds(1)) {
        pump::wait(10);
        if (sim.received().size() != seen) {
            seen = sim.received().size();
            t_all = std::chrono::steady_clock::now();
        }
    }
    std::fclose(in);

    const std::string& got = sim.received();
    std::size_t ordered = in_order(want, got);
    int stored = 0;
    for (int n = 0; n < kChannels; ++n) stored += sim.receiver().channel(n) != r8sim::Setup{};

    double secs = std::chrono::duration<double>(t_all - t0).count();
    double closed = std::chrono::duration<double>(t_closed - t0).count();
    double limit = static_cast<double>(want.size()) / kLineCps;
    std::printf("bench_chanload: %d channels, %zu bytes; simulator reads at 960 characters a second; kit %s\n",
                kChannels, want.size(), kit_paced ? "paced as a UART" : "unpaced");
    std::printf("  line-rate limit        %.3f s\n", limit);
    std::printf("  all bytes received     %.3f s (%.1f%% of the limit, goal within 5%%)\n", secs,
                100.0 * secs / limit);
    std::printf("  loader done (drained)  %.3f s, exit code %d\n", closed, rc);
    std::printf("  bytes lost             %zu\n", want.size() - ordered);
    std::printf("  bytes out of order     %zu\n", got.size() - ordered);
    std::printf("  channels stored        %d of %d\n", stored, kChannels);
    return rc;
}

}  // namespace

int main() {
    namespace fs = std::filesystem;
    fs::path old = fs::current_path();
    char tmpl[] = "/tmp/bench-chanload-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    fs::current_path(tmpl);
    pump::use_real_clock();
    {
        std::ofstream f("all.log", std::ios::binary);
        for (int n = 0; n < kChannels; ++n) f << log_line(n) << "\r\n";
    }
    int rc = run_once(true);
    rc |= run_once(false);
    fs::current_path(old);
    fs::remove_all(tmpl);
    return rc;
}
