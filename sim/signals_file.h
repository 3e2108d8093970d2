// The signals file of r8sim: the stations a simulated band carries.  One
// station a line, its frequency in MHz and optionally its width in kHz
// (5 when not given); blank lines and lines starting with "#" are notes.
//
//   # 49 m
//   5.905
//   6.070 10
//
// Reading the text is pure (no I/O), so every form is tested as a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r8sim {

struct StationSignal {
    std::uint32_t freq_10hz = 0;
    std::uint32_t width_10hz = 0;
    bool operator==(const StationSignal&) const = default;
};

struct SignalsFile {
    std::vector<StationSignal> signals;  // in the order of the file
    int bad_line = 0;                    // 0, or the number (from 1) of the line refused
    std::string problem;                 // what is wrong with that line
};

inline constexpr std::uint32_t kDefaultSignalWidth10Hz = 500;  // 5 kHz
inline constexpr std::uint32_t kMaxSignalWidth10Hz = 3000000;  // 30 MHz: wider is the whole range
// A line a station of a few bytes: a band's worth is kilobytes, and a file
// of more than a megabyte is no signals file.
inline constexpr std::size_t kMaxSignalsFileBytes = 1024 * 1024;

// Reads the whole file's text; stops at the first bad line.
[[nodiscard]] SignalsFile parse_signals_file(std::string_view text);

}  // namespace r8sim
