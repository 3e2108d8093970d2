// Queuing the loader's bytes on the serial port without losing any: a full
// transmit queue is waited out in the event pump, and what has left the
// port is counted so that the closing screen can show real progress.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace chanload {

// How long the port may take no byte at all before the loader stops
// waiting for it (no CTS, a dead line).
inline constexpr std::int64_t kStallLimitMs = 5000;

// How long a wait for the line may sleep in the pump: the line's progress
// is no event of its own, so the waits look again this often.
inline constexpr int kLineLookMs = 10;
// The longest the closing screen's progress waits to be brought up to date
// while the bytes leave.  It is also brought up to date whenever the kit
// hands the line another burst (about 24 times a second on a paced line).
inline constexpr int kProgressMs = 100;

// A byte counts as sent once it has left the kit's transmit queue and the
// line has had the time to carry it at its character rate: a device may
// take bytes into a buffer of its own faster than the line sends them, and
// closing the port early would lose them.
class PortOutput {
  public:
    // chars_per_second: what the line carries (960 at 9600 bit/s, 7E1).
    explicit PortOutput(unsigned chars_per_second, std::int64_t stall_limit_ms = kStallLimitMs)
        : byte_us_(1'000'000.0 / (chars_per_second ? chars_per_second : 1)), stall_limit_ms_(stall_limit_ms) {}

    // Queues one byte, waiting for room while the queue is full.  False when
    // the byte could not be queued: the port is not open, or it took nothing
    // for the stall limit (every later put() then fails at once).
    bool put(char c);
    bool put(std::string_view bytes);

    // Marks the end of one channel's bytes.
    void end_channel();

    // Channels whose every byte has left the transmit queue.
    int channels_sent() const;
    int channels_queued() const { return static_cast<int>(channel_ends_.size()); }

    // Bytes asked for, bytes taken into the transmit queue, and bytes of
    // them seen to have left it (as of the last watch()).
    std::uint64_t wanted() const { return wanted_; }
    std::uint64_t queued() const { return queued_; }
    std::uint64_t sent() const { return sent_; }

    // Every byte asked for has left the transmit queue.
    bool drained() const;

    // True once the port took nothing for the stall limit (noticed by put()
    // or by watch()).
    bool stalled() const { return stalled_; }
    // True when the port could not be used at all.
    bool port_failed() const { return port_failed_; }
    std::int64_t stall_limit_ms() const { return stall_limit_ms_; }

    // Notes whether bytes left since the last call; marks the port stalled
    // when none left for the stall limit while some wait.  Call it while
    // waiting for the queue.
    void watch();

  private:
    // Bytes the line cannot have carried yet.
    std::uint64_t on_the_line(double now_us) const;

    double byte_us_;
    double line_free_us_ = 0;   // when the line has carried every byte queued
    std::int64_t stall_limit_ms_;
    std::uint64_t wanted_ = 0;
    std::uint64_t queued_ = 0;
    std::uint64_t sent_ = 0;
    std::vector<std::uint64_t> channel_ends_;   // wanted_ at the end of each channel
    std::int64_t last_progress_ms_ = 0;
    bool stalled_ = false;
    bool port_failed_ = false;
};

}  // namespace chanload
