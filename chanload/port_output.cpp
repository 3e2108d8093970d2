// The waiting byte sender and its count of what has left the port.
#include "chanload/port_output.h"

#include <algorithm>

#include "screen/pump.h"
#include "serial/cport.h"

namespace chanload {

void PortOutput::watch() {
    if (port_failed_) return;
    if (!ComIsOpen()) {
        // What was still queued is gone with the port; the count stands.
        port_failed_ = true;
        return;
    }
    unsigned len = ComLenTx();
    std::int64_t now = pump::now_ms();
    std::uint64_t left = queued_ - std::min<std::uint64_t>(len, queued_);
    if (len == 0 || left > sent_) last_progress_ms_ = now;
    sent_ = std::max(sent_, left);
    if (len > 0 && now - last_progress_ms_ >= stall_limit_ms_) stalled_ = true;
}

bool PortOutput::put(char c) {
    ++wanted_;
    watch();
    while (!stalled_ && !port_failed_) {
        if (ComPutc(static_cast<unsigned char>(c)) == 0) {
            ++queued_;
            return true;
        }
        if (!ComIsOpen()) {
            port_failed_ = true;
            break;
        }
        // Full: the pump drains the queue into the port meanwhile.
        pump::wait();
        watch();
    }
    return false;
}

bool PortOutput::put(std::string_view bytes) {
    bool ok = true;
    for (char c : bytes) ok = put(c) && ok;
    return ok;
}

void PortOutput::end_channel() { channel_ends_.push_back(wanted_); }

int PortOutput::channels_sent() const {
    auto n = std::upper_bound(channel_ends_.begin(), channel_ends_.end(), sent_) - channel_ends_.begin();
    return static_cast<int>(n);
}

bool PortOutput::drained() const { return sent_ == wanted_; }

bool PortOutput::drain() {
    watch();
    while (!drained() && !stalled_ && !port_failed_) {
        pump::wait();
        watch();
    }
    return drained();
}

}  // namespace chanload
