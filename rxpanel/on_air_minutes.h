// The ON AIR row follows the clock: as each minute begins it is drawn
// again from the last record (a transmission begins or ends with no key
// and no record), and the schedule file is read again when it has changed,
// so a new season's file needs no restart.
#pragma once

#include <string>

namespace rxpanel {

struct Panel;

// Notes the schedule file's size and time of change as it is read.
void remember_schedule_file(Panel& panel, const std::string& path);

// Reads the remembered file again when its size or time of change differ
// from what was read; true when a new schedule was taken.  A file that can
// no longer be read, or holds no row, leaves the schedule as it was (it may
// be halfway through being written).
bool reread_changed_schedule(Panel& panel);

// Starts the minute timer unless it runs (each call from the pump's timer
// starts the next).
void follow_minutes(Panel& panel);

}  // namespace rxpanel
