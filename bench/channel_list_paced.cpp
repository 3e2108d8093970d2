// F5's channel list over a line paced at 960 characters a second each way
// (the simulator in-process, the real serial kit over a pseudo-terminal,
// the real clock): the reading of the 100 channels beside the line's
// limit, which is the busier direction's bytes at 960 a second (the line
// carries both at once), and a second F5, which opens the list kept.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_util.h"
#include "channel_list.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "rxpanel.h"
#include "sim/r8sim.h"

using namespace rxpanel;

namespace {

constexpr double kLineCps = 960.0;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace

int main() {
    if (!benchutil::enter_scratch_dir("bench_channel_list")) return 1;
    pump::use_real_clock();
    r8sim::Options o;
    o.paced = true;  // the simulator's side, and the kit's (KORVANE_COM_PACED)
    r8sim::PtySim sim(o);
    if (!sim.ok()) {
        std::fprintf(stderr, "bench_channel_list: no pseudo-terminal\n");
        return 1;
    }
    setenv("KORVANE_COM1", sim.device_path().c_str(), 1);
    pc_reset(DisplayProfile::kVga);
    kbd::clear_keys();
    Panel panel;
    if (!start_panel(panel)) return 1;
    std::printf("bench_channel_list: F5 over a paced line (960 characters a second each way)\n");

    // Esc once the list is read, as the operator would close it.
    const std::size_t out0 = sim.received().size();
    const auto t0 = Clock::now();
    double s = 0;
    std::size_t out = 0;
    const pump::WatchId closer = pump::every_pass([&] {
        if (!panel.channels.read || s > 0) return;
        s = seconds_since(t0);
        out = sim.received().size() - out0;
        if (!kbd::push_key(kbd::kEsc)) std::abort();
    });
    channel_list(panel);
    pump::unwatch(closer);
    // Back: the record asked for first, then each channel's CR LF LF and record.
    const std::size_t in = 25 + 100 * (3 + 25);
    const double limit_s = static_cast<double>(std::max(out, in)) / kLineCps;
    std::printf("  first F5: 100 channels read in %.3f s; line limit %.3f s "
                "(%zu bytes out, %zu back, at 960/s each way at once): %.1f%% of it, goal within 5%%\n",
                s, limit_s, out, in, 100.0 * s / limit_s);

    // A second F5 opens the list kept; Esc waits in the type-ahead, so this
    // is the opening and the closing together.
    double least_ms = 1e9, most_ms = 0;
    std::size_t sent_before = sim.received().size();
    for (int i = 0; i < 50; ++i) {
        if (!kbd::push_key(kbd::kEsc)) return 1;
        const auto t1 = Clock::now();
        channel_list(panel);
        const double ms = seconds_since(t1) * 1000.0;
        least_ms = std::min(least_ms, ms);
        most_ms = std::max(most_ms, ms);
    }
    std::printf("  second F5: opened (and closed) in %.3f ms at least, %.3f ms at most, of 50; goal under 5 ms; "
                "%zu bytes sent\n",
                least_ms, most_ms, sim.received().size() - sent_before);
    return panel.channels.read && s < limit_s * 1.05 && most_ms < 5.0 ? 0 : 1;
}
