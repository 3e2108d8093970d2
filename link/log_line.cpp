// The station-log line, built column by column.
#include "link/log_line.h"

#include <cstdio>

namespace r8 {

// Starts from 80 blanks and overwrites fixed columns, so whatever is not written stays as
// separator or padding. The stamp, the record's characters and the memo go in unchecked; one last
// pass blanks control characters from any of them.
std::string log_line(const StatusRecord& r, const LogStamp& when, std::string_view memo, char mark) {
    std::string line(kLogLineLength, ' ');
    char stamp[32];
    // The remainders hold non-negative fields to their widths, so the text is exactly the 19
    // characters copied below: year 12024 prints as 2024.
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d", when.month % 100, when.day % 100,
                  when.year % 10000, when.hour % 100, when.minute % 100, when.second % 100);
    line.replace(0, 19, stamp, 19);
    line[kLogChannelColumn] = r.channel[0];
    line[kLogChannelColumn + 1] = r.channel[1];
    line[kLogMarkColumn] = mark;
    for (std::size_t i = 0; i < r.frequency.size() && r.frequency[i] != '\0'; ++i)
        line[kLogFrequencyField + i] = r.frequency[i];
    line[kLogVfoColumn] = log_letter(r.vfo);
    line[kLogAntennaColumn] = log_letter(r.antenna);
    line[kLogGainColumn] = log_letter(r.gain);
    line[kLogAgcColumn] = log_letter(r.agc);
    const auto bw = log_bandwidth(r.bandwidth);
    line[kLogBandwidthColumn] = bw[0];
    line[kLogBandwidthColumn + 1] = '.';
    line[kLogBandwidthColumn + 2] = bw[1];
    line[kLogModeColumn] = log_letter(r.mode);
    line[kLogBlankerColumn] = log_letter(r.blanker);
    line[kLogNotchColumn] = log_letter(r.notch);
    line[kLogSynchroColumn] = log_letter(r.synchro);
    for (std::size_t i = 0; i < memo.size() && i < static_cast<std::size_t>(kLogMemoLength) && memo[i] != '\0'; ++i)
        line[kLogMemoColumn + i] = memo[i];
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and be blanked
    // too.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

}  // namespace r8
