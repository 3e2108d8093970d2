// Reading a marked log file: the rows as they are read (at most 79
// characters each, a longer line going on in the next row) and the
// selection table of the rows marked with "+" at column 22.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "link/log_line.h"
#include "link/status_record.h"

namespace chanload {

inline constexpr int kMaxRows = 500;
inline constexpr int kRowSize = 81;
inline constexpr int kRowChars = 79;      // one read stores at most this many
inline constexpr int kMaxChosen = 100;
inline constexpr int kDbRowSize = 31;

inline constexpr int kMarkColumn = r8::kLogMarkColumn;
inline constexpr char kMark = r8::kLogMark;
inline constexpr int kFirstTaken = r8::kLogFrequencyColumn;  // columns 24-53 go into the selection table
inline constexpr int kTakenChars = r8::kLogMemoColumn - kFirstTaken;

using Row = std::array<char, kRowSize>;
using DbRow = std::array<char, kDbRowSize>;

// Positions of the settings in a selection-table row (log column - 24).
namespace db_pos {
inline constexpr int kFreq = r8::kLogFrequencyColumn - kFirstTaken, kFreqChars = r8::kLogFrequencyChars;
inline constexpr int kVfo = r8::kLogVfoColumn - kFirstTaken, kAntenna = r8::kLogAntennaColumn - kFirstTaken;
inline constexpr int kGain = r8::kLogGainColumn - kFirstTaken, kAgc = r8::kLogAgcColumn - kFirstTaken;
inline constexpr int kBandwidth = r8::kLogBandwidthColumn - kFirstTaken, kMode = r8::kLogModeColumn - kFirstTaken;
inline constexpr int kBlanker = r8::kLogBlankerColumn - kFirstTaken, kNotch = r8::kLogNotchColumn - kFirstTaken;
inline constexpr int kSynchro = r8::kLogSynchroColumn - kFirstTaken;
}  // namespace db_pos
static_assert(db_pos::kVfo == 10 && db_pos::kBandwidth == 18 && db_pos::kSynchro == 28 && kTakenChars == 30);

// The tables of one run, zero-filled at start.
struct LogTables {
    std::array<Row, kMaxRows> data{};
    std::array<DbRow, kMaxChosen> db{};
    std::array<int, kMaxChosen> db_line{};   // the file line (from 1) of each marked row
    int rows = 0;     // rows stored in `data`
    int chosen = 0;   // marked rows stored in `db`
    // Each row of `db` goes into the channel `db_channel` names (a
    // spreadsheet's rows), not into consecutive ones from the start channel.
    bool own_channels = false;
    std::array<int, kMaxChosen> db_channel{};
    // A Ctrl-Z ended the file in this line (0: none), and this many lines
    // stood after it unread (padding made of Ctrl-Z alone is not a line).
    int ctrl_z_line = 0;
    int lines_after_ctrl_z = 0;
};

enum class ReadOutcome {
    kOk,
    kTooManyRows,     // a 501st row was read
    kTooManyMarks,    // a 101st marked row was read
    kReadError,       // the file could not be read to its end
};

// Reads the whole file into `t`, row by row, as a text-mode read does: a CR
// just before an LF is dropped (CR LF and LF files load the same) and a
// Ctrl-Z ends the file.  Stops at once at the 501st row or the 101st mark.
[[nodiscard]] ReadOutcome read_log(std::FILE* f, LogTables& t);

// What makes a marked row unfit to load.
enum class RowFault {
    kNone,
    kTooShort,      // the row ends before column 53
    kBadFrequency,  // columns 24-31 are not "dd.ddddd" or " d.ddddd"
    kUntunableFrequency,  // in the form, but outside what the receiver tunes
    kBadSetting,    // a setting's letter has no command (setting_fields.h)
};

struct RowCheck {
    RowFault fault = RowFault::kNone;
    int index = -1;   // in `db`
    int line = 0;     // in the file, from 1
    int setting = -1; // for kBadSetting: the field, an index of kSettingFields
};

// The first marked row that cannot be loaded as it stands, checked in file
// order (in a row: its length, its frequency, then each setting); fault
// kNone when every row is fit.
RowCheck check_marked_rows(const LogTables& t);

// The frequency form of the log: two digits, or a blank and a digit, a
// point, five digits.
bool is_log_frequency(const char* eight);

// What the receiver tunes.  It refuses another frequency, and a store
// after it would keep the previous row's frequency with this row's settings.
inline constexpr std::uint32_t kLowestFrequency10Hz = r8::kLowestFreq10Hz;
inline constexpr std::uint32_t kHighestFrequency10Hz = r8::kHighestFreq10Hz;

// A frequency in the log's form, in units of 10 Hz.
std::uint32_t log_frequency_10hz(const char* eight);

}  // namespace chanload
