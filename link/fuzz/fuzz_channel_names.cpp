// Fuzz harness for reading CHANNEL.NAM: any text reads without fault, every
// name kept is one the file may hold, and writing what was read and reading
// it again gives the same names with no line skipped.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/fuzz_require.h"
#include "link/channel_names.h"

namespace {

void require(bool ok, const char* what, std::string_view input) { fuzz::require(ok, "channel names", what, input); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const r8::ChannelNames names = r8::parse_channel_names(in);
    int kept = 0;
    for (const std::string& n : names.name) {
        require(n.empty() || r8::is_channel_name(n), "a name the file may not hold", in);
        kept += !n.empty();
    }
    require(names.bad_lines >= 0 && static_cast<std::size_t>(names.bad_lines + kept) <= size, "more lines than bytes",
            in);
    const r8::ChannelNames again = r8::parse_channel_names(r8::channel_names_text(names));
    require(again.bad_lines == 0 && again.name == names.name, "the names written do not read back the same", in);
    return 0;
}
