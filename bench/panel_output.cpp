// What the terminal receives when a record changes only the mode marks,
// against a full repaint of the panel in the same run; and the time from a
// record's arrival to the terminal's update.  The real clock, the presenter
// drawing into a pseudo-terminal, the simulator in-process over a pty.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

namespace {

// Two records that differ only in the mode (LSB / USB at 2.3 kHz).
const std::string kLsb = "*12 00020  14.23000 mHz\r\n";
const std::string kUsb = "*12 000:0  14.23000 mHz\r\n";

// Runs the poll until `done`, checking it on every pump pass.
template <typename F>
void poll_until(Panel& panel, F done) {
    int id = pump::every_pass([&] {
        if (!kbd::key_waiting() && done() && !kbd::push_key(kbd::kEsc)) std::abort();  // an empty buffer has room
    });
    poll_rad(panel);
    pump::unwatch(id);
    kbd::clear_keys();
}

}  // namespace

int main(int argc, char** argv) {
    const int samples = argc > 1 ? std::atoi(argv[1]) : 200;
    panelbench::PanelStage stage(true);
    r8sim::PtySim& sim = stage.sim();
    if (!stage.ok()) {
        BENCH_PRINT("bench_panel_output: the panel's stage did not come up\n");
        return 1;
    }
    const auto b0 = presenter::bytes_written();
    Panel panel;
    if (!start_panel(panel)) return 1;
    presenter::flush();
    const auto full = presenter::bytes_written() - b0;

    // A first record, so the next one changes only the mode.
    sim.inject(kLsb);
    poll_until(panel, [&] { return panel.last.text[7] == '2' && r8::rx_waiting() == 0; });
    presenter::flush();

    // One record that moves the mode mark from LSB to USB.
    const auto m0 = presenter::bytes_written();
    sim.inject(kUsb);
    poll_until(panel, [&] { return panel.last.text[7] == ':' && r8::rx_waiting() == 0; });
    presenter::flush();
    const auto mode_change = presenter::bytes_written() - m0;

    // Latency: inject, then note when the presenter sends the change.  The
    // clock goes first, so only the record changes the screen.
    deinstall_int1c_(p_clock);
    std::vector<double> latency;
    for (int i = 0; i < samples; ++i) {
        const std::string& rec = i % 2 ? kUsb : kLsb;
        const auto before = presenter::bytes_written();
        const std::int64_t t0 = pump::now_ms();
        std::int64_t t1 = -1;
        sim.inject(rec);
        poll_until(panel, [&] {
            if (presenter::bytes_written() != before && t1 < 0) t1 = pump::now_ms();
            return t1 >= 0 || pump::now_ms() - t0 > 1000;
        });
        if (t1 >= 0) latency.push_back(static_cast<double>(t1 - t0));
    }
    presenter::stop();

    std::sort(latency.begin(), latency.end());
    auto pct = [&](double p) {
        return latency.empty() ? -1.0 : latency[std::min(latency.size() - 1, static_cast<std::size_t>(p * latency.size()))];
    };
    BENCH_PRINT("bench_panel_output: full repaint of the panel %llu bytes; one record changing the mode marks "
                "%llu bytes (goal: a few hundred)\n",
                static_cast<unsigned long long>(full), static_cast<unsigned long long>(mode_change));
    BENCH_PRINT("bench_panel_output: record arrival to terminal update over %zu records: median %.1f ms, "
                "90th percentile %.1f ms, max %.1f ms (goal: median < 20 ms)\n",
                latency.size(), pct(0.5), pct(0.9), latency.empty() ? -1.0 : latency.back());
    return 0;
}
