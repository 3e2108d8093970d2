// A delay counted in timer ticks, and the application's delay hook.
#pragma once

namespace winlib {

using delay_fn = void (*)(double seconds);

extern delay_fn pause;              // the application's delay hook (bios_delay)

void bios_delay(double x);

}  // namespace winlib
