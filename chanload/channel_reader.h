// Reading memory channels back from the receiver: each channel is recalled
// and its status record asked for ("C" d d CR, "RA" CR, as memory mode
// does), a few requests ahead of the answers so the line stays busy both
// ways, and every record is matched to its channel by the channel number
// it carries.  A channel whose record does not come in time counts as not
// answered and the reading goes on; such channels may be asked again once
// the others are read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chanload/port_output.h"
#include "link/status_record.h"

namespace chanload {

// How long a channel's record may keep the reader waiting once nothing at
// all comes in.  A receiver answers in about 30 ms; two seconds also
// outlast a machine too busy to run the line for a moment.
inline constexpr int kRecordTimeoutMs = 2000;

struct ChannelAnswer {
    int channel = 0;
    bool answered = false;
    std::string record;         // the record as received, 23 characters at most
    r8::StatusRecord status;    // the record decoded, as the reader took it
    // The record names another channel (the recall was not taken).
    bool other_channel() const;
};

struct ReadOptions {
    int timeout_ms = kRecordTimeoutMs;
    // Called each time one more channel is settled for good, with how many
    // are.
    std::function<void(int settled)> progress;
    // Requests of one channel in all: a channel whose answer is not fit is
    // asked again, after the others, until this many have been sent.
    int attempts = 1;
    // Whether an answer is fit (null: any answer at all).
    std::function<bool(const ChannelAnswer&)> usable;
};

// Reads the channels (0-99) in order through `out`, asks again for those
// whose answers are not fit (as the options say), then leaves memory mode
// ("F" CR).  Stops early only when the port gives up (the channels left
// count as not answered).
std::vector<ChannelAnswer> read_channels(PortOutput& out, const std::vector<int>& channels,
                                         const ReadOptions& o = {});

}  // namespace chanload
