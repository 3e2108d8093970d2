// A delay counted in timer ticks.  The wait halts the substitute PC until
// its next "interrupt", so it never spins.
#include "winlib/delay.h"

#include <cmath>

#include "pc/pc.h"

namespace winlib {

delay_fn pause = nullptr;

void bios_delay(double x) {
    constexpr double kTicksPerSecond = 18.206481934;
    double whole = 0.0;
    const double fraction = std::modf(x, &whole);
    const double ticks = whole * kTicksPerSecond + fraction * kTicksPerSecond;
    const long n = ticks > 0.0 ? static_cast<long>(ticks) : 0;
    for (long i = 0; i < n; ++i) {
        const std::uint16_t low = bios_tick_count() & 0xFFFF;
        while ((bios_tick_count() & 0xFFFF) == low) pc_halt();
    }
}

}  // namespace winlib
