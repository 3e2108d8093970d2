// Hits into SCAN.LOG.  The line is the station log's own (the loader reads
// both alike); only the mark and the memo differ.  Columns count from 0.
#include "scan_log.h"

#include "pc/console.h"

namespace {
constexpr std::size_t kMemoWidth = 26;
constexpr std::size_t kMarkColumn = 22;
}  // namespace

std::string scan_log_line(const char* record, const LogStamp& when, std::string_view station) {
    std::string memo(station.empty() ? kScanHitMemo : station.substr(0, kMemoWidth));
    memo.resize(kMemoWidth, ' ');
    std::string line = qsl_line(record, when, memo.c_str());
    line[kMarkColumn] = '+';
    return line;
}

LogResult log_scan_hit(const char* record, std::string_view station) {
    dosdate_t d{};
    dostime_t t{};
    get_date(&d);
    get_time(&t);
    const LogStamp when{d.year, d.month, d.day, t.hour, t.minute, t.second};
    return append_qsl_line(kScanLog, scan_log_line(record, when, station));
}
