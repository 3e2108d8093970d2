// Comparing what a channel holds (its status record, decoded by the one
// status decoder) with what its log row asked for.
#pragma once

#include <string>
#include <string_view>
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
// synchro.  A field the row gives no indication for ("-", or a letter no
// command is sent for) is not compared, nor one the record cannot show (FM
// drops AGC, blanker, bandwidth, notch and synchro): not_compared names
// those.
std::vector<FieldDiff> compare_channel(const DbRow& row, const r8::StatusRecord& r);

// The fields whose command went out but which the record cannot show, in
// the record's order; such a channel is not verified.
std::vector<std::string_view> not_compared(const DbRow& row, const r8::StatusRecord& r);

// "MODE: CW INSTEAD OF USB".
std::string describe(const FieldDiff& d);
// "NOT SHOWN IN FM, NOT VERIFIED: AGC, BLANKER".
std::string describe_not_compared(const std::vector<std::string_view>& fields);

}  // namespace chanload
