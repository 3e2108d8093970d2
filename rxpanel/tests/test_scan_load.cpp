// SCAN.LOG read back by the channel loader: the hits of a session go into
// memory channels unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "chanload/channel_commands.h"
#include "chanload/log_file.h"
#include "rxpanel/scan_log.h"
#include "sim/r8sim.h"

using namespace rxpanel;

namespace {

// The records the receiver sends at a few hits, each with its own setup.
std::vector<std::string> hit_records() {
    // Frequencies are in units of 10 Hz, so 595000 is 5.95 MHz; fields not named keep the defaults
    // of Setup.
    const std::vector<r8sim::Setup> setups{
        {.freq_10hz = 595000},
        {.freq_10hz = 607000, .mode = r8sim::Mode::kUsb, .bandwidth = r8sim::Bandwidth::k2_3,
         .agc = r8sim::Agc::kFast, .gain = r8sim::Gain::kPreamp},
        {.freq_10hz = 1500500, .mode = r8sim::Mode::kCw, .bandwidth = r8sim::Bandwidth::k0_5,
         .blanker = r8sim::Blanker::kNarrow, .vfo = r8sim::Vfo::kB, .antenna = r8sim::Antenna::k2, .notch = true},
        {.freq_10hz = 2999999, .mode = r8sim::Mode::kFm},
    };
    std::vector<std::string> out;
    for (const r8sim::Setup& s : setups) {
        r8sim::Receiver rx;
        rx.set_setup(s);
        rx.set_signal(true);
        // The first 23 characters run from the channel field through "mHz", with the signal mark
        // at position 19.
        out.push_back(rx.status_record().substr(0, 23));
    }
    return out;
}

TEST(ScanLogLoad, ChanloadLoadsTheHitsIntoTheChannelsFromTheFirst) {
    const std::vector<std::string> records = hit_records();
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    for (const std::string& r : records) {
        // scan_log_line returns the bare 80 columns, so the line end is added here.
        const std::string line = scan_log_line(r8::decode_status(r), LogStamp{2026, 12, 20, 21, 30, 0}, "") + "\r\n";
        std::fwrite(line.data(), 1, line.size(), f);
    }
    // A stream that was written must be repositioned before it is read, and read_log has to start
    // at the first line.
    std::rewind(f);
    chanload::LogTables t;
    ASSERT_EQ(chanload::read_log(f, t), chanload::ReadOutcome::kOk);
    std::fclose(f);
    ASSERT_EQ(t.chosen, static_cast<int>(records.size())) << "every hit is marked for loading";
    EXPECT_EQ(chanload::check_marked_rows(t).fault, chanload::RowFault::kNone);

    // The loader's commands for each row, from channel 40, into a receiver.
    r8sim::Receiver loaded;
    // The counter holds tens and units: {4, 0} is channel 40, and one advance per row puts row i
    // into channel 40 + i.
    chanload::ChannelCounter counter{4, 0};
    for (int i = 0; i < t.chosen; ++i) {
        for (const r8::Command& c : chanload::channel_commands(t.db[static_cast<std::size_t>(i)], counter))
            loaded.feed(c.text());
        counter.advance();
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        r8sim::Receiver heard;
        heard.set_setup(loaded.channel(40 + static_cast<int>(i)));
        // Each stored channel is played through a fresh receiver with the signal on, so that '#'
        // at position 19 matches and two records can be compared. Positions 0 to 3 are left out,
        // as they hold the channel.
        heard.set_signal(true);
        // Only what FM leaves out (and the channel field) may differ.
        const std::string back = heard.status_record().substr(0, 23);
        SCOPED_TRACE(records[i]);
        EXPECT_EQ(back.substr(10), records[i].substr(10)) << "frequency";
        if (loaded.channel(40 + static_cast<int>(i)).mode != r8sim::Mode::kFm) {
            EXPECT_EQ(back.substr(4, 5), records[i].substr(4, 5)) << "settings";
        }
    }
    EXPECT_EQ(loaded.channel(39), r8sim::Setup{}) << "nothing before the first channel";
    // Four hits fill channels 40 to 43, so 44 is the first that must still equal a default Setup.
    EXPECT_EQ(loaded.channel(44), r8sim::Setup{}) << "nothing after the last hit";
}

}  // namespace
