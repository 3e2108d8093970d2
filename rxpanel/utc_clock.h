// The panel on UTC (--utc, KORVANE_UTC=1): the clock in the title, the date
// beside it, and the date and time stamped into QSL.LOG and SCAN.LOG, as a
// listener logs against the schedules.  Without it they are local time.
#pragma once

namespace rxpanel {

struct Panel;

// Whether the environment's KORVANE_UTC (its value, or nullptr) asks for
// UTC: "1" does.
bool utc_from_env(const char* value);

// From here on the program's local time is UTC.  Called before the panel
// starts, while no clock has been read.
void use_utc_time();
bool utc_time_in_use();

// "UTC" beside the title's clock, when the panel is on UTC.
void draw_clock_zone(const Panel& panel);

}  // namespace rxpanel
