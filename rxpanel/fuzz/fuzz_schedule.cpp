// Fuzz harness for the schedule file's parser and the lookup: any text
// gives rows the lookup can use and the panel can show, the check at start
// agrees with it, and the lookup finds only rows on the air in its window
// and counts each other broadcast there once.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/fuzz_require.h"
#include "rxpanel/schedule_charset.h"
#include "rxpanel/schedule_lookup.h"
#include "rxpanel/schedule_table.h"

using namespace rxpanel;

namespace {

void require(bool ok, const char* what, std::string_view input) { fuzz::require(ok, "schedule", what, input); }

// Only 00-1F and 7F fail. The cast to unsigned matters: with a signed char, bytes from 80 up would
// be negative and fail too.
bool shows(std::string_view s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const Schedule s = parse_schedule(std::string(in));
    require(holds_schedule_row(in, true) == !s.rows.empty(), "the check at start disagrees with the parser", in);
    std::size_t lines = 0;
    for (char c : in) lines += c == '\n';
    require(s.rows.size() + static_cast<std::size_t>(s.bad_rows) <= lines + 1, "more rows than lines", in);
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const ScheduleRow& r = s.rows[i];
        require(r.hz > 0, "a row without a frequency", in);
        require(i == 0 || s.rows[i - 1].hz <= r.hz, "rows out of frequency order", in);
        require(r.start >= 0 && r.start < 1440 && r.stop >= 0 && r.stop <= 1440, "a span outside the day", in);
        require(r.days.date_count >= 0 && r.days.date_count <= static_cast<int>(r.days.dates.size()),
                "a date count beyond its dates", in);
        require(!r.station.empty(), "a row without a station", in);
        require(shows(r.station) && shows(r.language) && shows(r.target), "a control character in a name", in);
    }
    require(cp1252_to_cp437(in).size() == in.size(), "Windows-1252 not one character for one", in);
    require(shows(cp1252_to_cp437(in)) && shows(utf8_to_cp437(in)), "a control character from the code pages", in);

    // A few tunings and times taken from the input itself.
    for (std::size_t k = 0; k < 4 && !s.rows.empty(); ++k) {
        const std::uint8_t b = size > k ? data[k] : 0;
        const ScheduleRow& near = s.rows[(b * 7919u) % s.rows.size()];
        const std::int32_t hz = near.hz + (b % 7) * 1000 - 3000;
        const UtcTime t{2026 + b % 3, 1 + b % 12, 1 + b % 28, b % 24, (b * 7) % 60};
        const std::int32_t half = b % 2 ? 2500 : 3000;
        const OnAirMatch m = find_on_air(s, hz, half, t);
        if (m.best == nullptr) {
            require(m.more == 0, "more without a best", in);
            continue;
        }
        require(on_air_at(*m.best, t), "a best that is not on the air", in);
        require(m.best->hz >= hz - half && m.best->hz <= hz + half, "a best outside the window", in);
        require(m.more >= 0 && static_cast<std::size_t>(m.more) < s.rows.size(), "more than the rows", in);
        // The other broadcasts counted the slow way: every pair once.
        std::vector<std::pair<std::int32_t, std::string_view>> others;
        for (const ScheduleRow& r : s.rows) {
            if (r.hz < hz - half || r.hz > hz + half || !on_air_at(r, t)) continue;
            if (r.hz == m.best->hz && r.station == m.best->station) continue;
            if (std::find(others.begin(), others.end(), std::pair(r.hz, r.station)) == others.end())
                others.emplace_back(r.hz, r.station);
        }
        require(static_cast<std::size_t>(m.more) == others.size(), "more not the other broadcasts", in);
    }
    return 0;
}
