// Hits into SCAN.LOG.  The line is the station log's own (the loader reads
// both alike); only the mark and the memo differ.
#include "scan_log.h"

#include "link/log_line.h"
#include "pc/console.h"

namespace rxpanel {

std::string scan_log_line(const r8::StatusRecord& record, const LogStamp& when, std::string_view station) {
    const std::string_view memo = station.empty() ? kScanHitMemo : station.substr(0, r8::kLogMemoLength);
    return r8::log_line(record, when, memo, r8::kLogMark);
}

LogResult log_scan_hit(const r8::StatusRecord& record, std::string_view station) {
    dosdate_t d{};
    dostime_t t{};
    get_date(&d);
    get_time(&t);
    const LogStamp when{d.year, d.month, d.day, t.hour, t.minute, t.second};
    return append_qsl_line(kScanLog, scan_log_line(record, when, station));
}

}  // namespace rxpanel
