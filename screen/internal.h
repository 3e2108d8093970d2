// Links between the modules of the substitute PC that are not part of its
// public face: the pump's fine clock, the tick service and the keyboard's
// pass hook.  Only screen/ sources include this.
#pragma once

#include <cstdint>

namespace pump::detail {
// Microseconds on the pump's monotonic scale (real or virtual).
std::int64_t now_us();
// Microseconds since local midnight.
std::int64_t time_of_day_us();
// Sleeps in the pump (serving events) until now_us() reaches t.
void sleep_until_us(std::int64_t t);
}  // namespace pump::detail

namespace pcdetail {
// Brings the BIOS tick count up to date and calls the 1Ch vector once per
// tick that passed.  Returns true when the count changed.
bool ticks_update();
// Monotonic time (us) at which the next tick falls due.
std::int64_t ticks_next_due_us();
// Takes the count as it stands now without calling the hook (clock switched).
void ticks_resync();

// Keyboard and adapter state reset by pc_reset.
void keyboard_reset();
void adapter_reset();
}  // namespace pcdetail
