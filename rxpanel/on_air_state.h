// What the on-air row keeps: the schedule, the clock its lookup reads, and
// what was last drawn.
#pragma once

#include <functional>
#include <string>

#include "schedule_lookup.h"
#include "schedule_table.h"

namespace rxpanel {

struct OnAirState {
    Schedule schedule;
    bool loaded = false;
    int bad_rows = 0;
    std::function<UtcTime()> clock;  // empty: the system clock
    std::string shown;               // the row's text as drawn; "" blank or never drawn
    bool drawn = false;              // the row has been drawn at least once
    std::string station;             // the best match of the last record drawn
};

}  // namespace rxpanel
