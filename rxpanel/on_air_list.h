// F4: every transmission of the schedule on the air at this minute, in a
// box over the panel, to pick one and tune to it.
//
// The listing itself (which rows, which one is nearest, the text of a row)
// is pure, for the tests and the benchmark; on_air_now is the dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "schedule_lookup.h"
#include "schedule_table.h"

namespace rxpanel {

struct Panel;

// The rows on the air at t, in the schedule's order (by frequency).
std::vector<const ScheduleRow*> rows_on_air(const Schedule& s, const UtcTime& t);

// The row nearest hz in frequency (the lower one on a tie); 0 for an empty
// list.
std::size_t nearest_row(const std::vector<const ScheduleRow*>& rows, std::int32_t hz);

// The row for the kHz digits typed in the list: the first whose frequency
// begins with them ("958" finds 9580 before 958), else the nearest to them
// as kHz.
std::size_t row_for_typed_khz(const std::vector<const ScheduleRow*>& rows, std::string_view digits);

// A frequency in kHz as a schedule writes it: "9580", "7850.25".
std::string khz_text(std::int32_t hz);

// The frequency command's digits, "dd.ddddd" MHz, to 10 Hz; nullopt for a
// frequency the command cannot carry.
std::optional<std::string> tune_digits(std::int32_t hz);

// One row of the list, kListTextWidth characters: kHz, span, station,
// language, target.
inline constexpr int kListTextWidth = 72;
std::string list_row_text(const ScheduleRow& row);

// The list as the dialog opens it: the rows on the air at t and the one
// nearest the tuned frequency (tuned_hz 0: none, the first) selected.
struct OnAirListing {
    std::vector<const ScheduleRow*> rows;
    std::size_t selected = 0;
};
OnAirListing list_on_air(const Schedule& s, const UtcTime& t, std::int32_t tuned_hz);

// F4.  Without a schedule, a frame-line message says how to give one.
// Enter tunes the receiver to the selected row as the frequency entry
// would ("F", the digits, then the status request) and closes; Esc closes
// and sends nothing.
void on_air_now(Panel& panel);

}  // namespace rxpanel
