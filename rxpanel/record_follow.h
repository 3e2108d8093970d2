// Following the receiver while a dialog is open: every record that arrives
// while the dialog waits for a key is drawn on the parts of the panel the
// dialog leaves in view, and when the dialog closes the parts it covered
// are drawn from the last record at once, without waiting for a key or
// another record.
#pragma once

#include <cstdint>

#include "pc/keyboard.h"
#include "panel.h"

namespace rxpanel {

class FollowRecords {
  public:
    // What the dialog covers of the panel: a box or a menu leaves every cell
    // a record draws in view (they stand apart on the screen); the help page
    // covers the whole panel, so records are only kept until it closes.
    enum class Covers { kBox, kWholePanel };

    // From here on, the dialog's key waits take and draw records (the pump
    // reads them as they come, so no key pass-through takes a record's
    // bytes meanwhile).
    FollowRecords(Panel& panel, Covers covers);
    // Call after the dialog's windows are hidden: the last record drawn
    // again when one came while it was open.
    ~FollowRecords();
    FollowRecords(const FollowRecords&) = delete;
    FollowRecords& operator=(const FollowRecords&) = delete;

  private:
    void take_records();

    Panel& panel_;
    bool draw_;
    std::uint64_t seq_at_open_;
    bool pump_was_reading_;
    kbd::WaitHook outer_hook_;
};

}  // namespace rxpanel
