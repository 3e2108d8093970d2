// CPU used while the panel waits in its status poll for 10 s with nothing
// arriving: the real clock, the presenter drawing into a pseudo-terminal,
// the simulator in-process over a pty with the real serial kit.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include "panel_terminal.h"
#include "rxpanel.h"
#include "screen/keyboard.h"
#include "screen/pc.h"
#include "screen/presenter.h"
#include "screen/pump.h"
#include "sim/r8sim.h"

namespace {
double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    char dir[] = "/tmp/bench_panel_XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;

    r8sim::PtySim sim;
    setenv("KORVANE_COM1", sim.device_path().c_str(), 1);
    panelbench::FakeTerminal term;
    pc_reset(DisplayProfile::kVga);
    if (!presenter::start()) {
        BENCH_PRINT("bench_panel_idle: presenter did not start\n");
        return 1;
    }
    start_panel();
    // One record on the panel, then the poll waits with nothing arriving.
    r8::send(r8::cmd::kStatusRequest);
    kbd::script_key_after(static_cast<std::int64_t>(seconds * 1000), kbd::kEsc);

    const std::int64_t t0 = pump::now_ms();
    const double cpu0 = cpu_seconds();
    const auto sleeps0 = pump::sleeps();
    poll_rad();
    const double cpu1 = cpu_seconds();
    const std::int64_t t1 = pump::now_ms();
    const auto sleeps1 = pump::sleeps();
    kbd::clear_keys();
    presenter::stop();

    const double wall = static_cast<double>(t1 - t0) / 1000.0;
    BENCH_PRINT("bench_panel_idle: poll_rad waited %.2f s of real time, used %.3f s CPU = %.3f%% of one core "
                "(goal < 1%%), %llu sleeping pump passes\n",
                wall, cpu1 - cpu0, wall > 0 ? 100.0 * (cpu1 - cpu0) / wall : 0.0,
                static_cast<unsigned long long>(sleeps1 - sleeps0));
    return 0;
}
