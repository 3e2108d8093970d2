// The schedule file's parser: lines, quoted fields, and each field's form.
// It works in the file's own text: the rows' names are views of it.
#include "schedule_table.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "schedule_charset.h"

namespace rxpanel {

namespace {

// Turns the text of a schedule into rows ordered by frequency. parse_schedule cuts the text into
// lines, split_fields cuts a line into fields, and parse_row checks them and builds the row; a
// line that fails in either is counted in bad_rows and left out. Days are treated more gently:
// parse_days answers a field it cannot read with a default ScheduleDays, and the row stays. A
// byte-order mark at the very start decides the character set for the whole text.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The fields, in the file's order.
enum Field { kKhz, kTime, kDays, kItu, kStation, kLanguage, kTarget, kRemarks, kPersistence, kStart, kStop, kFields };

constexpr std::array<std::string_view, 7> kDayNames{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr std::array<std::string_view, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Notes that may stand in the days: irregular, an alternative frequency, a test.
constexpr std::array<std::string_view, 3> kNotes{"irr", "alt", "Test"};
// February has 29 days because the dates carry no year to test for a leap year.
constexpr std::array<int, 12> kMonthDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The result is a view into the caller's text and lives no longer than that text does.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither digits nor overflow: callers pass digits already tested, six at most.
int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// The month is tested first, which keeps the index into kMonthDays in range.
bool valid_date(int month, int day) { return month >= 1 && month <= 12 && day >= 1 && day <= kMonthDays[month - 1]; }

// A line's fields, the first kFields of them, as views of the line.
struct Fields {
    std::array<std::string_view, kFields> at{};
    std::size_t count = 0;
    void add(const char* begin, const char* end) {
        if (count < at.size()) at[count] = std::string_view(begin, static_cast<std::size_t>(end - begin));
        ++count;
    }
};

// Splits a line into fields at semicolons outside quotes, unquoting where it
// lies (a quoted field only ever gets shorter); false for a quote left open.
bool split_fields(char* line, std::size_t length, Fields& f) {
    const char* const end = line + length;
    // Most lines hold no quote: views, nothing written.
    if (std::memchr(line, '"', length) == nullptr) {
        const char* from = line;
        while (const void* semi = std::memchr(from, ';', static_cast<std::size_t>(end - from))) {
            f.add(from, static_cast<const char*>(semi));
            from = static_cast<const char*>(semi) + 1;
        }
        f.add(from, end);
        return true;
    }
    char* field = line;  // where the field being read begins
    char* out = line;    // where its next character goes
    bool quoted = false;
    for (const char* in = line; in < end; ++in) {
        const char c = *in;
        if (quoted) {
            if (c != '"') {
                *out++ = c;
            } else if (in + 1 < end && in[1] == '"') {
                *out++ = '"';
                ++in;
            } else {
                quoted = false;
            }
        } else if (c == '"' && trim(std::string_view(field, static_cast<std::size_t>(out - field))).empty()) {
            out = field;
            quoted = true;
        } else if (c == ';') {
            f.add(field, out);
            field = out;
        } else {
            *out++ = c;
        }
    }
    f.add(field, out);
    return !quoted;
}

// "7850.25" kHz in Hz; digits beyond the hertz are dropped.
std::optional<std::int32_t> parse_khz(std::string_view s) {
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
    // Six digits at most keep the result within 999999999 Hz, which fits in 32 bits.
    if (!all_digits(whole) || whole.size() > 6) return std::nullopt;
    if (point != std::string_view::npos && !all_digits(fraction)) return std::nullopt;
    // For "7850.25" this is 7850000; the loop then adds 2 * 100 and 5 * 10, giving 7850250.
    std::int32_t hz = number(whole) * 1000;
    for (std::size_t i = 0, scale = 100; i < fraction.size() && i < 3; ++i, scale /= 10)
        hz += (fraction[i] - '0') * static_cast<std::int32_t>(scale);
    if (hz <= 0) return std::nullopt;
    return hz;
}

// "hhmm" in minutes; 2400 only where allowed (the stop).
std::optional<int> parse_hhmm(std::string_view s, bool stop) {
    if (s.size() != 4 || !all_digits(s)) return std::nullopt;
    const int h = number(s.substr(0, 2));
    const int m = number(s.substr(2, 2));
    // A stop of 2400 becomes 1440, one past the day's last minute, so 0000-2400 covers the whole
    // day.
    if (m > 59 || h > 24 || (h == 24 && (m != 0 || !stop))) return std::nullopt;
    return h * 60 + m;
}

// "ddmm"; 0 for an empty field, nullopt for a bad one.
std::optional<std::uint16_t> parse_ddmm(std::string_view s) {
    if (s.empty()) return std::uint16_t{0};
    if (s.size() != 4 || !all_digits(s)) return std::nullopt;
    const int day = number(s.substr(0, 2));
    const int month = number(s.substr(2, 2));
    if (!valid_date(month, day)) return std::nullopt;
    // "2412" gives 1224, a form in which dates compare in calendar order, as the lookup's range
    // test needs.
    return static_cast<std::uint16_t>(month * 100 + day);
}

int day_index(std::string_view name) {
    for (std::size_t i = 0; i < kDayNames.size(); ++i)
        if (name == kDayNames[i]) return static_cast<int>(i);
    return -1;
}

// "24Dec" as month * 100 + day; 0 when it is not a date.
std::uint16_t parse_day_of_month(std::string_view s) {
    std::size_t digits = 0;
    while (digits < s.size() && digits < 2 && s[digits] >= '0' && s[digits] <= '9') ++digits;
    // Exactly three characters must follow the one or two digits, so a longer month name is no
    // date.
    if (digits == 0 || s.size() != digits + 3) return 0;
    const int day = number(s.substr(0, digits));
    for (std::size_t m = 0; m < kMonthNames.size(); ++m)
        if (s.substr(digits) == kMonthNames[m] && valid_date(static_cast<int>(m) + 1, day))
            return static_cast<std::uint16_t>((m + 1) * 100 + static_cast<std::size_t>(day));
    return 0;
}

// Names run together, each maybe the start of a range round the week's
// end ("SaSu", "Mo-Fr", "MoWe-Fr"); false when it is not only that.
bool add_day_names(std::string_view item, std::uint8_t& weekdays) {
    if (item.empty()) return false;
    while (!item.empty()) {
        const int first = day_index(item.substr(0, 2));
        if (first < 0) return false;
        item.remove_prefix(2);
        int last = first;
        if (!item.empty() && item.front() == '-') {
            last = day_index(item.substr(1, 2));
            if (last < 0) return false;
            item.remove_prefix(3);
        }
        for (int d = first;; d = (d + 1) % 7) {
            weekdays = static_cast<std::uint8_t>(weekdays | (1u << d));
            if (d == last) break;
        }
    }
    return true;
}

// One item of a list: a date or day names.  False when it is neither.
bool add_day_item(std::string_view item, ScheduleDays& days, std::uint8_t& weekdays) {
    if (const std::uint16_t date = parse_day_of_month(item); date != 0) {
        if (days.date_count == static_cast<int>(days.dates.size())) return false;
        days.dates[static_cast<std::size_t>(days.date_count++)] = date;
        return true;
    }
    return add_day_names(item, weekdays);
}

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A row from a line's fields; its names are rewritten where they lie.
std::optional<ScheduleRow> parse_row(const Fields& raw, bool utf8) {
    if (raw.count <= kStation) return std::nullopt;
    auto field = [&](Field f) { return trim(raw.at[f]); };
    ScheduleRow row;
    const auto hz = parse_khz(field(kKhz));
    if (!hz) return std::nullopt;
    row.hz = *hz;

    const std::string_view time = field(kTime);
    if (time.size() != 9 || time[4] != '-') return std::nullopt;
    const auto start = parse_hhmm(time.substr(0, 4), false);
    const auto stop = parse_hhmm(time.substr(5), true);
    if (!start || !stop) return std::nullopt;
    row.start = static_cast<std::int16_t>(*start);
    row.stop = static_cast<std::int16_t>(*stop);

    const auto days = parse_days(field(kDays));
    if (!days) return std::nullopt;
    row.days = *days;
    const auto first = parse_ddmm(field(kStart));
    const auto last = parse_ddmm(field(kStop));
    if (!first || !last) return std::nullopt;
    row.first_date = *first;
    row.last_date = *last;

    auto text = [&](Field f) {
        const std::string_view v = field(f);
        char* at = const_cast<char*>(v.data());  // the parser's own copy of the file
        return std::string_view(at, utf8 ? utf8_to_cp437_in_place(at, v.size()) : cp1252_to_cp437_in_place(at, v.size()));
    };
    row.station = text(kStation);
    if (row.station.empty()) return std::nullopt;
    row.language = text(kLanguage);
    row.target = text(kTarget);
    return row;
}

bool is_header(std::string_view line) { return line.substr(0, 3) == "kHz"; }

// The shortest line that can be a row: "1;0000-0100;;;A".
constexpr std::size_t kShortestRow = 15;

// Calls on_line(line) for every line that is neither empty nor the header,
// its line end taken off; the last only when `complete` or ended.
template <typename OnLine>
void each_line(std::string_view text, bool complete, OnLine on_line) {
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        if (nl == std::string_view::npos && !complete) return;
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!trim(line).empty() && !is_header(line)) on_line(line);
    }
}

// Where the text begins after a byte-order mark, and whether it is UTF-8.
std::size_t text_start(std::string_view text, bool& utf8) {
    utf8 = text.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    return utf8 ? kUtf8Bom.size() : 0;
}

}  // namespace

std::optional<ScheduleDays> parse_days(std::string_view field) {
    field = trim(field);
    ScheduleDays days;
    if (field.empty()) return days;
    for (std::string_view note : kNotes)
        if (same_letters(field, note)) return days;
    std::uint8_t weekdays = 0;
    if (all_digits(field)) {
        for (char c : field) {
            if (c < '1' || c > '7') return std::nullopt;
            weekdays = static_cast<std::uint8_t>(weekdays | (1u << (c - '1')));
        }
        days.weekdays = weekdays;
        return days;
    }
    while (true) {
        const std::size_t sep = field.find_first_of(",/");
        if (!add_day_item(trim(field.substr(0, sep)), days, weekdays)) return std::nullopt;
        if (sep == std::string_view::npos) break;
        field.remove_prefix(sep + 1);
    }
    if (weekdays != 0 && days.date_count > 0) return std::nullopt;  // neither reading is sure
    if (weekdays != 0) days.weekdays = weekdays;
    return days;
}

Schedule parse_schedule(std::string text) {
    Schedule s;
    auto owned = std::make_shared<std::string>(std::move(text));
    bool utf8 = false;
    const std::string_view body = std::string_view(*owned).substr(text_start(*owned, utf8));
    // Room for every line long enough to be a row, and no more: the rows
    // are the most of the memory a schedule takes.
    std::size_t candidates = 0;
    each_line(body, true, [&](std::string_view line) { candidates += line.size() >= kShortestRow; });
    s.rows.reserve(candidates);
    std::uint32_t number = 0;
    each_line(body, true, [&](std::string_view line) {
        Fields fields;
        std::optional<ScheduleRow> row;
        // The schedule's own copy of the file: rewritten where it lies.
        if (split_fields(const_cast<char*>(line.data()), line.size(), fields)) row = parse_row(fields, utf8);
        if (row) {
            row->line = number;
            s.rows.push_back(*row);
        } else {
            ++s.bad_rows;
        }
        ++number;
    });
    if (s.rows.capacity() > 2 * s.rows.size()) s.rows.shrink_to_fit();
    auto order = [](const ScheduleRow& a, const ScheduleRow& b) {
        if (a.hz != b.hz) return a.hz < b.hz;
        if (a.station != b.station) return a.station < b.station;
        return a.line < b.line;
    };
    if (!std::is_sorted(s.rows.begin(), s.rows.end(), order)) std::sort(s.rows.begin(), s.rows.end(), order);
    s.text = std::move(owned);
    return s;
}

bool holds_schedule_row(std::string_view text, bool complete) {
    bool utf8 = false;
    text.remove_prefix(text_start(text, utf8));
    // Each line is read in a copy: the text stays as it is.
    std::string copy;
    bool found = false;
    each_line(text, complete, [&](std::string_view line) {
        if (found) return;
        copy.assign(line);
        Fields fields;
        found = split_fields(copy.data(), copy.size(), fields) && parse_row(fields, utf8).has_value();
    });
    return found;
}

}  // namespace rxpanel
