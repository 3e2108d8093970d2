// Everything a command can change on the simulated receiver, as one value
// to compare: for tests and fuzzers that check what commands did.
#pragma once

#include <array>

#include "sim/r8sim.h"

namespace r8sim::testing {

struct State {
    bool power;
    Setup setup;
    bool memory_mode;
    int channel;
    bool fine_step;
    std::array<Setup, Receiver::kChannels> channels;
    bool operator==(const State&) const = default;
};

inline State state_of(const Receiver& rx) {
    State s{rx.power(), rx.setup(), rx.memory_mode(), rx.current_channel(), rx.fine_step(), {}};
    for (int n = 0; n < Receiver::kChannels; ++n) s.channels[static_cast<std::size_t>(n)] = rx.channel(n);
    return s;
}

}  // namespace r8sim::testing
