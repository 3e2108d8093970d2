// Following the receiver while a dialog is open.
#include "record_follow.h"

#include <utility>

#include "link/record_stream.h"
#include "network_port.h"
#include "record_wait.h"
#include "status_poll.h"

namespace rxpanel {

FollowRecords::FollowRecords(Panel& panel, Covers covers)
    : panel_(panel),
      draw_(covers == Covers::kBox),
      seq_at_open_(panel.last.seq),
      pump_was_reading_(r8::records_read_in_pump()) {
    r8::read_records_in_pump(true);
    outer_hook_ = kbd::set_wait_hook([this] { take_records(); });
    if (!draw_) ++panel_.marks_covered;
}

FollowRecords::~FollowRecords() {
    kbd::set_wait_hook(std::move(outer_hook_));
    r8::read_records_in_pump(pump_was_reading_);
    if (!draw_) {
        --panel_.marks_covered;
        draw_network_mark(panel_, true);  // a client or a program may have come or gone
    }
    // The dialog's windows gave back the cells they covered as they were
    // when it opened.
    if (panel_.last.seq != seq_at_open_) {
        const r8::TakenRecord last = panel_.last;
        getinfo(panel_, last);
    }
}

void FollowRecords::take_records() {
    if (draw_) {
        draw_waiting_records(panel_);
        draw_network_mark(panel_);
        return;
    }
    r8::TakenRecord rec;
    for (r8::LineTaken got; (got = r8::take_status_record(rec)) != r8::LineTaken::kNothing;)
        if (got == r8::LineTaken::kRecord) panel_.last = rec;
}

}  // namespace rxpanel
