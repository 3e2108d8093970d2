// The channel loader's whole run: the file prompt, reading and selecting,
// the start channel, opening the port, sending every marked row into
// consecutive memory channels, and the closing screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "chanload/port_output.h"

namespace chanload {

struct LoaderIo {
    // Answers to the two prompts, one line each, instead of the keyboard;
    // then the closing screen does not wait for a key.
    std::FILE* lines_in = nullptr;
    // Plain lines of every screen's texts (null: none).
    std::FILE* plain_out = nullptr;
    std::int64_t stall_limit_ms = kStallLimitMs;
};

// Exit codes: 0 on every path the operator was shown, also the three
// failure screens; 1 when channels could not be sent and the closing
// screen said so.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotSent = 1;

int run_loader(const LoaderIo& io);

// The start channel as typed: an optional sign and decimal digits after
// leading blanks; anything else gives 0.  Values far out of range are held
// at a bound rather than wrapped.
int parse_start_channel(std::string_view typed);

// Characters accepted for the file name at the keyboard: from the input
// bar's first cell to the end of the screen row.
inline constexpr int kNameFirstColumn = 20;
inline constexpr int kNameChars = 80 - kNameFirstColumn;
// Longest line taken from a script for either answer.
inline constexpr int kScriptLineChars = 4095;

}  // namespace chanload
