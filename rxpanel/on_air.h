// The broadcaster on the air on the tuned frequency now, from the listener's
// schedule file (rxpanel --schedule), and its row on the panel.
//
// Coordinates: the row is window row 16 of the panel window (screen row 19,
// between the AGC and the VFO groups), the label at window column 3 like
// "MEMO: ", the text after it up to column 76.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "link/status_record.h"
#include "panel.h"
#include "schedule_lookup.h"
#include "schedule_table.h"

namespace rxpanel {

inline constexpr int kOnAirRow = 16;      // window row of the panel window
inline constexpr int kOnAirCol = 3;       // window column of the label
inline constexpr int kOnAirTextWidth = 66;  // window columns 11-76 after "ON AIR: "

// The name of the best-matching station on the air for the last record drawn
// (what the ON AIR row shows), in the panel's code page; "" when none matches
// or no schedule is loaded.
std::string shown_station(const Panel& panel);

// The same name in plain ASCII, for the control port's "\get_info" (a
// letter of the code page keeps its plain letter).
std::string on_air_info(const Panel& panel);

// Opens the schedule file and reads as much as tells whether it holds a
// schedule row; false, with the reason in *why, when it cannot be read or
// holds none.  The file stays open to be built into the schedule by
// build_loaded_schedule.  Replaces a schedule loaded before.
[[nodiscard]] bool load_schedule(Panel& panel, const std::string& path, std::string* why);
// Reads the file load_schedule opened whole and builds its schedule; true
// when none waits.  False, with the reason, when it can no longer be read
// or no longer holds a row (it changed since), and there is no schedule.
[[nodiscard]] bool build_loaded_schedule(Panel& panel, std::string* why);
// Takes a parsed schedule (the tests' way in); an empty one is no schedule.
// With one, the control port's "\get_info" answers on_air_info().
void use_schedule(Panel& panel, Schedule s);
// No schedule: the row is left alone, no station is on the air, and
// "\get_info" answers an empty line.
void drop_schedule(Panel& panel);
// Rows of the file that could not be read.
int schedule_bad_rows(const Panel& panel);

// At start, after the first screen (a season's file would hold it back):
// builds the loaded schedule, shows the count of unread rows on the prompt
// row of the bottom frame line (nothing when every row was read) and the
// on-air row of a record drawn already.  A file that can no longer be read
// is said at exit.
void show_schedule_at_start(Panel& panel);

// The clock the lookup reads, UTC; an empty function is the system clock.
void set_utc_clock(Panel& panel, std::function<UtcTime()> clock);
// The time that clock says now.
UtcTime schedule_time_now(const Panel& panel);

// Half the window a record's bandwidth listens to, at least 2.5 kHz.  With
// no bandwidth shown (FM, or none decoded) the widest filter's, 3 kHz: wide
// enough for what is heard, short of the next 5 kHz broadcast channel.
std::int32_t listening_half_width_hz(r8::Bandwidth b);
// The tuned frequency of a record; 0 when its frequency field has no digits.
std::int32_t record_hz(const r8::StatusRecord& r);

// What the row says for a match ("" for none): the station, its language,
// its target, its span and the other transmissions in the window, e.g.
// "R Australia (E) to Pac 0800-1100 +2 more", cut to fit kOnAirTextWidth.
std::string on_air_text(const OnAirMatch& m);

// The station on the air for a record now, whatever the panel shows.
std::string station_for_record(const Panel& panel, const r8::StatusRecord& record);

// Draws the row from a decoded record in the panel window, and remembers
// the station.
void draw_on_air(Panel& panel, const r8::StatusRecord& r);

// The memo a log line gets: the typed one when anything was typed, else the
// station on the air for the record, cut to the memo's width.  Always
// `width` characters, blank-filled.
std::string on_air_memo(const Panel& panel, std::string_view typed, const r8::StatusRecord& record, int width);

}  // namespace rxpanel
