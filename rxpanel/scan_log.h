// The scan log SCAN.LOG: one station-log line per hit the operator logs,
// marked for the channel loader.
#pragma once

#include <string>
#include <string_view>

#include "station_log.h"

namespace rxpanel {

inline constexpr const char* kScanLog = "SCAN.LOG";
inline constexpr std::string_view kScanHitMemo = "SCAN HIT";

// The line of a hit: the QSL.LOG line of the record with "+" in the
// loader's mark column, the memo the station on the air (cut to the memo's
// width), or "SCAN HIT" when there is none.
std::string scan_log_line(const r8::StatusRecord& record, const LogStamp& when, std::string_view station);
// Appends the hit's line, stamped with the system's date and time, as the
// station log appends its lines.
[[nodiscard]] LogResult log_scan_hit(const r8::StatusRecord& record, std::string_view station);

}  // namespace rxpanel
