// F5's list of the memory channels, on the real program against the
// simulator: every channel read and the receiver put back, the moves, Enter,
// naming into CHANNEL.NAM, storing, reading again, and the list kept for the
// session.  Screen positions; virtual time.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rxpanel/channel_list.h"
#include "rxpanel/shared_line_mark.h"
#include "rxpanel/tests/panel_fixture.h"

using namespace rxpanel;

namespace {

using paneltest::PanelTest;

// The 14 item rows cover screen rows 7 to 20, so the note row 21 lies right below them and the
// state row 5 above. The page cases further down depend on this height of 14.
constexpr int kItemCol = 4, kFirstItemRow = 7, kItemRows = 14;  // inside the box at (2, 4)
constexpr int kStateRow = 5, kNoteRow = 21;
// The selected item is recognised by its colour alone, so another highlight in the list needs a
// change here too.
constexpr std::uint8_t kSelectedAttr = 0x70;

// Holds for 0 to 99 only: 7 gives "07", while 100 would give ":0".
std::string two(int n) { return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10); }

// The exact bytes of one undisturbed read: 100 times a recall and a status request, 4 + 3 bytes
// each, 700 in all. A channel asked for twice no longer matches it.
std::string every_recall() {
    std::string out;
    for (int n = 0; n < 100; ++n) out += "C" + two(n) + "\rRA\r";
    return out;
}

// Binary mode keeps the CR LF ends for the comparisons. A file that is missing gives "" just as an
// empty one does.
std::string file_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The calls on drive() only queue steps; they run later, inside run(). Whatever a queued lambda
// captures by reference must therefore live until run() returns, and values of the receiver must
// be read within a step, not while queueing.
class ChannelList : public PanelTest {
  protected:
    // Channel n on 1.00000 + n * 0.1 MHz; the odd ones in USB at 2.3 kHz.
    void channels() {
        // Channel 1 gets 110000, shown as 1.10000. Neighbours differ in mode and bandwidth as well
        // as in frequency, so an answer put in the wrong row by one shows in each of these
        // columns.
        for (int n = 0; n < 100; ++n) {
            r8sim::Setup s;
            s.freq_10hz = static_cast<std::uint32_t>(100000 + n * 10000);
            if (n % 2 == 1) {
                s.mode = r8::Mode::kUsb;
                s.bandwidth = r8::Bandwidth::k2_3;
            }
            sim().receiver().set_channel(n, s);
        }
    }
    // The row on the page, not the channel number: with the list scrolled, channel 14 can stand on
    // row 13. Without a highlight the -1 makes selected_text() read the row above the items, which
    // fails the comparison.
    int selected_row() {
        for (int r = 0; r < kItemRows; ++r)
            if (attr(kItemCol, kFirstItemRow + r) == kSelectedAttr) return r;
        return -1;
    }
    std::string selected_text() { return text(kItemCol, kFirstItemRow + selected_row(), 40); }
    // Steps that press nothing, for the virtual time they let pass.
    void idle(int ms) {
        // The driver lets a step go only after a quiet spell, so even empty steps use up virtual
        // time; idle(3000) queues 60 of them.
        for (int t = 0; t < ms; t += 50) drive().then([] {});
    }
    // Must be queued last, right before run(): ALT-X leaves the program and Enter answers the
    // closing screen. Without them the driver runs out of steps and ends the program itself.
    void finish() {
        drive().key(kbd::alt('X'));
        drive().key(kbd::kEnter);
    }
};

// With memory true the receiver starts on the given channel and setup is ignored; with memory
// false it starts from setup and channel is ignored.
struct Before {
    const char* what;
    r8sim::Setup setup;
    bool memory;
    int channel;
};

class ChannelListRestore : public ChannelList {
  protected:
    void read_and_put_back(const Before& c) {
        channels();
        auto& rx = sim().receiver();
        if (c.memory) {
            // Mode, channel number and working setup are set together, so the simulator stands as
            // if the channel had really been recalled. For channel 42 that is 5.20000 MHz in AM.
            rx.set_memory_mode(true);
            rx.set_current_channel(c.channel);
            rx.set_setup(rx.channel(c.channel));
        } else {
            rx.set_setup(c.setup);
        }
        // The reference state is taken in a step, after start-up, and the bytes sent until then
        // are thrown away. What the next step takes then begins with F5's own traffic.
        drive().then([&, c] {
            was_ = rx.setup();
            take_received();
        });
        drive().key(kbd::kF5);
        drive().then([&, c] {
            const std::string sent = take_received();
            // Guards the substr calls below, which throw when they start past the end. The least
            // is 703 bytes: the opening status request and the 700 of the recalls.
            ASSERT_GE(sent.size(), 3 + every_recall().size());
            EXPECT_EQ(sent.substr(0, 3), "RA\r");
            EXPECT_EQ(sent.substr(3, every_recall().size()), every_recall());
            const std::string rest = sent.substr(3 + every_recall().size());
            // From memory mode one recall, "C42\r", must be all that follows, as the channel
            // brings its setup along. From the VFO only the leading "F\r" is fixed here; the
            // commands after it are judged by their result, the setup compared next.
            EXPECT_EQ(c.memory ? rest : rest.substr(0, 2), c.memory ? "C" + two(c.channel) + "\r" : "F\r");
            EXPECT_EQ(rx.setup(), was_);
            EXPECT_EQ(rx.memory_mode(), c.memory);
            if (c.memory) {
                EXPECT_EQ(rx.current_channel(), c.channel);
            }
            EXPECT_EQ(text(kItemCol, kFirstItemRow, 24), "00   1.00000   AM    6.0");
            EXPECT_EQ(text(kItemCol, kFirstItemRow + 1, 24), "01   1.10000   USB   2.3");
            EXPECT_EQ(text(kItemCol, kStateRow, 17), "100 CHANNELS READ");
        });
        drive().key(kbd::kEsc);
        drive().then([&] {
            EXPECT_EQ(take_received(), "") << "Esc sends nothing";
            EXPECT_EQ(rx.setup(), was_);
        });
        // The rows are kept when the list closes, so opening it again shows them without any
        // traffic.
        drive().key(kbd::kF5);
        drive().then([&] {
            EXPECT_EQ(take_received(), "") << "the second opening reads nothing";
            EXPECT_EQ(text(kItemCol, kFirstItemRow + 1, 24), "01   1.10000   USB   2.3");
        });
        drive().key(kbd::kEsc);
        finish();
        EXPECT_EQ(run(), 0);
    }
    // Written by one queued step and read by later ones, hence a member; it holds nothing useful
    // before run().
    r8sim::Setup was_;
};

// The read ends on channel 99, at 10.90000 MHz, so the setup has to be rebuilt from what the first
// status answer told. A setting left out of that shows as a difference from was_.
TEST_F(ChannelListRestore, OnVfoInUsbWithEverySettingChanged) {
    read_and_put_back({"vfo, usb",
                       {.freq_10hz = 958000, .mode = r8::Mode::kUsb, .bandwidth = r8::Bandwidth::k2_3,
                        .agc = r8::Agc::kFast, .gain = r8::Gain::kPreamp, .blanker = r8::Blanker::kWide,
                        .vfo = r8::Vfo::kB, .antenna = r8::Antenna::k2, .notch = true, .synchro = true},
                       false, 0});
}

TEST_F(ChannelListRestore, OnVfoInAmBelowTenMegahertz) {
    read_and_put_back({"vfo, am", {.freq_10hz = 595000, .agc = r8::Agc::kOff, .gain = r8::Gain::kAttenuator}, false, 0});
}

TEST_F(ChannelListRestore, InMemoryModeOnAChannel) { read_and_put_back({"memory mode", {}, true, 42}); }

TEST_F(ChannelList, MovesAndTypedDigits) {
    // shown_row pins the scrolling, which moves the page no further than needed. PgDn from 0
    // selects 14 and the page starts at 1, so it shows on row 13. After a second PgDn, 28 is on
    // row 13 and the page starts at 15; PgUp to 14 then lies above it, so the page starts at 14
    // and the row is 0.
    struct Case {
        std::vector<std::uint16_t> keys;
        int selected;
        int shown_row;  // where on the page
    };
    const auto k = [](char c) { return kbd::plain(c); };
    const Case cases[] = {
        {{}, 0, 0},
        {{kbd::kDown, kbd::kDown}, 2, 2},
        {{kbd::kUp}, 0, 0},
        {{kbd::kPgDn}, 14, 13},
        {{kbd::kPgDn, kbd::kPgDn, kbd::kPgUp}, 14, 0},
        {{kbd::kEnd}, 99, 13},
        {{kbd::kEnd, kbd::kDown}, 99, 13},
        {{k('5'), k('7')}, 57, 13},
        {{k('0'), k('3')}, 3, 3},
        {{k('9'), k('9'), kbd::kHome}, 0, 0},
        {{k('4')}, 0, 0},  // one digit alone goes nowhere yet
    };
    channels();
    // This first opening does the long read; the cases then work on the kept list.
    drive().key(kbd::kF5);
    drive().key(kbd::kEsc);
    for (const Case& c : cases) {
        // The selection outlives the closing of the list, so it is reset while the list is closed;
        // otherwise a case would start where the previous one ended.
        drive().then([&] { panel().channels.selected = 0; });
        drive().key(kbd::kF5);
        for (std::uint16_t key : c.keys) drive().key(key);
        drive().then([&] {
            EXPECT_EQ(panel().channels.selected, c.selected);
            EXPECT_EQ(selected_row(), c.shown_row);
            EXPECT_EQ(text(kItemCol, kFirstItemRow + selected_row(), 2), two(c.selected));
        });
        drive().key(kbd::kEsc);
    }
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelList, EnterRecallsTheSelectedChannel) {
    channels();
    drive().key(kbd::kF5);
    drive().keys("37");
    // Drops the bytes of the whole read, leaving only what Enter sends for the comparison.
    drive().then([&] { take_received(); });
    drive().key(kbd::kEnter);
    drive().then([&] {
        // The recall is followed by a status request, whose record puts the new channel number on
        // the main panel, checked below at its screen position.
        EXPECT_EQ(take_received(), "C37\rRA\r");
        EXPECT_TRUE(sim().receiver().memory_mode());
        EXPECT_EQ(sim().receiver().current_channel(), 37);
        EXPECT_EQ(text(61, 6, 2), "37");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelList, NamesAChannelIntoTheFile) {
    channels();
    drive().key(kbd::kF5);
    // The two digits select channel 07 before N opens the name entry for it.
    drive().keys("07N");
    drive().keys("BBC WORLD");
    drive().then([&] { EXPECT_EQ(text(kItemCol, kStateRow, 30), "Name of channel 07: BBC WORLD_"); });
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(file_text("CHANNEL.NAM"), "07 BBC WORLD\r\n");
        // The name column starts 28 cells into the row, after the 24 cells of number, frequency,
        // mode and bandwidth and a gap.
        EXPECT_EQ(selected_text().substr(28, 9), "BBC WORLD");
    });
    drive().keys("N");
    drive().keys("XYZ");
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(file_text("CHANNEL.NAM"), "07 BBC WORLD\r\n") << "Esc leaves the name";
        EXPECT_EQ(selected_text().substr(28, 9), "BBC WORLD");
    });
    drive().keys("N");
    drive().then([&] { EXPECT_EQ(text(kItemCol, kStateRow, 30), "Name of channel 07: BBC WORLD_"); });
    drive().keys("ABCDEFGHIJ");  // 16 kept
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(file_text("CHANNEL.NAM"), "07 BBC WORLDABCDEFG\r\n"); });
    drive().keys("N");
    for (int i = 0; i < 16; ++i) drive().key(kbd::kBackspace);
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(file_text("CHANNEL.NAM"), "") << "an empty name takes it away"; });
    drive().then([&] { take_received(); });
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(take_received(), ""); });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelList, BadLinesOfTheNamesFileAreCounted) {
    {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the program reads it. Two lines count as bad: "xx" is no channel number, and the second
        // 05 repeats a channel, whose first name stays.
        std::ofstream("CHANNEL.NAM", std::ios::binary) << "05 UNO\r\nxx BAD\r\n05 TWICE\r\n12 DOCE\r\n";
    }
    channels();
    drive().key(kbd::kF5);
    drive().then([&] {
        EXPECT_EQ(text(kItemCol, kNoteRow, 32), "CHANNEL.NAM: 2 BAD LINES SKIPPED");
        EXPECT_EQ(text(kItemCol + 28, kFirstItemRow + 5, 3), "UNO");
        EXPECT_EQ(text(kItemCol + 28, kFirstItemRow + 12, 4), "DOCE");
    });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelList, StoresTheSetupAfterAYes) {
    channels();
    const r8sim::Setup here{.freq_10hz = 712345, .mode = r8::Mode::kLsb, .bandwidth = r8::Bandwidth::k1_8};
    sim().receiver().set_setup(here);
    drive().key(kbd::kF5);
    drive().keys("10");
    drive().then([&] { take_received(); });
    struct Case {
        const char* answer;
        const char* sent;
        const char* row;
    };
    // The order matters: N must send nothing and leave the row as read, which the Y case then
    // replaces. The row changes at once, without a recall of channel 10.
    const Case cases[] = {
        {"N", "", "10   2.00000   AM    6.0"},
        {"Y", "PR\r10\r", "10   7.12345   LSB   1.8"},
    };
    for (const Case& c : cases) {
        drive().keys("S");
        drive().then([&] {
            EXPECT_NE(text(kItemCol, kStateRow, 72).find("STORE THE RECEIVER'S SETUP INTO CHANNEL 10? (Y/N)"),
                      std::string::npos);
        });
        drive().keys(c.answer);
        drive().then([&] {
            EXPECT_EQ(take_received(), c.sent) << c.answer;
            EXPECT_EQ(selected_text().substr(0, 24), c.row) << c.answer;
        });
    }
    drive().key(kbd::kEsc);
    drive().then([&] {
        // The store copies the setup into the channel and leaves the receiver itself where it was.
        EXPECT_EQ(sim().receiver().channel(10), here);
        EXPECT_EQ(sim().receiver().setup(), here);
    });
    drive().key(kbd::kF5);  // the kept list has the stored row
    drive().keys("10");
    drive().then([&] { EXPECT_EQ(selected_text().substr(0, 24), "10   7.12345   LSB   1.8"); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelList, ReadsAgainOnR) {
    channels();
    drive().key(kbd::kF5);
    drive().then([&] {
        take_received();
        r8sim::Setup s;
        s.freq_10hz = 1234500;
        // Set directly in the simulator, so no byte on the line tells the program; only a new read
        // can show 12.34500.
        sim().receiver().set_channel(3, s);  // changed behind the list's back
    });
    drive().keys("R");
    drive().then([&] {
        const std::string sent = take_received();
        EXPECT_EQ(sent.substr(0, 3 + every_recall().size()), "RA\r" + every_recall());
        EXPECT_EQ(text(kItemCol, kFirstItemRow + 3, 12), "03  12.34500");
        EXPECT_EQ(sim().receiver().setup(), r8sim::Setup{});
        EXPECT_FALSE(sim().receiver().memory_mode());
    });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelList, AChannelThatDoesNotAnswerIsAskedAgain) {
    channels();
    sim().receiver().silent_recall(5);
    drive().key(kbd::kF5);
    idle(3000);  // each silence outlasts the driver's wait for a quiet line
    drive().then([&] {
        const std::string sent = take_received();
        std::size_t asked = 0;
        // Counts the recalls of channel 05. Three go unanswered, then the row is marked as not
        // read and the read goes on with 06.
        for (std::size_t at = 0; (at = sent.find("C05\r", at)) != std::string::npos; ++at) ++asked;
        EXPECT_EQ(asked, 3u);
        EXPECT_EQ(text(kItemCol, kFirstItemRow + 5, 14), "05  (not read)");
        EXPECT_EQ(text(kItemCol, kFirstItemRow + 6, 12), "06   1.60000");
        EXPECT_FALSE(sim().receiver().memory_mode());
    });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelList, AnAltLStoreUpdatesTheKeptList) {
    channels();
    // Channel 20 was read as 3.00000 MHz; the store from the main panel must turn its kept row
    // into 6.00000.
    sim().receiver().set_setup(r8sim::Setup{.freq_10hz = 600000});
    drive().key(kbd::kF5);
    drive().key(kbd::kEsc);
    drive().key(kbd::alt('L'));
    drive().keys("20");
    drive().key(kbd::kEnter);
    drive().key(kbd::kF5);
    drive().keys("20");
    drive().then([&] { EXPECT_EQ(selected_text().substr(0, 24), "20   6.00000   AM    6.0"); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

// A program on the shared line stores a channel: the kept list is the
// receiver's no more, and the next F5 reads the channels again.
TEST_F(ChannelList, AProgramsStoreOnTheSharedLineMakesTheNextF5ReadAgain) {
    channels();
    std::string why;
    ASSERT_TRUE(open_shared_line(panel(), "line", &why)) << why;
    int program = -1;
    drive().key(kbd::kF5);
    drive().key(kbd::kEsc);
    drive().then([&] {
        // Opened without blocking because the step runs inside the program's own event pump: a
        // call that waited here would stop the program as well.
        program = ::open("line", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(program, 0);
        // Tunes to 12.34500 MHz, then stores that into channel 03.
        const std::string store = "F1234500\rPR\r03\r";
        EXPECT_EQ(::write(program, store.data(), store.size()), static_cast<ssize_t>(store.size()));
    });
    // Gives the bytes virtual time to pass through the shared line to the receiver before the
    // store is checked.
    idle(1000);
    drive().then([&] {
        EXPECT_EQ(sim().receiver().channel(3).freq_10hz, 1234500u);
        take_received();
    });
    drive().key(kbd::kF5);
    drive().then([&] {
        EXPECT_NE(take_received().find(every_recall()), std::string::npos);
        EXPECT_EQ(text(kItemCol, kFirstItemRow + 3, 12), "03  12.34500");
    });
    drive().key(kbd::kEsc);
    // Without another store the list is kept again.
    drive().key(kbd::kF5);
    // "C00\r" opens every full read, so its absence shows that the list was kept. Other traffic
    // may still occur.
    drive().then([&] { EXPECT_EQ(take_received().find("C00\r"), std::string::npos); });
    drive().key(kbd::kEsc);
    drive().then([&] { ::close(program); });
    finish();
    EXPECT_EQ(run(), 0);
}

}  // namespace

namespace {

TEST_F(ChannelList, MemoryModeShowsTheRecalledChannelsName) {
    {
        std::ofstream("CHANNEL.NAM", std::ios::binary) << "05 RADIO UNO\r\n";
    }
    channels();
    struct Case {
        const char* keys;
        const char* shown;
    };
    // The texts fill all 29 cells, so the trailing blanks also prove that a longer or older name
    // was wiped. U steps to 06, which has no name, and D back to 05.
    const Case cases[] = {
        {"G05", "CHANNEL 05: RADIO UNO        "},
        {"U", "                             "},  // 06 has no name
        {"D", "CHANNEL 05: RADIO UNO        "},
    };
    drive().key(kbd::alt('M'));
    for (const Case& c : cases) {
        drive().keys(c.keys);
        drive().then([&] { EXPECT_EQ(text(46, 12, 29), c.shown) << c.keys; });
    }
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(text(46, 12, 29), std::string(29, ' ')) << "memory mode left"; });
    finish();
    EXPECT_EQ(run(), 0);
}

}  // namespace

namespace {

TEST_F(ChannelList, LineNoiseIsReadThrough) {
    // Has to come before channels(): the first call of sim() starts the simulator, and later ones
    // do not change its options. The fixed seed makes the noise the same on each run.
    sim({.noise = 0.05, .seed = 20270104});
    channels();
    const r8sim::Setup here{.freq_10hz = 958000, .mode = r8::Mode::kLsb, .bandwidth = r8::Bandwidth::k1_8};
    sim().receiver().set_setup(here);
    drive().key(kbd::kF5);
    idle(3000);
    drive().then([&] {
        // Checks the rows in the panel's state, since the screen shows only 14 of them at a time.
        for (int n = 0; n < kListChannels; ++n) {
            const ChannelRow& row = panel().channels.rows[static_cast<std::size_t>(n)];
            ASSERT_TRUE(row.answered) << n;
            EXPECT_EQ(std::string(row.status.frequency.data() + 1, 8), r8sim::frequency_text(100000 + n * 10000)) << n;
        }
        EXPECT_EQ(sim().receiver().setup(), here);
        EXPECT_FALSE(sim().receiver().memory_mode());
        const std::string sent = take_received();
        std::size_t recalls = 0;
        // Each recall follows the CR of the command before it, so "\rC" counts them all, the first
        // after "RA\r". A clean read gives exactly 100; more means that spoiled answers were asked
        // for again.
        for (std::size_t at = 0; (at = sent.find("\rC", at)) != std::string::npos; ++at) ++recalls;
        EXPECT_GT(recalls, 100u) << "the noise spoiled some answers, asked for again";
    });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

}  // namespace
