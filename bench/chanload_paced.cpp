// Loading 100 channels over a line paced at 960 characters a second (the
// simulator in-process, the real serial kit over a pseudo-terminal, the
// real clock), then reading them back to verify them: each part's time
// against its own line-rate limit, and the bytes lost or out of order.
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

std::string two_digits(int n) { return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)}; }

// What the load sends: the power-on, then every channel.
std::string load_bytes() {
    std::string want = "PO\r";
    for (int n = 0; n < kChannels; ++n) {
        std::string l = log_line(n);
        std::string f = l.substr(24, 8);
        if (f[0] == ' ') f[0] = '0';
        want += "F" + f + "VA\rA1\rG0\rAS\rW6\rM1\rBF\rNF\rSF\rPR\r" + two_digits(n) + "\r";
    }
    return want;
}

// What the verification sends: every channel recalled and asked for, then
// memory mode left.
std::string verify_bytes() {
    std::string want;
    for (int n = 0; n < kChannels; ++n) want += "C" + two_digits(n) + "\rRA\r";
    return want + "F\r";
}

// What a receiver answers to the verification, after the load: the line's
// other direction, which bounds the pass.
std::size_t verify_answer_bytes() {
    r8sim::Receiver rx;
    rx.feed(load_bytes());
    return rx.feed(verify_bytes()).size();
}

// One load of 100 channels with its verification; the simulator always
// reads and answers at 960 characters a second; with kit_paced the serial
// kit also sends at that rate, as a UART does, so its transmit queue really
// fills.  Returns the exit code, or 1 when bytes were lost.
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

    const std::string load = load_bytes();
    const std::string want = load + verify_bytes();
    // The moment the simulator has taken the load's last byte: the load
    // ends and the verification's time begins there.
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    auto t_loaded = t0;
    bool loaded = false;
    pump::WatchId watch = pump::every_pass([&] {
        if (!loaded && sim.received().size() >= load.size()) {
            loaded = true;
            t_loaded = clock::now();
        }
    });
    chanload::LoaderIo io;
    io.lines_in = in;
    int rc = chanload::run_loader(io);
    const auto t_done = clock::now();
    pump::unwatch(watch);
    if (!loaded) t_loaded = t_done;
    // What is still on its way to the simulator, until nothing more comes
    // for a second.
    auto t_quiet = clock::now();
    std::size_t seen = sim.received().size();
    while (sim.received().size() < want.size() && clock::now() - t_quiet < std::chrono::seconds(1)) {
        pump::wait(10);
        if (sim.received().size() != seen) {
            seen = sim.received().size();
            t_quiet = clock::now();
        }
    }
    std::fclose(in);

    const std::string& got = sim.received();
    const std::size_t ordered = in_order(want, got);
    int stored = 0;
    for (int n = 0; n < kChannels; ++n) stored += sim.receiver().channel(n) != r8sim::Setup{};

    const double load_s = std::chrono::duration<double>(t_loaded - t0).count();
    const double verify_s = std::chrono::duration<double>(t_done - t_loaded).count();
    const double load_limit = static_cast<double>(load.size()) / kLineCps;
    const std::size_t out_bytes = want.size() - load.size(), in_bytes = verify_answer_bytes();
    const double verify_limit = static_cast<double>(std::max(out_bytes, in_bytes)) / kLineCps;
    std::printf("bench_chanload: %d channels; simulator reads and answers at 960 characters a second; kit %s\n",
                kChannels, kit_paced ? "paced as a UART" : "unpaced");
    std::printf("  load: %zu bytes, line-rate limit %.3f s\n", load.size(), load_limit);
    std::printf("    all bytes received       %.3f s (%.1f%% of the limit, goal within 5%%)\n", load_s,
                100.0 * load_s / load_limit);
    std::printf("  verification: %zu bytes out, %zu back, line-rate limit %.3f s\n", out_bytes, in_bytes,
                verify_limit);
    std::printf("    every channel read back  %.3f s (%.1f%% of the limit, goal within 5%%)\n", verify_s,
                100.0 * verify_s / verify_limit);
    std::printf("  loader done                %.3f s, exit code %d\n", load_s + verify_s, rc);
    std::printf("  bytes lost                 %zu\n", want.size() - ordered);
    std::printf("  bytes out of order         %zu\n", got.size() - ordered);
    std::printf("  channels stored            %d of %d\n", stored, kChannels);
    return rc != 0 || ordered != want.size() ? 1 : 0;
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
