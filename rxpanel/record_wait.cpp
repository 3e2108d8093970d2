// The panel's one wait.
#include "record_wait.h"

#include "link/check_status.h"
#include "network_port.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "status_poll.h"
#include "winlib/winlib.h"

namespace rxpanel {

namespace {

// Makes the pump wake at a moment (-1: never), so that a wait sleeping in
// it ends on time.
class WakeAt {
  public:
    explicit WakeAt(std::int64_t at_ms) {
        if (at_ms >= 0) id_ = pump::after_ms(at_ms - pump::now_ms(), [] {});
    }
    ~WakeAt() {
        if (id_ >= 0) pump::cancel(id_);
    }
    WakeAt(const WakeAt&) = delete;
    WakeAt& operator=(const WakeAt&) = delete;

  private:
    pump::WatchId id_ = -1;
};

}  // namespace

void pause_for(double seconds) {
    if (winlib::pause == nullptr) winlib::pause = winlib::bios_delay;
    winlib::pause(seconds);
}

void draw_waiting_records(Panel& panel) {
    r8::TakenRecord rec;
    for (r8::LineTaken t; (t = r8::take_status_record(rec)) != r8::LineTaken::kNothing;)
        if (t == r8::LineTaken::kRecord) getinfo(panel, rec);
}

Waited wait_drawing(Panel& panel, const WaitFor& w, r8::TakenRecord* got) {
    const WakeAt wake(w.until_ms);
    for (bool first = true;; first = false) {
        if (!first || w.key_first) {
            if (kbd::peek_key_or_sleep() != 0) return Waited::kKey;  // sleeps in the pump until the next event
            if (w.between) w.between();
        }
        // Every complete line that waits is taken before the wait sleeps:
        // records that arrive together are drawn together, and a backlog of
        // noise does not hold the good records behind it for a wake-up each.
        r8::TakenRecord rec;
        for (r8::LineTaken t; (t = r8::take_status_record(rec)) != r8::LineTaken::kNothing;) {
            if (t != r8::LineTaken::kRecord) continue;
            if (w.draw) getinfo(panel, rec);
            if (w.wanted && w.wanted(rec)) {
                if (got) *got = rec;
                return Waited::kRecord;
            }
        }
        if ((w.until_ms >= 0 && pump::now_ms() >= w.until_ms) || (w.over && w.over())) return Waited::kTime;
        CheckStatus();
        draw_network_mark(panel);
    }
}

}  // namespace rxpanel
