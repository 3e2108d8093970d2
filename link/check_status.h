// Sampling the port's modem status between commands.
#pragma once

#include <cstdint>

namespace r8 {
// The last modem-status byte seen; 1 before the first sample.
extern std::uint8_t last_status;
}  // namespace r8

// Reads the modem status (clearing the kit's change bits) into last_status.
void CheckStatus();
