// Which schedule rows are on the air: on a frequency window, at a UTC time.
// Pure: the time is given, never read from a clock.
#pragma once

#include <cstdint>

#include "schedule_table.h"

namespace rxpanel {

struct UtcTime {
    int year = 2000, month = 1, day = 1;  // the date, UTC
    int hour = 0, minute = 0;
};

// 1 = Monday ... 7 = Sunday.
int weekday(int year, int month, int day);

// Whether a row is on the air at t.  Its span holds the start minute and
// not the stop minute (0800-1100 ends as 11:00 begins, when the next
// transmission takes the channel); a stop before the start runs past
// midnight, and a start equal to the stop is all day.  The days and the
// Start/Stop dates are those of the day the transmission began, so
// 2300-0100 on "Su" is on the air early on Monday too.
bool on_air_at(const ScheduleRow& row, const UtcTime& t);

struct OnAirMatch {
    const ScheduleRow* best = nullptr;  // nullptr: nothing on the air
    // Other transmissions on the air in the window: rows naming another
    // station or another frequency (a second site of the same broadcast is
    // not another).
    int more = 0;
};

// The rows on the air within half_width_hz of hz (inclusive); the best is
// the nearest in frequency, then the one that began first, then the first
// in the file.
OnAirMatch find_on_air(const Schedule& s, std::int32_t hz, std::int32_t half_width_hz, const UtcTime& t);

}  // namespace rxpanel
