// The status poll and the panel's indicators drawn from each record.
#pragma once

#include "link/commands.h"
#include "link/record_stream.h"
#include "link/status_record.h"
#include "panel.h"

namespace rxpanel {

// Draws every record that arrives on the panel until a key waits; leaves
// the key.
void poll_rad(Panel& panel);
// Sends a command, then the status request, and follows the receiver
// until a key.
void send_and_poll(Panel& panel, const r8::Command& c);
// Draws a record (decoded once, when it was taken) on the panel, and keeps
// it as the panel's last record.
void getinfo(Panel& panel, const r8::TakenRecord& record);
// Blanks the frequency value and every indicator but the power slots.
void reset_scrn();

}  // namespace rxpanel
