// Reading r8sim's signals file.
#include "sim/signals_file.h"

#include "sim/r8sim.h"

namespace r8sim {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Plain decimal ("6", "5.905", ".5") with at most `places` decimals, as a
// whole number of 10^-places units no larger than max.
bool parse_decimal(std::string_view t, int places, std::uint64_t max, std::uint32_t& out) {
    std::uint64_t whole = 0;
    int decimals = -1;  // -1: no point yet
    bool digits = false;
    for (char c : t) {
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < '0' || c > '9' || decimals == places) return false;
        whole = whole * 10 + static_cast<unsigned>(c - '0');
        if (whole > max * 100000) return false;  // far past any bound: stop before it overflows
        digits = true;
        if (decimals >= 0) ++decimals;
    }
    if (!digits) return false;
    for (int d = decimals < 0 ? 0 : decimals; d < places; ++d) whole *= 10;
    if (whole > max) return false;
    out = static_cast<std::uint32_t>(whole);
    return true;
}

std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// One line's station, or the problem with it ("" when the line is a note).
std::string read_line(std::string_view line, std::vector<StationSignal>& out) {
    const std::vector<std::string_view> f = fields_of(line);
    if (f.empty() || f[0].starts_with('#')) return {};
    if (f.size() > 2) return "a frequency in MHz and a width in kHz, nothing more";
    StationSignal s{.freq_10hz = 0, .width_10hz = kDefaultSignalWidth10Hz};
    if (!parse_decimal(f[0], 5, Receiver::kMaxFreq10Hz, s.freq_10hz) || s.freq_10hz < Receiver::kMinFreq10Hz)
        return "the frequency is in MHz from 0.1 to 29.99999";
    if (f.size() == 2 && !parse_decimal(f[1], 2, kMaxSignalWidth10Hz, s.width_10hz))
        return "the width is in kHz from 0 to 30000, in steps of 0.01";
    out.push_back(s);
    return {};
}

}  // namespace

SignalsFile parse_signals_file(std::string_view text) {
    SignalsFile file;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);  // CR LF line ends
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++number;
        if (std::string problem = read_line(line, file.signals); !problem.empty()) {
            file.bad_line = number;
            file.problem = std::move(problem);
            return file;
        }
    }
    return file;
}

}  // namespace r8sim
