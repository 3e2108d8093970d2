// CPU used while the panel waits in its status poll for 10 s with nothing
// arriving: the real clock, the presenter drawing into a pseudo-terminal,
// the simulator in-process over a pty with the real serial kit.
#include <cstdio>
#include <cstdlib>

#include "panel_terminal.h"
#include "link/commands.h"
#include "link/record_stream.h"
#include "rxpanel.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "term/presenter.h"
#include "pump/pump.h"
#include "sim/r8sim.h"

using namespace winlib;
using namespace rxpanel;

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    panelbench::PanelStage stage(true);
    if (!stage.ok()) {
        BENCH_PRINT("bench_panel_idle: the panel's stage did not come up\n");
        return 1;
    }
    Panel panel;
    if (!start_panel(panel)) return 1;
    // One record on the panel, then the poll waits with nothing arriving.
    r8::send(r8::cmd::kStatusRequest);
    kbd::script_key_after(static_cast<std::int64_t>(seconds * 1000), kbd::kEsc);

    const std::int64_t t0 = pump::now_ms();
    const double cpu0 = benchutil::cpu_seconds();
    const auto sleeps0 = pump::sleeps();
    poll_rad(panel);
    const double cpu1 = benchutil::cpu_seconds();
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
