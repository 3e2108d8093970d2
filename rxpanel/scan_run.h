// Scanning (F2 band scan, F3 memory scan): the receiver is stepped through
// a band or a range of memory channels, the panel following each step, and
// the scan stops where the receiver hears a signal.
#pragma once

#include "panel.h"
#include "scan_plan.h"

namespace rxpanel {

// F2: asks the band, the step, the dwell and the hold, then scans.
void band_scan(Panel& panel);
// F3: asks the channels, the dwell and the hold, then scans.
void memory_scan(Panel& panel);

enum class ScanEnd {
    kDone,     // every step taken
    kStopped,  // Esc, while sweeping or at a hit
    kKey,      // another key, left waiting for the key loop
    kSilent,   // the receiver stopped answering
    kRetuned,  // a client of the control port tuned the receiver elsewhere
};
// Scans as the plan says; the receiver stays where the scan ended.
ScanEnd run_scan(Panel& panel, const ScanPlan& plan);

}  // namespace rxpanel
