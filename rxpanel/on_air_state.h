// What the on-air row keeps: the schedule (or the file it is still to be
// built from), the clock its lookup reads, and what was last drawn.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "link/regular_file.h"
#include "pump/pump.h"

#include "schedule_lookup.h"
#include "schedule_table.h"

namespace rxpanel {

// A pump timer that goes with its owner: a panel that is gone gets no call.
class OwnedTimer {
  public:
    OwnedTimer() = default;
    ~OwnedTimer() { cancel(); }
    OwnedTimer(OwnedTimer&& o) noexcept : id_(std::exchange(o.id_, 0)) {}
    OwnedTimer& operator=(OwnedTimer&& o) noexcept {
        if (this != &o) {
            cancel();
            id_ = std::exchange(o.id_, 0);
        }
        return *this;
    }
    void start(std::int64_t delay_ms, pump::Callback cb) {
        cancel();
        id_ = pump::after_ms(delay_ms, std::move(cb));
    }
    // Called first thing by its callback: the timer is spent.
    void fired() { id_ = 0; }
    void cancel() {
        if (id_ != 0) pump::cancel(std::exchange(id_, 0));
    }
    bool running() const { return id_ != 0; }

  private:
    pump::WatchId id_ = 0;  // the pump's ids start at 1
};

struct OnAirState {
    Schedule schedule;
    bool loaded = false;
    // The file load_schedule found a row in, open until it is read whole
    // after the first screen, and its name for what is said of it.
    std::optional<r8::RegularFile> file;
    std::string path;
    int bad_rows = 0;
    std::function<UtcTime()> clock;  // empty: the system clock
    std::string shown;               // the row's text as drawn; "" blank or never drawn
    bool drawn = false;              // the row has been drawn at least once
    std::string station;             // the best match of the last record drawn
    // The file named at start, looked at each minute: read again when its
    // size or time of change is not what was read.
    std::string source_path;
    std::int64_t source_size = -1;
    std::int64_t source_mtime_ns = 0;
    OwnedTimer minute_timer;  // the row drawn again as each minute begins
};

}  // namespace rxpanel
