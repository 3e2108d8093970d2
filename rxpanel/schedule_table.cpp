// The schedule file's parser: lines, quoted fields, and each field's form.
#include "schedule_table.h"

#include <algorithm>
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

// Splits a line into fields at semicolons outside quotes; nullopt for a
// quote left open.
std::optional<std::vector<std::string>> split_fields(std::string_view line) {
    // Starting with one field gives fields.back() something to refer to, and a line with n
    // separators yields n + 1 fields.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Taken anew for each character, since emplace_back below may move the strings.
        std::string& f = fields.back();
        if (quoted) {
            if (c != '"') {
                f.push_back(c);
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                // A doubled quote inside quotes stands for one quote character; the second is
                // skipped so that it does not close the field.
                f.push_back('"');
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"' && trim(f).empty()) {
            // Only blanks may precede an opening quote, and they are dropped; a quote after other
            // text is kept as an ordinary character.
            f.clear();
            quoted = true;
        } else if (c == ';') {
            fields.emplace_back();
        } else {
            f.push_back(c);
        }
    }
    if (quoted) return std::nullopt;
    return fields;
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

// One item of a list: a day, a range of days (round the week's end) or a
// date.  False when it is none of them.
bool add_day_item(std::string_view item, ScheduleDays& days, std::uint8_t& weekdays) {
    if (const std::uint16_t date = parse_day_of_month(item); date != 0) {
        // A date beyond the array's room fails the item, and with it the whole field, rather than
        // being dropped quietly.
        if (days.date_count == static_cast<int>(days.dates.size())) return false;
        days.dates[static_cast<std::size_t>(days.date_count++)] = date;
        return true;
    }
    const std::size_t dash = item.find('-');
    const int first = day_index(item.substr(0, dash));
    const int last = dash == std::string_view::npos ? first : day_index(item.substr(dash + 1));
    if (first < 0 || last < 0) return false;
    // Testing for the end after setting the bit lets the range wrap: "Sa-Mo" sets bits 5, 6 and 0,
    // and a single day sets just its own.
    for (int d = first;; d = (d + 1) % 7) {
        weekdays = static_cast<std::uint8_t>(weekdays | (1u << d));
        if (d == last) break;
    }
    return true;
}

std::optional<ScheduleRow> parse_row(const std::vector<std::string>& raw, bool utf8) {
    // The station is the last field a line must reach; later ones may be absent and read as empty.
    if (raw.size() <= kStation) return std::nullopt;
    auto field = [&](Field f) { return f < static_cast<int>(raw.size()) ? trim(raw[f]) : std::string_view{}; };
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

    row.days = parse_days(field(kDays));
    const auto first = parse_ddmm(field(kStart));
    const auto last = parse_ddmm(field(kStop));
    // An empty date is 0, an open end to the lookup; a malformed one rejects the row.
    if (!first || !last) return std::nullopt;
    row.first_date = *first;
    row.last_date = *last;

    auto text = [&](Field f) { return utf8 ? utf8_to_cp437(field(f)) : cp1252_to_cp437(field(f)); };
    row.station = text(kStation);
    if (row.station.empty()) return std::nullopt;
    row.language = text(kLanguage);
    row.target = text(kTarget);
    return row;
}

bool is_header(std::string_view line) { return line.substr(0, 3) == "kHz"; }

}  // namespace

ScheduleDays parse_days(std::string_view field) {
    field = trim(field);
    ScheduleDays days;
    if (field.empty()) return days;
    std::uint8_t weekdays = 0;
    // Digits count from Monday as 1: "135" sets bits 0, 2 and 4. A digit outside 1 to 7 discards
    // the whole field.
    if (all_digits(field)) {
        for (char c : field) {
            if (c < '1' || c > '7') return {};
            weekdays = static_cast<std::uint8_t>(weekdays | (1u << (c - '1')));
        }
        days.weekdays = weekdays;
        return days;
    }
    while (!field.empty()) {
        const std::size_t comma = field.find(',');
        // An empty item, as between two commas, fails the field; a single trailing comma passes,
        // because nothing is left to read.
        if (!add_day_item(trim(field.substr(0, comma)), days, weekdays)) return {};
        field = comma == std::string_view::npos ? std::string_view{} : field.substr(comma + 1);
    }
    if (weekdays != 0 && days.date_count > 0) return {};  // neither reading is sure
    // With dates alone the weekdays keep their default; the lookup goes by the dates whenever
    // there are any.
    if (weekdays != 0) days.weekdays = weekdays;
    return days;
}

Schedule parse_schedule(std::string_view text) {
    Schedule s;
    const bool utf8 = text.substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (utf8) text.remove_prefix(kUtf8Bom.size());
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Blank lines and headers are skipped without counting as bad rows.
        if (trim(line).empty() || is_header(line)) continue;
        const auto fields = split_fields(line);
        std::optional<ScheduleRow> row;
        if (fields) row = parse_row(*fields, utf8);
        if (row) {
            s.rows.push_back(std::move(*row));
        } else {
            ++s.bad_rows;
        }
    }
    // find_on_air's binary search needs this order. Stability keeps rows of equal frequency in
    // file order, which settles its last tie in favour of the earlier row.
    std::stable_sort(s.rows.begin(), s.rows.end(), [](const ScheduleRow& a, const ScheduleRow& b) { return a.hz < b.hz; });
    return s;
}

}  // namespace rxpanel
