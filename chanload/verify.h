// Comparing what a channel holds (its status record, decoded by the one
// status decoder) with what its log row asked for.
#pragma once

#include <string>
#include <vector>

#include "chanload/log_file.h"
#include "link/status_record.h"

namespace chanload {

struct FieldDiff {
    std::string field;    // "FREQUENCY", "MODE", ...
    std::string found;    // what the channel holds
    std::string wanted;   // what the row asked for
};

// Every field that differs, in the order of the record: frequency, mode,
// bandwidth, AGC, preamplifier/attenuator, blanker, VFO, antenna, notch,
// synchro.  A field the row gives no indication for (a letter the log never
// writes, "-") is not compared, nor one the record cannot show (FM drops
// AGC, blanker, bandwidth, notch and synchro).
std::vector<FieldDiff> compare_channel(const DbRow& row, const r8::StatusRecord& r);

// "MODE: CW INSTEAD OF USB".
std::string describe(const FieldDiff& d);

}  // namespace chanload
