// A band scan over a line paced at 960 characters a second each way (the
// simulator in-process, the real serial kit over a pseudo-terminal, the
// real clock): steps per second beside the line's limit, which is each
// step's bytes out and back at 960 a second, plus the dwell.
//
// A step waits for these in turn: the frequency command leaves, the dwell
// runs, the status request leaves, the record comes back as far as the
// reader needs it (23 positions).  The command's acknowledgement and the
// record's line end overlap with them, so they are not counted.
//
// Beside it, the dwell as the receiver has it: from the frequency
// command's last character to the request's first, as the simulator takes
// them (both in their slots, so the gap is the line's).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "bench/bench_util.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "rxpanel.h"
#include "scan_run.h"
#include "sim/r8sim.h"

using namespace rxpanel;

namespace {

constexpr double kLineCps = 960.0;

// What one step puts on the line each way: the frequency command and the
// status request; the record's 23 positions.
constexpr int kBytesOut = 11 + 3;
constexpr int kBytesIn = 23;

// The shortest gap between a frequency command's CR and the next request
// the simulator took, from every pump pass.
class ReceiverDwell {
  public:
    explicit ReceiverDwell(const r8sim::PtySim& sim)
        : sim_(sim), seen_(sim.received().size()), watch_(pump::every_pass([this] { look(); })) {}
    ~ReceiverDwell() { pump::unwatch(watch_); }
    ReceiverDwell(const ReceiverDwell&) = delete;
    ReceiverDwell& operator=(const ReceiverDwell&) = delete;
    double least_ms() const { return least_us_ / 1000.0; }

  private:
    void look() {
        const std::string& got = sim_.received();
        for (; seen_ < got.size(); ++seen_) {
            const char c = got[seen_];
            if (c == 'F') in_frequency_ = true;
            if (c == '\r' && in_frequency_) {
                in_frequency_ = false;
                tuned_us_ = pump::now_us();
            }
            if (c == 'R' && tuned_us_ >= 0) {
                least_us_ = std::min(least_us_, pump::now_us() - tuned_us_);
                tuned_us_ = -1;
            }
        }
    }
    const r8sim::PtySim& sim_;
    std::size_t seen_;
    bool in_frequency_ = false;
    std::int64_t tuned_us_ = -1;
    std::int64_t least_us_ = std::numeric_limits<std::int64_t>::max();
    pump::WatchId watch_;
};

// Scans `steps` steps of 5 kHz with the dwell; false when the scan did not
// take them all.
bool run(Panel& panel, const r8sim::PtySim& sim, int steps, int dwell_ms) {
    const ReceiverDwell receiver(sim);
    ScanPlan plan;
    plan.first = 590000;
    plan.last = plan.first + static_cast<std::uint32_t>(steps - 1) * 500;
    plan.step_10hz = 500;
    plan.dwell_ms = dwell_ms;
    using clock = std::chrono::steady_clock;
    const auto t0 = clock::now();
    const ScanEnd end = run_scan(panel, plan);
    const double s = std::chrono::duration<double>(clock::now() - t0).count();

    const double limit_step_s = (kBytesOut + kBytesIn) / kLineCps + dwell_ms / 1000.0;
    const double rate = steps / s, limit_rate = 1.0 / limit_step_s;
    std::printf("  dwell %3d ms: %3d steps in %.3f s, %6.2f steps/s; line limit %6.2f steps/s "
                "(%d bytes out, %d back, at 960/s, plus the dwell): %.1f%% of it, goal within 5%%, never above; "
                "least dwell at the receiver %.1f ms\n",
                dwell_ms, steps, s, rate, limit_rate, kBytesOut, kBytesIn, 100.0 * rate / limit_rate,
                receiver.least_ms());
    return end == ScanEnd::kDone;
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 60;
    if (!benchutil::enter_scratch_dir("bench_scan")) return 1;
    pump::use_real_clock();
    r8sim::Options o;
    if (const char* t = std::getenv("BENCH_SCAN_TRACE")) o.trace = std::fopen(t, "w");
    o.paced = true;  // the simulator's side, and the kit's (KORVANE_COM_PACED)
    r8sim::PtySim sim(o);
    if (!sim.ok()) {
        std::fprintf(stderr, "bench_scan: no pseudo-terminal\n");
        return 1;
    }
    setenv("KORVANE_COM1", sim.device_path().c_str(), 1);
    pc_reset(DisplayProfile::kVga);
    kbd::clear_keys();
    Panel panel;
    if (!start_panel(panel)) return 1;
    std::printf("bench_scan: band scan, no signals, over a paced line (960 characters a second each way)\n");
    bool ok = run(panel, sim, steps, 0);
    ok = run(panel, sim, steps / 3, 100) && ok;
    ok = run(panel, sim, steps / 3, 20) && ok;
    return ok ? 0 : 1;
}
