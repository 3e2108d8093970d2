// bench_pump: CPU used by a loop that peeks for a key (interrupt 16h, 01h)
// and checks a serial queue's length, for 10 s of real time with nothing
// arriving.  The peek lets the pump sleep until the next event or tick, so
// the goal is well under 1% of one core.
#include <cstdio>
#include <cstdlib>

#include "bench/bench_util.h"
#include "pc/pc.h"
#include "pump/pump.h"

namespace {

// Stands in for the serial kit's receive-queue length: the kit's check
// runs a pump pass too.
unsigned queue_length() {
    pump::poll_once();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    pump::use_real_clock();
    pc_reset(DisplayProfile::kVga);
    const double cpu0 = benchutil::cpu_seconds();
    const std::int64_t t0 = pump::now_ms();
    const std::uint64_t sleeps0 = pump::sleeps();
    std::uint64_t loops = 0;
    unsigned waiting = 0;
    while (pump::now_ms() - t0 < std::int64_t(seconds * 1000)) {
        Regs r;
        r.ah() = 0x01;
        int16(r);
        if (!r.zf) break;  // a key: nothing should ever come here
        waiting += queue_length();
        ++loops;
    }
    const double wall = double(pump::now_ms() - t0) / 1000.0;
    const double cpu = benchutil::cpu_seconds() - cpu0;
    std::printf("bench_pump: %.1f s of peeking with nothing arriving: %llu loops, %llu sleeps, "
                "CPU %.3f s = %.3f%% of one core (goal < 1%%)%s\n",
                wall, static_cast<unsigned long long>(loops),
                static_cast<unsigned long long>(pump::sleeps() - sleeps0), cpu, 100.0 * cpu / wall,
                waiting ? " (queue not empty?)" : "");
    return 0;
}
