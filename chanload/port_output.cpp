// The waiting byte sender and its count of what has left the port.
#include "chanload/port_output.h"

#include <algorithm>
#include <cmath>

#include "pump/pump.h"
#include "serial/cport.h"

namespace chanload {

namespace {
double now_us() { return static_cast<double>(pump::now_ms()) * 1000.0; }
}  // namespace

std::uint64_t PortOutput::on_the_line(double t_us) const {
    // The line is busy without a pause from now to line_free_us_.
    if (line_free_us_ <= t_us) return 0;
    return static_cast<std::uint64_t>(std::ceil((line_free_us_ - t_us) / byte_us_ - 1e-9));
}

void PortOutput::watch() {
    if (port_failed_) return;
    if (!ComIsOpen()) {
        // What was still queued is gone with the port; the count stands.
        port_failed_ = true;
        return;
    }
    unsigned len = ComLenTx();
    std::int64_t now = pump::now_ms();
    std::uint64_t left = queued_ - std::min<std::uint64_t>(std::max<std::uint64_t>(len, on_the_line(now_us())), queued_);
    if (len == 0 || left > sent_) last_progress_ms_ = now;
    sent_ = std::max(sent_, left);
    if (len > 0 && now - last_progress_ms_ >= stall_limit_ms_) stalled_ = true;
}

bool PortOutput::put(char c) { return put(std::string_view(&c, 1)); }

// A command at a time into the kit's queue: one hand-over to the device
// for all its bytes, not one per byte.
bool PortOutput::put(std::string_view bytes) {
    wanted_ += bytes.size();
    watch();
    std::size_t done = 0;
    while (done < bytes.size() && !stalled_ && !port_failed_) {
        const std::size_t n = ComWrite(bytes.data() + done, bytes.size() - done);
        queued_ += n;
        done += n;
        line_free_us_ = std::max(line_free_us_, now_us()) + static_cast<std::int64_t>(n) * byte_us_;
        if (done == bytes.size()) break;
        if (!ComIsOpen()) {
            port_failed_ = true;
            break;
        }
        // Full: the pump drains the queue into the port meanwhile.
        pump::wait(kLineLookMs);
        watch();
    }
    return done == bytes.size();
}

void PortOutput::end_channel() { channel_ends_.push_back(wanted_); }

int PortOutput::channels_sent() const {
    auto n = std::upper_bound(channel_ends_.begin(), channel_ends_.end(), sent_) - channel_ends_.begin();
    return static_cast<int>(n);
}

bool PortOutput::drained() const { return sent_ == wanted_; }

}  // namespace chanload
