// Fuzz harness for reading the channels' spreadsheet file: any text reads
// without fault; a file it accepts gives at most 100 channels, each once,
// each a row the marked-line check passes, and its names are names
// CHANNEL.NAM may hold.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "tests/fuzz_require.h"
#include "chanload/csv_file.h"

namespace {

void require(bool ok, const char* what, std::string_view input) { fuzz::require(ok, "channels csv", what, input); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const chanload::CsvRead csv = chanload::read_channels_csv(in);
    if (csv.fault.row != 0) {
        require(csv.channels.empty() && !csv.fault.what.empty(), "a fault with channels or without a reason", in);
        return 0;
    }
    require(!csv.channels.empty() && csv.channels.size() <= 100, "a channel count out of range", in);
    std::array<bool, 100> seen{};
    for (const chanload::CsvChannel& c : csv.channels) {
        require(c.channel >= 0 && c.channel < 100 && !seen[static_cast<std::size_t>(c.channel)],
                "a channel out of range or twice", in);
        seen[static_cast<std::size_t>(c.channel)] = true;
        require(c.name.empty() || r8::is_channel_name(c.name), "a name CHANNEL.NAM may not hold", in);
    }
    auto t = std::make_unique<chanload::LogTables>();
    chanload::put_in_tables(csv, *t);
    require(chanload::check_marked_rows(*t).fault == chanload::RowFault::kNone, "a row the marked-line check refuses",
            in);
    return 0;
}
