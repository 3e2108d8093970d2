// The station-log line, written by the panel's log (QSL.LOG), its scan log
// and the loader's backup, and read back by the loader: 80 characters in
// fixed columns (from 0), CR LF after each line.
//
//   0-19  date and time, "MM-DD-YYYY HH:MM:SS "
//   20-21 the record's channel digits
//   22    a blank, or "+": the loader takes the line
//   23-32 the record's frequency field (its first character, then
//         " d.ddddd" or "dd.ddddd", then its signal character)
//   34-52 the settings' log letters, a blank between each (bandwidth as
//         "d.d" at 42-44)
//   54-79 the memo
#pragma once

#include <string>
#include <string_view>

#include "link/status_record.h"

namespace r8 {

inline constexpr int kLogLineLength = 80;
inline constexpr int kLogChannelColumn = 20;
inline constexpr int kLogMarkColumn = 22;
inline constexpr char kLogMark = '+';
inline constexpr int kLogFrequencyField = 23;   // the record's ten characters from its position 10
inline constexpr int kLogFrequencyColumn = 24;  // "dd.ddddd" / " d.ddddd"
inline constexpr int kLogFrequencyChars = 8;
inline constexpr int kLogVfoColumn = 34;
inline constexpr int kLogAntennaColumn = 36;
inline constexpr int kLogGainColumn = 38;
inline constexpr int kLogAgcColumn = 40;
inline constexpr int kLogBandwidthColumn = 42;  // then the point, then the decimal
inline constexpr int kLogModeColumn = 46;
inline constexpr int kLogBlankerColumn = 48;
inline constexpr int kLogNotchColumn = 50;
inline constexpr int kLogSynchroColumn = 52;
inline constexpr int kLogMemoColumn = 54;
inline constexpr int kLogMemoLength = kLogLineLength - kLogMemoColumn;  // 26

// The date and time a line begins with.
struct LogStamp {
    int year = 1994, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

// The line of a decoded record (without its line end).  The memo fills
// columns 54-79: it ends at its first NUL or after 26 characters, and is
// padded with blanks.  A control character anywhere (a line end above all)
// would break the fixed columns, so it is written as a blank.
std::string log_line(const StatusRecord& r, const LogStamp& when, std::string_view memo, char mark = ' ');

}  // namespace r8
