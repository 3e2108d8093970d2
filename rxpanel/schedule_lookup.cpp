// The lookup: the rows in the frequency window (the rows are in order of
// frequency, so a binary search finds them), then time, days and dates, in
// one pass over the window.
#include "schedule_lookup.h"

#include <algorithm>
#include <cstdlib>

namespace rxpanel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
long days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

struct Day {
    int weekday;    // 1 = Monday
    int month_day;  // month * 100 + day
};

Day day_of(long days) {
    int y = 0, m = 0, d = 0;
    civil_from_days(days, y, m, d);
    // 1970-01-01 was a Thursday.
    return {static_cast<int>(((days % 7) + 7 + 3) % 7) + 1, m * 100 + d};
}

bool holds_day(const ScheduleRow& row, Day day) {
    if (row.days.date_count > 0) {
        const auto* end = row.days.dates.begin() + row.days.date_count;
        if (std::find(row.days.dates.begin(), end, day.month_day) == end) return false;
    } else if ((row.days.weekdays & (1u << (day.weekday - 1))) == 0) {
        return false;
    }
    // Start/Stop: a period within the year, or across its end.
    const int first = row.first_date, last = row.last_date;
    if (first != 0 && last != 0 && first > last) return day.month_day >= first || day.month_day <= last;
    return (first == 0 || day.month_day >= first) && (last == 0 || day.month_day <= last);
}

// Minutes since the transmission began, or -1 when it is not on at minute m
// (whatever the day).
int minutes_on(const ScheduleRow& row, int m) {
    const int start = row.start, stop = row.stop;
    if (start == stop) return (m - start + kMinutesPerDay) % kMinutesPerDay;
    if (start < stop) return m >= start && m < stop ? m - start : -1;
    if (m >= start) return m - start;
    return m < stop ? m + kMinutesPerDay - start : -1;
}

// The day a lookup is made and the day before, found once for all its rows.
struct Days {
    Day today, yesterday;
    int minute;  // of the day, UTC
};

Days days_at(const UtcTime& t) {
    const long today = days_from_civil(t.year, t.month, t.day);
    return {day_of(today), day_of(today - 1), t.hour * 60 + t.minute};
}

// Minutes since the row's transmission began, or -1 when it is off.
int on_air_for(const ScheduleRow& row, const Days& d) {
    const int on = minutes_on(row, d.minute);
    if (on < 0) return -1;
    // The day it began: today, or yesterday for the part after midnight.
    return holds_day(row, on > d.minute ? d.yesterday : d.today) ? on : -1;
}

}  // namespace

int weekday(int year, int month, int day) { return day_of(days_from_civil(year, month, day)).weekday; }

bool on_air_at(const ScheduleRow& row, const UtcTime& t) { return on_air_for(row, days_at(t)) >= 0; }

OnAirMatch find_on_air(const Schedule& s, std::int32_t hz, std::int32_t half_width_hz, const UtcTime& t) {
    OnAirMatch match;
    const Days days = days_at(t);
    auto from = std::lower_bound(s.rows.begin(), s.rows.end(), hz - half_width_hz,
                                 [](const ScheduleRow& r, std::int32_t f) { return r.hz < f; });
    std::int32_t best_distance = 0;
    int best_on = -1;
    // The rows of one broadcast on one frequency are neighbours: each change
    // of (frequency, station) among the rows on the air is another one.
    const ScheduleRow* last_on = nullptr;
    int broadcasts = 0;
    for (auto it = from; it != s.rows.end() && it->hz <= hz + half_width_hz; ++it) {
        const int minutes = on_air_for(*it, days);
        if (minutes < 0) continue;
        if (last_on == nullptr || last_on->hz != it->hz || last_on->station != it->station) ++broadcasts;
        last_on = &*it;
        const std::int32_t distance = std::abs(it->hz - hz);
        if (match.best == nullptr || distance < best_distance ||
            (distance == best_distance && (minutes > best_on || (minutes == best_on && it->line < match.best->line)))) {
            match.best = &*it;
            best_distance = distance;
            best_on = minutes;
        }
    }
    match.more = broadcasts > 0 ? broadcasts - 1 : 0;
    return match;
}

}  // namespace rxpanel
