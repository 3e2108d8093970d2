// The commands that program one memory channel from a row of the selection
// table, and the channel counter that names the channel.
#pragma once

#include <array>

#include "chanload/log_file.h"
#include "link/commands.h"

namespace chanload {

// Steps a to k: frequency, VFO, antenna, gain, AGC, bandwidth, mode,
// blanker, notch, synchro, store.
inline constexpr int kChannelSteps = 11;
using ChannelCommands = std::array<r8::Command, kChannelSteps>;

// The memory channel being written, as two decimal digits.
struct ChannelCounter {
    int tens = 0;
    int units = 0;

    // Adds one, never passing 99.
    void advance();
};

// The commands for one row of `db` (checked: check_marked_rows), stored into
// the channel of `counter`.  A setting the row gives no indication for ("-")
// has an empty command: nothing is sent for it.
ChannelCommands channel_commands(const DbRow& row, const ChannelCounter& counter);

}  // namespace chanload
