// F5: the receiver's 100 memory channels in a list over the panel, read as
// chanload --backup reads them (each recalled and its record asked for),
// with the receiver put back as it was afterwards.  The list read is kept
// for the session, so a second F5 opens at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/channel_names.h"
#include "link/record_stream.h"

namespace rxpanel {

struct Panel;

inline constexpr int kListChannels = 100;

// One channel as last read: its record, or none when it did not answer.
struct ChannelRow {
    bool answered = false;
    r8::StatusRecord status;
};

// What the session keeps of the list.
struct ChannelListState {
    bool read = false;  // the channels were read at least once
    std::uint64_t stores_seen = 0;  // the shared line's stores counted when they were read
    std::array<ChannelRow, kListChannels> rows{};
    int selected = 0;
    // CHANNEL.NAM as last read (at each F5, or at the first record of a
    // named channel) or written.
    r8::ChannelNames names{};
    bool names_read = false;
};

// The list's text of a channel, kChannelRowWidth characters: number,
// frequency in MHz as the log writes it, mode, bandwidth, name.
inline constexpr int kChannelRowWidth = 72;
std::string channel_row_text(int channel, const ChannelRow& row, const std::string& name);

// The commands that put the receiver back as a record (taken before the
// channels were read) shows it: the channel recalled in memory mode; else
// memory mode left, the frequency and each setting the record shows.
std::string restore_commands(const r8::StatusRecord& before);

// ALT-L stored the panel's current setup into a channel: the kept list
// follows (the last record drawn stands for that setup; without one the
// row is no longer known).
void note_channel_stored(Panel& panel, char tens, char units);

// F5.
void channel_list(Panel& panel);

// In memory mode, the recalled channel's name on the MEMO row, right of the
// memo, in cells no record draws; blank otherwise.  With each record.
void draw_channel_name(Panel& panel, const r8::StatusRecord& r);

}  // namespace rxpanel
