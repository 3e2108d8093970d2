// A broadcast schedule as listeners keep it: a semicolon-separated text
// file, one transmission a row, in the form
//   kHz;Time(UTC);Days;ITU;Station;Lng;Target;Remarks;P;Start;Stop
// e.g. "6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;;".  The parser is
// pure: text in, rows out, with the rows it could not read counted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rxpanel {

// The days a row holds.  Weekday bits: bit 0 Monday ... bit 6 Sunday.  When
// dates are given ("24Dec"), the row holds only on those dates.
struct ScheduleDays {
    static constexpr std::uint8_t kDaily = 0x7F;
    std::uint8_t weekdays = kDaily;
    std::array<std::uint16_t, 4> dates{};  // month * 100 + day; 0 unused
    int date_count = 0;
};

struct ScheduleRow {
    std::int32_t hz = 0;       // the frequency
    std::int16_t start = 0;    // minutes after midnight UTC
    std::int16_t stop = 0;     // 1440 for "2400"
    ScheduleDays days;
    std::uint16_t first_date = 0;  // Start, month * 100 + day; 0 none
    std::uint16_t last_date = 0;   // Stop, likewise
    // In code page 437, as the panel shows them.
    std::string station;
    std::string language;
    std::string target;
};

struct Schedule {
    std::vector<ScheduleRow> rows;  // in order of frequency, then file order
    int bad_rows = 0;               // lines that are neither rows nor the header
};

// Reads a whole file.  A UTF-8 byte-order mark is skipped and the text after
// it taken as UTF-8; without one the text is Windows-1252.  Lines end in
// CR LF or LF; the header line ("kHz...") and empty lines are passed over.
// A field may be quoted with "", a doubled quote inside standing for one.
// A row needs a frequency, a time span and a station; the fields after the
// station may be missing.
Schedule parse_schedule(std::string_view text);

// The Days field: empty for daily; weekday digits ("1245", 1 = Monday);
// two-letter names, ranges and lists ("Mo", "Mo-Fr", "Sa-Mo", "Sa,Su");
// dates ("24Dec").  Anything else ("irr", "alt") is a note and the row is
// taken as daily: it may be on the air, so it is shown.
ScheduleDays parse_days(std::string_view field);

}  // namespace rxpanel
