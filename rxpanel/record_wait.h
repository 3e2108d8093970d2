// The panel's one wait: it sleeps in the event pump until something
// happens, and meanwhile every record that arrives is taken and drawn (or
// handed to the caller), the port's modem status is sampled and the NET
// mark kept up to date.  The status poll, the scan, the station log and the
// menus wait through it.
#pragma once

#include <cstdint>
#include <functional>

#include "link/record_stream.h"
#include "panel.h"

namespace rxpanel {

enum class Waited {
    kKey,     // a key waits (it is left for the caller)
    kRecord,  // `wanted` took a record (it is in *got)
    kTime,    // until_ms came, or `over` said so
};

struct WaitFor {
    std::int64_t until_ms = -1;  // pump time at which the wait ends; -1: none
    // Each record as it is taken, after it is drawn; true ends the wait.
    std::function<bool(const r8::TakenRecord&)> wanted = {};
    // Records are drawn on the panel; the station log takes them without.
    bool draw = true;
    // Asked after every wake-up; true ends the wait (kTime).
    std::function<bool()> over = {};
    // Done after every wake-up before the wait sleeps again (the menus'
    // key pass-through).
    std::function<void()> between = {};
    // A key that already waits ends the wait before any record is taken
    // (the status poll leaves them to whoever reads after the key), and
    // `between` comes after the first look too; else the records that wait
    // are taken first (a scan's answer beats a key).
    bool key_first = false;
};

// Waits as `w` says; `got`, when given, receives the record that ended it.
Waited wait_drawing(Panel& panel, const WaitFor& w = {}, r8::TakenRecord* got = nullptr);

// The window library's pause for `seconds` (its delay, which sleeps in the
// pump, unless a program or a test set another).
void pause_for(double seconds);

// Takes every record that waits now and draws it; the shared step of the
// wait above and of the dialogs' key waits (record_follow.h).
void draw_waiting_records(Panel& panel);

}  // namespace rxpanel
