// Sampling the port's modem status between commands.
#pragma once

// Reads the modem status, which clears the kit's change bits; nothing acts
// on the value.
void CheckStatus();
