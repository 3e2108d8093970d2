// The status poll and the panel's indicators: every full record that
// arrives is decoded (r8::decode_status) and drawn straight onto the
// screen.  Screen positions.
#include "status_poll.h"

#include <cstring>
#include "pc/keyboard.h"
#include "channel_list.h"
#include "network_port.h"
#include "on_air.h"
#include "panel_marks.h"
#include "record_wait.h"
#include "step_tuning.h"
#include "link/check_status.h"
#include "link/record_stream.h"
#include "link/status_record.h"
#include "winlib/winlib.h"


using namespace winlib;

namespace rxpanel {

namespace {
constexpr int kFrequencyCol = 56, kFrequencyRow = 5;
constexpr int kChannelCol = 61, kChannelRow = 6;
constexpr int kMemoCol = 12, kMemoRow = 12;
constexpr const char* kFrequencyBlank = "          ";               // 10
constexpr const char* kMemoBlank = "                              ";  // 30

// Slot index of a decoded value: enumerator - 1, -1 for no indication.
template <typename E>
int slot_of(E value) {
    return static_cast<int>(value) - 1;
}

// Draws a group only when it has an indication; else it stays blank from
// reset_scrn.
template <typename E>
void draw(SlotGroup group, E value) {
    if (int i = slot_of(value); i >= 0) mark_group(group, i);
}
}  // namespace

// Every complete line that waits is taken before the key peek lets the
// pump sleep until the next event (a record's bytes, a key, a tick): records
// that arrive together are drawn together, and a backlog of noise does not
// hold the good records behind it for a wake-up each.
void poll_rad(Panel& panel) { (void)wait_drawing(panel, {.key_first = true}); }

void send_and_poll(Panel& panel, const r8::Command& c) {
    r8::send(c);
    r8::send(r8::cmd::kStatusRequest);
    poll_rad(panel);
}

void getinfo(Panel& panel, const r8::TakenRecord& record) {
    panel.last = record;
    note_step_answer(panel, record);
    const r8::StatusRecord& r = record.status;
    reset_scrn();

    auto f = r8::panel_frequency(r);
    char text[11] = {};
    std::memcpy(text, f.data(), f.size());
    prints(kFrequencyCol, kFrequencyRow, yellow, blue, text);

    if (r.channel_show != r8::ChannelShow::kNotShown) {
        int fc = r.channel_show == r8::ChannelShow::kMemory ? yellow : white;
        printc(kChannelCol, kChannelRow, fc, blue, static_cast<unsigned char>(r.channel[0]));
        printc(kChannelCol + 1, kChannelRow, fc, blue, static_cast<unsigned char>(r.channel[1]));
    }

    draw(slots::kMode, r.mode);
    prints(kMemoCol, kMemoRow, yellow, blue, kMemoBlank);
    // The decoder has already dropped what FM does not show.
    draw(slots::kAgc, r.agc);
    draw(slots::kBlanker, r.blanker);
    draw(slots::kGain, r.gain);
    draw(slots::kNotch, r.notch);
    draw(slots::kAntenna, r.antenna);
    draw(slots::kBandwidth, r.bandwidth);
    draw(slots::kVfo, r.vfo);
    draw(slots::kSynchro, r.synchro);
    draw_on_air(panel, r);
    draw_channel_name(panel, r);
}

void reset_scrn() {
    prints(kFrequencyCol, kFrequencyRow, yellow, blue, kFrequencyBlank);
    for (SlotGroup g : {slots::kMode, slots::kAgc, slots::kBlanker, slots::kGain, slots::kNotch, slots::kAntenna,
                        slots::kBandwidth, slots::kVfo, slots::kSynchro})
        mark_group(g, -1);
}

}  // namespace rxpanel
