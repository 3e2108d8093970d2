// A broadcast schedule as listeners keep it: a semicolon-separated text
// file, one transmission a row, in the form
//   kHz;Time(UTC);Days;ITU;Station;Lng;Target;Remarks;P;Start;Stop
// e.g. "6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;;".  The parser is
// pure: text in, rows out, with the rows it could not read counted.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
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
    std::uint32_t line = 0;        // its place in the file, which breaks ties
    // In code page 437, as the panel shows them: views of the schedule's
    // text, which holds them once (a season's file is megabytes).
    std::string_view station;
    std::string_view language;
    std::string_view target;
};

struct Schedule {
    // In order of frequency, then station, then file order: the rows of one
    // broadcast on one frequency are neighbours.
    std::vector<ScheduleRow> rows;
    int bad_rows = 0;  // lines that are neither rows nor the header
    // The file's text, its names rewritten in place in the code page; the
    // rows' names point into it, so copies share it.
    std::shared_ptr<const std::string> text;
};

// Reads a whole file.  A UTF-8 byte-order mark is skipped and the text after
// it taken as UTF-8; without one the text is Windows-1252.  Lines end in
// CR LF or LF; the header line ("kHz...") and empty lines are passed over.
// A field may be quoted with "", a doubled quote inside standing for one.
// A row needs a frequency, a time span, days that are understood and a
// station; the fields after the station may be missing.
Schedule parse_schedule(std::string text);

// Whether the text holds a line parse_schedule reads as a row: the check at
// start, before the file is read whole.  A last line without its end counts
// only when `complete` says the text is the whole file.
bool holds_schedule_row(std::string_view text, bool complete);

// The Days field: empty for daily; weekday digits ("1245", 1 = Monday);
// two-letter names, ranges ("Mo", "Mo-Fr", "Sa-Mo") and names run together
// ("SaSu", "MoWeFr"), in lists with "," or "/" ("Sa,Su", "Sa/Su", "Mo,We-Fr");
// dates ("24Dec", "24Dec,25Dec"). The notes "irr" (irregular), "alt" (an
// alternative frequency) and "Test" (a test transmission) may be on the air
// any day, so they are daily.  Anything else, weekdays and dates together
// among it, is not understood: nullopt.
std::optional<ScheduleDays> parse_days(std::string_view field);

}  // namespace rxpanel
