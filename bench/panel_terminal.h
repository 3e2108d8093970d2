// A pseudo-terminal standing in for the operator's terminal, so the panel's
// presenter really draws: its slave becomes standard input and output, the
// master is drained by the event pump.  For the panel's benchmarks.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/bench_util.h"
#include "pc/pc.h"
#include "term/presenter.h"
#include "pump/pump.h"
#include "sim/r8sim.h"

namespace panelbench {

class FakeTerminal {
  public:
    FakeTerminal() {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        saved_in_ = dup(STDIN_FILENO);
        saved_out_ = dup(STDOUT_FILENO);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        setenv("TERM", "xterm-256color", 1);
        if (!std::getenv("LC_ALL")) setenv("LC_ALL", "C.UTF-8", 1);
        watch_ = pump::watch(pump::FdWatch{master_, nullptr, nullptr, [this] { drain(); }, nullptr, nullptr});
    }
    ~FakeTerminal() {
        pump::unwatch(watch_);
        dup2(saved_in_, STDIN_FILENO);
        dup2(saved_out_, STDOUT_FILENO);
        close(saved_in_);
        close(saved_out_);
        close(slave_);
        close(master_);
    }
    // Bytes the terminal has received so far.
    unsigned long long received() const { return received_; }
    void drain() {
        char buf[4096];
        for (;;) {
            ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            received_ += static_cast<unsigned long long>(n);
        }
    }

  private:
    int master_ = -1, slave_ = -1, saved_in_ = -1, saved_out_ = -1;
    int watch_ = -1;
    unsigned long long received_ = 0;
};

// The panel benchmarks' stage: a scratch working folder, the simulator on
// COM1, a fresh VGA machine, and the presenter drawing into a fake
// terminal when `terminal` is set.  ok() tells whether all of it came up.
class PanelStage {
  public:
    explicit PanelStage(bool terminal) : in_scratch_(benchutil::enter_scratch_dir("bench_panel")) {
        setenv("KORVANE_COM1", sim_.device_path().c_str(), 1);
        pc_reset(DisplayProfile::kVga);
        if (terminal) {
            term_ = std::make_unique<FakeTerminal>();
            presenting_ = presenter::start();
        }
    }
    bool ok() const { return in_scratch_ && (!term_ || presenting_); }
    r8sim::PtySim& sim() { return sim_; }

  private:
    bool in_scratch_;
    r8sim::PtySim sim_;
    std::unique_ptr<FakeTerminal> term_;
    bool presenting_ = false;
};

// Results go to standard error: standard output is the fake terminal.
#define BENCH_PRINT(...) std::fprintf(stderr, __VA_ARGS__)

}  // namespace panelbench
