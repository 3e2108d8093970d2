// The status poll and the panel's indicators drawn from each record.
#pragma once

#include "link/status_record.h"

extern char in_dat[r8::kStatusBufferSize];  // the last full status record, NUL-ended

// Decodes every record that arrives until a key waits; leaves the key.
void poll_rad();
// Draws the panel from one record.
void getinfo(const char* record);
// Blanks the frequency value and every indicator but the power slots.
void reset_scrn();
