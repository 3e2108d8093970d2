// The on-air row and the station on the air: one schedule, the clock the
// lookup reads, and what was last drawn.  Window positions of the panel
// window.
#include "on_air.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>

#include "link/regular_file.h"
#include "net/listener.h"
#include "on_air_minutes.h"
#include "panel_layout.h"
#include "pc/cp437.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr const char* kLabel = "ON AIR: ";
constexpr int kTextCol = kOnAirCol + 8;
constexpr std::int32_t kLeastHalfWidthHz = 2500;

UtcTime system_utc() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

UtcTime utc_now(const OnAirState& s) { return s.clock ? s.clock() : system_utc(); }

// Searches with the clock's present time. No schedule, or a frequency of 0 (a field without
// digits), gives an empty match without a search.
OnAirMatch match_for(const OnAirState& s, const r8::StatusRecord& r) {
    const std::int32_t hz = record_hz(r);
    if (!s.loaded || hz == 0) return {};
    return find_on_air(s.schedule, hz, listening_half_width_hz(r.bandwidth), utc_now(s));
}

// Minutes of the day (0-1440) as "hhmm".
std::string hhmm(int minutes) {
    // The clamp lets 1440 through, so a span ending at midnight reads "2400" and not "0000".
    const int m = std::clamp(minutes, 0, 24 * 60);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d", m / 60, m % 60);
    return buf;
}

// A season's schedule is 1-2 MB; anything far beyond is no schedule.
constexpr std::size_t kMaxScheduleBytes = 64 * 1024 * 1024;

}  // namespace

std::string shown_station(const Panel& panel) { return panel.on_air.station; }

std::string on_air_info(const Panel& panel) {
    std::string s = panel.on_air.station;
    for (char& c : s) c = cp437::to_ascii(static_cast<std::uint8_t>(c));
    return s;
}

namespace {

// Enough of a file for its header and first rows; little enough to cost
// the start nothing.
constexpr std::size_t kHeadBytes = 16 * 1024;

std::string cannot_read(const std::string& path, const std::string& why) {
    return "cannot read the schedule " + path + ": " + why;
}

std::string holds_no_row(const std::string& path) {
    return path + " holds no schedule row (kHz;Time(UTC);Days;ITU;Station;...)";
}

}  // namespace

// Every refusal returns before the old schedule is touched, so a bad path leaves the present one
// working. A file with a row in its head is only opened and noted here; loaded stays false until
// build_loaded_schedule has run. A file whose first row comes later is parsed at once and in use
// on return.
bool load_schedule(Panel& panel, const std::string& path, std::string* why) {
    auto refuse = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    r8::RegularFile file(path, kMaxScheduleBytes);
    if (!file.ok()) return refuse(cannot_read(path, file.why()));
    // A season's file is megabytes: its head is read now, the whole after
    // the first screen.
    r8::FileText text = file.head(kHeadBytes);
    if (!text.ok) return refuse(cannot_read(path, text.why));
    // A head shorter than 16384 bytes is the entire file. One of exactly that size counts as
    // longer, which at worst costs a second read.
    const bool whole = text.text.size() < kHeadBytes;
    if (!holds_schedule_row(text.text, whole)) {
        if (whole) return refuse(holds_no_row(path));
        // No row in its head: it is no season's file; read it all now.
        text = file.whole();
        if (!text.ok) return refuse(cannot_read(path, text.why));
        Schedule s = parse_schedule(std::move(text.text));
        if (s.rows.empty()) return refuse(holds_no_row(path));
        use_schedule(panel, std::move(s));
        remember_schedule_file(panel, path);
        return true;
    }
    // This must come before the file and path are stored, since it resets the whole state and
    // would wipe them.
    drop_schedule(panel);
    panel.on_air.file = std::move(file);
    panel.on_air.path = path;
    remember_schedule_file(panel, path);
    return true;
}

bool build_loaded_schedule(Panel& panel, std::string* why) {
    OnAirState& st = panel.on_air;
    if (!st.file) return true;
    // The file is taken out of the state before it is read, so a failure leaves nothing waiting
    // and a second call returns true without trying again.
    const r8::RegularFile file = std::move(*st.file);
    const std::string path = std::move(st.path);
    st.file.reset();
    r8::FileText text = file.whole();
    if (!text.ok) {
        if (why) *why = cannot_read(path, text.why);
        return false;
    }
    Schedule s = parse_schedule(std::move(text.text));
    if (s.rows.empty()) {
        if (why) *why = holds_no_row(path);
        return false;
    }
    use_schedule(panel, std::move(s));
    return true;
}

// The info source keeps a reference to the panel, so the panel must outlive it or drop_schedule
// must be called first.
void use_schedule(Panel& panel, Schedule s) {
    OnAirState& st = panel.on_air;
    // The count and the emptiness are read before the rows are moved away. Clearing drawn matters
    // as well as clearing shown: if the new schedule has no match, its empty text would equal the
    // cleared one, and the old station would stay on the row.
    st.bad_rows = s.bad_rows;
    st.loaded = !s.rows.empty();
    st.schedule = std::move(s);
    st.station.clear();
    st.shown.clear();
    st.drawn = false;
    // The control port's "\get_info" answers the station on the air.
    net::set_info_source(st.loaded ? std::function<std::string()>([&panel] { return on_air_info(panel); }) : nullptr);
    if (st.loaded) follow_minutes(panel);
}

void drop_schedule(Panel& panel) {
    OnAirState& st = panel.on_air;
    // The clock is a setting and not part of the schedule, so it is carried over the reset.
    auto clock = std::move(st.clock);
    st = OnAirState{};
    st.clock = std::move(clock);
    net::set_info_source(nullptr);
}

int schedule_bad_rows(const Panel& panel) { return panel.on_air.loaded ? panel.on_air.bad_rows : 0; }

void show_schedule_at_start(Panel& panel) {
    // A failed build does not stop the start: loaded is then false, so no row is drawn and the
    // bad-row count is 0.
    if (std::string why; !build_loaded_schedule(panel, &why)) panel.exit_note = "rxpanel: " + why;
    if (panel.on_air.loaded && panel.last.seq != 0) draw_on_air(panel, panel.last.status);
    const int bad = schedule_bad_rows(panel);
    if (bad == 0) return;
    // Within the 19 columns the menus' prompt takes and gives back.
    char text[24];
    // The cap keeps the longest text, " 99999 BAD ROWS ", at 16 characters.
    std::snprintf(text, sizeof text, " %d BAD ROWS ", bad < 99999 ? bad : 99999);
    prints(kPromptCol, kStatusRow, white + bright, blue, text);
}

void set_utc_clock(Panel& panel, std::function<UtcTime()> clock) { panel.on_air.clock = std::move(clock); }

UtcTime schedule_time_now(const Panel& panel) { return utc_now(panel.on_air); }

std::int32_t listening_half_width_hz(r8::Bandwidth b) {
    using r8::Bandwidth;
    struct Filter {
        Bandwidth bandwidth;
        std::int32_t hz;
    };
    // No bandwidth shown (FM, or none decoded): the widest filter's.
    constexpr std::array<Filter, 6> kFilters{{
        {Bandwidth::k6, 6000}, {Bandwidth::k4, 4000}, {Bandwidth::k2_3, 2300},
        {Bandwidth::k1_8, 1800}, {Bandwidth::k0_5, 500}, {Bandwidth::kNone, 6000},
    }};
    std::int32_t hz = 6000;
    for (const Filter& f : kFilters)
        if (f.bandwidth == b) hz = f.hz;
    // Half of 4000 is 2000, which is raised to 2500, while 6000 gives 3000. So the 4 kHz filter
    // and the narrower ones all search the same window.
    return std::max(hz / 2, kLeastHalfWidthHz);
}

std::int32_t record_hz(const r8::StatusRecord& r) {
    // The record counts in steps of 10 Hz: 958000 becomes 9580000 Hz, or 9580 kHz.
    return static_cast<std::int32_t>(r8::record_freq_10hz(r).value_or(0)) * 10;
}

std::string on_air_text(const OnAirMatch& m) {
    if (m.best == nullptr) return {};
    const ScheduleRow& r = *m.best;
    std::string tail;
    if (!r.language.empty()) tail.append(" (").append(r.language).append(")");
    if (!r.target.empty()) tail.append(" to ").append(r.target);
    tail += " " + hhmm(r.start) + "-" + hhmm(r.stop);
    if (m.more > 0) tail += " +" + std::to_string(m.more) + " more";
    // The station's name gives way first; what follows it stays readable.
    const std::size_t room = kOnAirTextWidth > static_cast<int>(tail.size()) ? kOnAirTextWidth - tail.size() : 0;
    // For " (E) to Pac 0800-1100 +2 more" the tail takes 29 columns and leaves 37 for the name. A
    // tail longer than 66 leaves no room, and the last substr cuts the tail itself.
    std::string text = std::string(r.station.substr(0, room)) + tail;
    return text.substr(0, kOnAirTextWidth);
}

std::string station_for_record(const Panel& panel, const r8::StatusRecord& record) {
    const OnAirMatch m = match_for(panel.on_air, record);
    return m.best ? std::string(m.best->station) : std::string{};
}

void draw_on_air(Panel& panel, const r8::StatusRecord& r) {
    OnAirState& s = panel.on_air;
    WINDOW* w2 = panel.w2;
    if (!s.loaded || w2 == nullptr) return;
    const OnAirMatch m = match_for(s, r);
    // Set before the comparison below, because a name can change beyond the cut while the row's
    // text stays the same. on_air_info answers from this copy.
    s.station = m.best ? std::string(m.best->station) : std::string{};
    const std::string text = on_air_text(m);
    if (s.drawn && text == s.shown) return;
    s.drawn = true;
    s.shown = text;
    if (text.empty()) {
        w_prints(w2, kOnAirCol, kOnAirRow, white, blue, std::string(kTextCol - kOnAirCol + kOnAirTextWidth, ' ').c_str());
        return;
    }
    w_prints(w2, kOnAirCol, kOnAirRow, white, blue, kLabel);
    std::string padded = text;
    // Padding to the full width overwrites what a longer earlier text left behind.
    padded.resize(static_cast<std::size_t>(kOnAirTextWidth), ' ');
    w_prints(w2, kTextCol, kOnAirRow, yellow, blue, padded.c_str());
}

std::string on_air_memo(const Panel& panel, std::string_view typed, const r8::StatusRecord& record, int width) {
    const auto w = static_cast<std::size_t>(width);
    std::string memo(typed.substr(0, std::min(typed.size(), w)));
    // Blanks alone count as nothing typed, so a memo of spaces is replaced by the station's name.
    const bool empty = memo.find_first_not_of(' ') == std::string::npos;
    if (empty) memo = station_for_record(panel, record).substr(0, w);
    memo.resize(w, ' ');
    return memo;
}

}  // namespace rxpanel
