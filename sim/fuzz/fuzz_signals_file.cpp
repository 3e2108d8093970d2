// Fuzzes the reader of r8sim's signals file: any bytes give either stations
// the receiver tunes, each in range and no wider than allowed, or a refusal
// naming a line of the text and what is wrong with it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "sim/r8sim.h"
#include "sim/signals_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const r8sim::SignalsFile f = r8sim::parse_signals_file(text);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (f.bad_line < 0 || f.bad_line > lines || (f.bad_line > 0) == f.problem.empty()) {
        std::fprintf(stderr, "fuzz_signals_file: refusal of line %d of %d: \"%s\"\n", f.bad_line, lines,
                     f.problem.c_str());
        std::abort();
    }
    for (const r8sim::StationSignal& s : f.signals) {
        if (s.freq_10hz < r8sim::Receiver::kMinFreq10Hz || s.freq_10hz > r8sim::Receiver::kMaxFreq10Hz ||
            s.width_10hz > r8sim::kMaxSignalWidth10Hz) {
            std::fprintf(stderr, "fuzz_signals_file: station %u width %u\n", s.freq_10hz, s.width_10hz);
            std::abort();
        }
    }
    // The refusal is of the first bad line: the lines before it alone are
    // a good file with the same stations.
    if (f.bad_line > 0) {
        std::size_t start = 0;
        for (int n = 1; n < f.bad_line; ++n) start = text.find('\n', start) + 1;
        const r8sim::SignalsFile before = r8sim::parse_signals_file(text.substr(0, start));
        if (before.bad_line != 0 || before.signals != f.signals) {
            std::fprintf(stderr, "fuzz_signals_file: line %d is not the first bad one\n", f.bad_line);
            std::abort();
        }
    }
    return 0;
}
