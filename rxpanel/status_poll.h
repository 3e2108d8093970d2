// The status poll and the panel's indicators drawn from each record.
#pragma once

#include "link/record_reader.h"
#include "link/status_record.h"

namespace rxpanel {

// Draws every record that arrives until a key waits; leaves the key.
void poll_rad();
// Draws the panel from one record (decoded once, when it was taken), and
// keeps it as the last record drawn.
void getinfo(const r8::TakenRecord& record);
// The last record drawn (seq 0 and a blank text before the first).
const r8::TakenRecord& last_record();
void forget_last_record();
// Blanks the frequency value and every indicator but the power slots.
void reset_scrn();

}  // namespace rxpanel
