// The channel loader's whole run: the file prompt, reading and selecting,
// checking the marked rows, the start channel, opening the port, sending
// every marked row into consecutive memory channels, reading them back to
// verify them, and the closing screen.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "chanload/channel_reader.h"
#include "chanload/port_output.h"

namespace chanload {

struct LoaderIo {
    // Answers to the two prompts, one line each, instead of the keyboard;
    // then the closing screen does not wait for a key.
    std::FILE* lines_in = nullptr;
    // Plain lines of every screen's texts (null: none).
    std::FILE* plain_out = nullptr;
    std::int64_t stall_limit_ms = kStallLimitMs;
    // Read every loaded channel back and compare it with its row.
    bool verify = true;
    int record_timeout_ms = kRecordTimeoutMs;
};

// Exit codes: 0 when every channel was sent (and, verifying, holds what its
// row asked for); 1 when nothing or not everything was loaded (a failure
// screen, a cancel, a port that took nothing) or a channel differs or did
// not answer.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNotLoaded = 1;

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
