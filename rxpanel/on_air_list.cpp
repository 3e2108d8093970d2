// F4's list of what is on the air now.  The box covers most of the panel,
// so records that come while it is open are kept and the last one drawn as
// it closes, as under the help page.
//
// Coordinates: screen positions for the box; window positions (the frame
// included) inside it.
#include "on_air_list.h"
#include "list_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "frame_message.h"
#include "key_pass_through.h"
#include "on_air.h"
#include "panel.h"
#include "record_follow.h"
#include "status_poll.h"
#include "link/commands.h"
#include "pc/keyboard.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

using list_box::kFirstItemRow;
using list_box::kItemRows;
using list_box::kStateRow;
using list_box::kTextCol;
// An offset in the state line, not a window column; the line itself is printed from kTextCol.
constexpr int kTypedCol = 52;      // "kHz: " and the digits typed
constexpr std::size_t kTypedDigits = 5;  // the receiver ends at 30000 kHz

constexpr const char* kTitle = " ON THE AIR NOW ";
constexpr const char* kHead = "      kHz  UTC        Station                           Lng      Target";
constexpr const char* kKeys = " \x18\x19 PgUp PgDn move - digits go to kHz - ENTER tunes - ESC closes ";
constexpr const char* kNoSchedule = " NO SCHEDULE: GIVE --schedule FILE OR SET KORVANE_SCHEDULE ";

std::string hhmm(int minutes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d%02d", minutes / 60 % 100, minutes % 60);
    return buf;
}

// The view only reads the listing that on_air_now owns. The key handlers get its selected field by
// a separate reference, so a change there shows at the next draw_list.
struct ListView {
    const OnAirListing& list;
    UtcTime now;
    std::size_t top = 0;
    std::string typed;
};

void draw_list(WINDOW* w, ListView& v) {
    // With 14 rows to a page and top at 0, selecting row 20 moves top to 7, which puts row 20 on
    // the last line.
    v.top = static_cast<std::size_t>(
        list_box::top_showing(static_cast<int>(v.top), static_cast<int>(v.list.selected)));
    char state[48];
    std::snprintf(state, sizeof state, "%02d:%02d UTC, %zu on the air", v.now.hour, v.now.minute, v.list.rows.size());
    std::string line(kListTextWidth, ' ');
    line.replace(0, std::string_view(state).size(), state);
    if (!v.typed.empty()) line.replace(kTypedCol, 5 + v.typed.size(), "kHz: " + v.typed);
    w_prints(w, kTextCol, kStateRow, yellow, blue, line.c_str());
    for (int i = 0; i < kItemRows; ++i) {
        const std::size_t at = v.top + static_cast<std::size_t>(i);
        std::string text(kListTextWidth, ' ');
        if (at < v.list.rows.size()) text = list_row_text(*v.list.rows[at]);
        else if (at == 0) text.replace(0, 28, "Nothing on the air just now.");
        // In an empty listing selected is 0 as well, so the second test keeps the notice from
        // being highlighted.
        const bool chosen = at == v.list.selected && at < v.list.rows.size();
        w_prints(w, kTextCol, kFirstItemRow + i, chosen ? black : white, chosen ? white : blue, text.c_str());
    }
}

// A digit typed adds to the frequency asked for (a sixth starts anew), and
// the row it names is selected; Backspace takes the last one back.
bool take_digit(ListView& v, std::uint16_t key, std::size_t& selected) {
    const char c = static_cast<char>(key & 0xFF);
    if (key == kbd::kBackspace) {
        if (v.typed.empty()) return false;
        v.typed.pop_back();
    } else if (c >= '0' && c <= '9' && !kbd::is_extended(key)) {
        if (v.typed.size() == kTypedDigits) v.typed.clear();
        v.typed += c;
    } else {
        return false;
    }
    // When Backspace has emptied the entry the selection stays put; row_for_typed_khz must not get
    // an empty string, which every row would match.
    if (!v.typed.empty()) selected = row_for_typed_khz(v.list.rows, v.typed);
    return true;
}

bool take_move(ListView& v, std::uint16_t key, std::size_t& selected) {
    const auto to = list_box::moved(key, static_cast<int>(selected), static_cast<int>(v.list.rows.size()));
    if (!to) return false;
    // Moving by hand ends the typed entry, so the next digit starts a new frequency.
    v.typed.clear();
    selected = static_cast<std::size_t>(*to);
    return true;
}

// The frequency entry's bytes for the row's frequency, and the poll.
void tune_to(Panel& panel, const std::string& dd_ddddd) {
    key_pass_through();
    send_and_poll(panel, r8::cmd::frequency(dd_ddddd));
}

}  // namespace

// The result points into s.rows, so the schedule must stay alive and unchanged while the listing
// is in use. Rows keep the schedule's order, and nearest_row needs that order to be ascending by
// frequency.
std::vector<const ScheduleRow*> rows_on_air(const Schedule& s, const UtcTime& t) {
    std::vector<const ScheduleRow*> rows;
    for (const ScheduleRow& r : s.rows)
        if (on_air_at(r, t)) rows.push_back(&r);
    return rows;
}

// With rows at 9580, 9580 and 9600 kHz and 9590 asked for, the search stops at 9600, steps back to
// the first 9580 and, both being 10 kHz away, returns the lower, index 0. An empty list also gives
// 0, so callers must check for rows before indexing.
std::size_t nearest_row(const std::vector<const ScheduleRow*>& rows, std::int32_t hz) {
    const auto at = std::lower_bound(rows.begin(), rows.end(), hz,
                                     [](const ScheduleRow* r, std::int32_t f) { return r->hz < f; });
    if (at == rows.end()) return rows.empty() ? 0 : rows.size() - 1;
    if (at == rows.begin()) return 0;
    const auto below = std::prev(at);
    // The lowest row of the frequency below, where its rows begin.
    auto first_below = below;
    while (first_below != rows.begin() && (*std::prev(first_below))->hz == (*below)->hz) --first_below;
    const std::int64_t up = std::int64_t{(*at)->hz} - hz, down = std::int64_t{hz} - (*below)->hz;
    return static_cast<std::size_t>((down <= up ? first_below : at) - rows.begin());
}

std::size_t row_for_typed_khz(const std::vector<const ScheduleRow*>& rows, std::string_view digits) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (khz_text(rows[i]->hz).starts_with(digits)) return i;
    // No row starts with the digits, so they are taken as whole kHz. take_digit's limit of five
    // keeps the product at 99999000 or less, which fits 32 bits.
    return nearest_row(rows, static_cast<std::int32_t>(std::stol(std::string(digits))) * 1000);
}

std::string khz_text(std::int32_t hz) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%d.%03d", hz / 1000, std::abs(hz % 1000));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    // The zeros are stripped only as far as the point, so 9580000 gives "9580" with its own zero
    // kept, and 9582500 gives "9582.5".
    if (s.back() == '.') s.pop_back();
    return s;
}

std::optional<std::string> tune_digits(std::int32_t hz) {
    // Frequencies go out in steps of 10 Hz, in at most seven digits.
    if (hz < 0 || hz / 10 > 9999999) return std::nullopt;
    return r8::cmd::dd_ddddd(static_cast<std::uint32_t>(hz / 10));
}

std::string list_row_text(const ScheduleRow& row) {
    char buf[128];
    const std::string khz = khz_text(row.hz);
    // Widths are paired with equal precisions, so a long name is cut rather than pushing the
    // columns after it to the right.
    std::snprintf(buf, sizeof buf, "%9.9s  %s-%s  %-33.33s %-8.8s %-7.7s", khz.c_str(), hhmm(row.start).c_str(),
                  hhmm(row.stop).c_str(), std::string(row.station).c_str(), std::string(row.language).c_str(),
                  std::string(row.target).c_str());
    std::string text = buf;
    text.resize(kListTextWidth, ' ');
    return text;
}

OnAirListing list_on_air(const Schedule& s, const UtcTime& t, std::int32_t tuned_hz) {
    OnAirListing l;
    l.rows = rows_on_air(s, t);
    l.selected = tuned_hz > 0 ? nearest_row(l.rows, tuned_hz) : 0;
    return l;
}

void on_air_now(Panel& panel) {
    if (!panel.on_air.loaded) {
        show_frame_message(kNoSchedule);
        return;
    }
    // The time is read once, so the rows and the clock above them belong to the same minute for as
    // long as the box is open.
    const UtcTime now = schedule_time_now(panel);
    OnAirListing list = list_on_air(panel.on_air.schedule, now, panel.last.seq != 0 ? record_hz(panel.last.status) : 0);

    // Kept outside the box's scope so that the receiver is tuned only after the box is released
    // and the panel redrawn. It stays empty on Esc, for an empty list, or when tune_digits refuses
    // the frequency.
    std::optional<std::string> chosen;
    {
        list_box::Box box(kTitle, kHead, kKeys);
        if (!box.made()) return;
        WINDOW* w = box.window();
        ListView view{list, now, 0, {}};
        draw_list(w, view);
        if (!box.show()) return;
        const FollowRecords follow(panel, FollowRecords::Covers::kWholePanel);
        for (;;) {
            const std::uint16_t key = kbd::read_key();
            if (key == kbd::kEsc) break;
            if (key == kbd::kEnter) {
                if (!list.rows.empty()) chosen = tune_digits(list.rows[list.selected]->hz);
                break;
            }
            // A key that neither takes is ignored without a redraw.
            if (take_move(view, key, list.selected) || take_digit(view, key, list.selected)) draw_list(w, view);
        }
        box.hide();
    }
    // From the last record, with nothing sent.
    list_box::redraw_panel(panel, panel.last);
    if (chosen) tune_to(panel, *chosen);
}

}  // namespace rxpanel
