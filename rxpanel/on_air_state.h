// What the on-air row keeps: the schedule (or the file it is still to be
// built from), the clock its lookup reads, and what was last drawn.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "link/regular_file.h"

#include "schedule_lookup.h"
#include "schedule_table.h"

namespace rxpanel {

struct OnAirState {
    Schedule schedule;
    bool loaded = false;
    // The file load_schedule found a row in, open until it is read whole
    // after the first screen, and its name for what is said of it.
    std::optional<r8::RegularFile> file;
    std::string path;
    int bad_rows = 0;
    std::function<UtcTime()> clock;  // empty: the system clock
    std::string shown;               // the row's text as drawn; "" blank or never drawn
    bool drawn = false;              // the row has been drawn at least once
    std::string station;             // the best match of the last record drawn
};

}  // namespace rxpanel
