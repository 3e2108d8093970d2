// End-to-end tests of the frequency entry, memory mode and channel store:
// the real program against the simulator on a pty, keys from the driver,
// cells read from the screen device, bytes as the simulator received them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rxpanel/tests/panel_fixture.h"
#include "rxpanel/tests/test_dialogs_watch.h"
#include "pc/keyboard.h"

using namespace winlib;
using namespace rxpanel;

namespace {

using paneltest::PanelTest;
using dialogtest::TextWatch;

constexpr std::uint8_t kMaskAttr = 0x70;    // black on light grey
constexpr std::uint8_t kPromptAttr = 0x1E;  // yellow on blue
constexpr std::uint8_t kErrorAttr = 0x4F;   // bright white on red
constexpr std::uint8_t kFrameAttr = 0x1F;   // bright white on blue

const std::string kEmptyMask = "  .   .   ";

class FreqEntry : public PanelTest {
  protected:
    // Ends the run: ALT-X, then a key for the closing screen.
    void finish() {
        drive().key(kbd::alt('X'));
        drive().key(kbd::kEnter);
    }
};

TEST_F(FreqEntry, TypedFrequencyIsShownAndSent) {
    sim();
    TextWatch display(56, 5, 10);
    drive().keys("F");
    drive().then([&] {
        EXPECT_EQ(text(3, 5, 12), "Frequency:  ");
        EXPECT_EQ(text(25, 5, 9), "-MHz     ");
        EXPECT_EQ(attr(3, 5), kPromptAttr);
        EXPECT_EQ(text(15, 5, 10), kEmptyMask);
        EXPECT_EQ(attr(15, 5), kMaskAttr);
        EXPECT_EQ(ch(2, 4), 0xDA);  // single-line frame from (2, 4)
        EXPECT_EQ(ch(34, 6), 0xD9);
        EXPECT_EQ(take_received(), "");
    });
    drive().keys("1423000");
    drive().then([&] { EXPECT_EQ(text(15, 5, 10), "14.230.00 "); });
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), "F14.23000 \rRA\r");
        EXPECT_EQ(sim_->receiver().frequency(), "14.23000");
        EXPECT_EQ(text(56, 5, 10), "14.230.00 ");
        // The box is gone: the panel's own cells are back.
        EXPECT_EQ(text(3, 5, 10), std::string(10, ' '));
        EXPECT_TRUE(display.saw("14.230.00 "));
    });
    finish();
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(drive().ran_off_script());
}

TEST_F(FreqEntry, EscAfterTwoDigitsSendsWhatWasTyped) {
    sim();
    drive().keys("F14");
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(take_received(), "F14.      \rRA\r"); });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(FreqEntry, EnterAtOnceSendsBlanksAndShowsTheEmptyMask) {
    sim();
    TextWatch display(56, 5, 10);
    drive().keys("F");
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), "F  .      \rRA\r");
        // The empty mask stood in the display until the record came.
        EXPECT_TRUE(display.saw(kEmptyMask));
        EXPECT_EQ(text(56, 5, 10), "15.000.00 ");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(FreqEntry, LetterShowsTheErrorBoxForAThirdOfASecond) {
    sim();
    TextWatch error(10, 8, 7);
    drive().keys("F1x");
    drive().then([&] { EXPECT_EQ(text(15, 5, 10), "1 .   .   "); });
    drive().key(kbd::kEnter);
    drive().then([&] {
        // The mask kept the digit and nothing of the letter.
        EXPECT_EQ(take_received(), "F1 .      \rRA\r");
        const auto shown = error.first_time_of(" Error ");
        ASSERT_GE(shown, 0);
        EXPECT_EQ(error.attr_when(" Error "), kErrorAttr);
        // Five tick changes of the timer: a little under 0.3 s.
        const auto gone = error.first_time_after(shown, "       ");
        ASSERT_GT(gone, shown);
        EXPECT_GE(gone - shown, 200);
        EXPECT_LE(gone - shown, 300);
        EXPECT_EQ(text(10, 7, 7), "       ");
        EXPECT_EQ(attr(10, 8), kFrameAttr);  // blanks in the panel's colours
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(FreqEntry, MaskIsEmptyAtEveryOpening) {
    sim();
    drive().keys("F14");
    drive().key(kbd::kEnter);
    drive().keys("F");
    drive().then([&] {
        EXPECT_EQ(text(15, 5, 10), kEmptyMask);
        EXPECT_EQ(text(3, 5, 10), "Frequency:");
    });
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(take_received(), "F14.      \rRA\rF  .      \rRA\r"); });
    finish();
    EXPECT_EQ(run(), 0);
}

// With every window identifier taken, the entry box made before still
// opens, and the help page, made per showing, is left out without harm.
TEST_F(FreqEntry, FullWindowTableKeepsTheBoxAndSkipsTheHelpPage) {
    sim();
    std::vector<WINDOW*> taken;
    drive().keys("F");
    drive().key(kbd::kEnter);
    drive().then([&] {
        take_received();
        for (;;) {
            WINDOW* w = nullptr;
            if (create_window(&w, 1, 1) <= 0) break;
            taken.push_back(w);
        }
        EXPECT_FALSE(taken.empty());
    });
    drive().keys("F");
    drive().then([&] { EXPECT_EQ(text(3, 5, 10), "Frequency:"); });
    drive().keys("09");
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(take_received(), "F09.      \rRA\r"); });
    drive().key(kbd::kF1);
    drive().then([&] {
        EXPECT_NE(text(31, 1, 17), "KORVANE HELP FILE");
        EXPECT_EQ(take_received(), "RA\r");
        for (WINDOW*& w : taken) free_window_memory(&w);
    });
    drive().key(kbd::kF1);
    drive().then([&] { EXPECT_EQ(text(31, 1, 17), "KORVANE HELP FILE"); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

// The same entry on the other adapters: retrace-synchronised output on a
// CGA, the monochrome colours on an MDA or a Hercules card.
class FreqEntryOnAdapter : public FreqEntry, public ::testing::WithParamInterface<DisplayProfile> {};

TEST_P(FreqEntryOnAdapter, TypesSendsAndRefuses) {
    pc_reset(GetParam());
    sim();
    drive().keys("F");
    drive().then([&] {
        EXPECT_EQ(text(3, 5, 12), "Frequency:  ");
        EXPECT_EQ(attr(15, 5), (white << 4) | black);
        EXPECT_EQ(attr(3, 5), (blue << 4) | yellow);
    });
    drive().keys("0x9");
    drive().then([&] { EXPECT_EQ(text(15, 5, 10), "09.   .   "); });
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), "F09.      \rRA\r");
        EXPECT_EQ(text(10, 8, 7), "       ");
        EXPECT_EQ(attr(10, 8), (blue << 4) | lwhite);
    });
    finish();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(SNOW, GetParam() == DisplayProfile::kCga ? 1 : 0);
    SNOW = 0;
}

INSTANTIATE_TEST_SUITE_P(Adapters, FreqEntryOnAdapter,
                         ::testing::Values(DisplayProfile::kEga, DisplayProfile::kCga, DisplayProfile::kMda,
                                           DisplayProfile::kHercules));

class MemoryMode : public FreqEntry {};

const std::string kModeText = "   MEMORY MODE   ";

TEST_F(MemoryMode, EveryKeyWithItsBytesAndTexts) {
    sim().receiver().set_channel(1, r8sim::Setup{.freq_10hz = 712345});
    drive().key(kbd::alt('M'));
    drive().then([&] {
        EXPECT_EQ(take_received(), "C");
        EXPECT_EQ(text(40, 24, 17), kModeText);
        EXPECT_EQ(attr(40, 24), kPromptAttr);
    });
    struct Case {
        std::uint16_t key;
        const char* sent;
    };
    const std::vector<Case> cases = {
        {kbd::plain('u'), "U\rRA\r"},  {kbd::plain('U'), "U\rRA\r"}, {kbd::plain('h'), "U\rRA\r"},
        {kbd::plain('H'), "U\rRA\r"},  {kbd::kUp, "U\rRA\r"},        {kbd::plain('d'), "D\rRA\r"},
        {kbd::plain('D'), "D\rRA\r"},  {kbd::plain('p'), "D\rRA\r"}, {kbd::plain('P'), "D\rRA\r"},
        {kbd::kDown, "D\rRA\r"},       {kbd::plain('x'), ""},        {kbd::kRight, ""},
    };
    for (const Case& c : cases) {
        drive().key(c.key);
        drive().then([&, c] {
            EXPECT_EQ(take_received(), c.sent) << kbd::name_of_key(c.key);
            EXPECT_EQ(text(40, 24, 17), kModeText);
        });
    }
    // Net one step up from channel 0, recalled and shown by the poll.
    drive().key(kbd::kUp);
    drive().then([&] {
        take_received();
        EXPECT_EQ(sim_->receiver().current_channel(), 1);
        EXPECT_EQ(text(61, 6, 2), "01");
        EXPECT_EQ(text(56, 5, 10), " 7.123.45 ");
    });
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(take_received(), "F\rRA\r");
        for (int col = 39; col <= 57; ++col) {
            EXPECT_EQ(ch(col, 24), 0xC4) << col;
            EXPECT_EQ(attr(col, 24), kFrameAttr) << col;
        }
        EXPECT_EQ(cursor_at(), std::make_pair(58, 24)) << "after the frame line";
        EXPECT_FALSE(sim_->receiver().memory_mode());
    });
    // Back in the key loop: F opens the frequency entry again.
    drive().keys("F");
    drive().then([&] { EXPECT_EQ(text(3, 5, 10), "Frequency:"); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(drive().ran_off_script());
}

TEST_F(MemoryMode, GAndTwoCharactersRecallAChannel) {
    sim().receiver().set_channel(15, r8sim::Setup{.freq_10hz = 998877});
    drive().key(kbd::alt('M'));
    drive().keys("G");
    drive().then([&] {
        EXPECT_EQ(take_received(), "C");
        EXPECT_EQ(text(40, 24, 17), " Channel-XX      ");
    });
    drive().keys("1");
    drive().then([&] {
        EXPECT_EQ(text(40, 24, 17), " Channel-1X      ");
        // The echo is in the console's normal attribute, the cursor after it.
        EXPECT_EQ(attr(49, 24), 0x07);
        EXPECT_EQ(cursor_at(), std::make_pair(50, 24));
    });
    drive().keys("5");
    drive().then([&] {
        EXPECT_EQ(take_received(), "C15\rRA\r");
        EXPECT_EQ(text(40, 24, 17), kModeText);
        EXPECT_EQ(sim_->receiver().current_channel(), 15);
        EXPECT_EQ(text(56, 5, 10), " 9.988.77 ");
    });
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(take_received(), "F\rRA\r"); });
    finish();
    EXPECT_EQ(run(), 0);
}

// ALT-M, G, 1, Up, G, 2, 3: the scan code that Up owes is memory mode's
// next key, so the receiver steps up a channel before the second recall.
TEST_F(MemoryMode, AnUpTypedSecondStepsUpBeforeTheNextRecall) {
    sim();
    drive().key(kbd::alt('M'));
    drive().then([&] { take_received(); });
    drive().keys("G1");
    drive().key(kbd::kUp);
    drive().keys("G23");
    drive().then([&] {
        EXPECT_EQ(take_received(), std::string("C1\0\rRA\rU\rRA\rC23\rRA\r", 19));
        EXPECT_EQ(text(40, 24, 17), kModeText);
        EXPECT_EQ(sim_->receiver().current_channel(), 23);
    });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

// The two characters after G are taken and echoed as a console does: an
// extended key is a 0 (not echoed) and then its scan code, which a key typed
// second owes to the next console read, memory mode's own; Backspace and Enter move the cursor,
// Ctrl-Enter's LF moves it down and so scrolls the screen up from the status
// row.  The mode text comes back over the echo; the cursor, and what the
// echo put elsewhere, stay.
TEST_F(MemoryMode, TheTypedChannelIsEchoedAsTheConsoleEchoes) {
    sim();
    struct Case {
        const char* name;
        std::vector<std::uint16_t> keys;  // after G
        std::string sent;
        std::pair<int, int> cursor;
        std::function<void()> also = [] {};
    };
    const std::uint16_t kCtrlEnter = kbd::key_by_name("Ctrl-Enter");
    const std::vector<Case> cases = {
        {"digits", {kbd::plain('1'), kbd::plain('5')}, std::string("C15\rRA\r"), {51, 24}},
        {"Up first", {kbd::kUp}, std::string("C\0H\rRA\r", 7), {50, 24}},
        {"Up second", {kbd::plain('1'), kbd::kUp}, std::string("C1\0\rRA\r", 7), {50, 24}},
        // The H that Up typed second owes goes to memory mode's own read:
        // a step up, before the G of this channel.
        {"the owed H steps up", {kbd::plain('5'), kbd::plain('7')}, std::string("U\rRA\rC57\rRA\r"), {51, 24}},
        {"Backspace first", {kbd::kBackspace, kbd::plain('5')}, std::string("C\b5\rRA\r"), {49, 24}},
        {"Enter first", {kbd::kEnter, kbd::plain('7')}, std::string("C\r7\rRA\r"), {1, 24},
         [] {
             EXPECT_EQ(ch(0, 24), '7');
             EXPECT_EQ(attr(0, 24), 0x07);
         }},
        {"Ctrl-Enter first", {kCtrlEnter, kbd::plain('2')}, std::string("C\n2\rRA\r"), {50, 24},
         [] { EXPECT_EQ(text(45, 23, 6), "nel-XX") << "scrolled up a row"; }},
    };
    drive().key(kbd::alt('M'));
    for (const Case& c : cases) {
        drive().then([&] { take_received(); });
        drive().keys("G");
        for (std::uint16_t k : c.keys) drive().key(k);
        drive().then([&, c] {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(take_received(), c.sent);
            EXPECT_EQ(text(40, 24, 17), kModeText);
            EXPECT_EQ(cursor_at(), c.cursor);
            c.also();
        });
    }
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

class ChannelStore : public FreqEntry {};

TEST_F(ChannelStore, ZeroSevenEnterStoresTheSetup) {
    const r8sim::Setup setup{.freq_10hz = 712345, .mode = r8sim::Mode::kCw, .bandwidth = r8sim::Bandwidth::k1_8};
    sim().receiver().set_setup(setup);
    drive().key(kbd::alt('L'));
    drive().then([&] {
        EXPECT_EQ(text(3, 5, 16), "Memory Channel: ");
        EXPECT_EQ(attr(3, 5), kPromptAttr);
        EXPECT_EQ(text(20, 5, 2), "  ");
        EXPECT_EQ(attr(20, 5), kMaskAttr);
        EXPECT_EQ(ch(23, 4), 0xBF);  // 22 columns from (2, 4)
    });
    drive().keys("07");
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), "PR\r07\r");
        EXPECT_EQ(panel().memch[0], 48);
        EXPECT_EQ(panel().memch[1], 55);
        EXPECT_EQ(sim_->receiver().channel(7), setup);
        EXPECT_EQ(text(3, 5, 16), std::string(16, ' '));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelStore, ThreeEnterSendsABlankForTheSecondDigit) {
    sim();
    drive().key(kbd::alt('L'));
    drive().keys("3");
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(take_received(), "PR\r3 \r");
        EXPECT_EQ(panel().memch[0], 51);
        EXPECT_EQ(panel().memch[1], 32);
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelStore, EscAbandonsTheEntryAndSendsNothing) {
    const r8sim::Setup setup{.freq_10hz = 712345, .mode = r8sim::Mode::kCw};
    sim().receiver().set_setup(setup);
    const r8sim::Setup channel42 = sim().receiver().channel(42);
    // A store with Enter first, so memch holds something Esc must not change.
    drive().key(kbd::alt('L'));
    drive().keys("07");
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(take_received(), "PR\r07\r"); });
    for (const char* typed : {"", "3", "42"}) {
        drive().key(kbd::alt('L'));
        drive().keys(typed);
        drive().key(kbd::kEsc);
        drive().then([&, typed] {
            EXPECT_EQ(take_received(), "") << "typed: " << typed;
            EXPECT_EQ(panel().memch[0], '0') << typed;
            EXPECT_EQ(panel().memch[1], '7') << typed;
            // The box is gone and the panel is back.
            EXPECT_EQ(text(3, 5, 16), std::string(16, ' ')) << typed;
        });
    }
    drive().then([&] { EXPECT_EQ(sim_->receiver().channel(42), channel42); });
    // The key loop goes on.
    drive().keys("F");
    drive().then([&] { EXPECT_EQ(text(3, 5, 10), "Frequency:"); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ChannelStore, LetterIsRefusedWithTheErrorBox) {
    sim();
    TextWatch error(10, 8, 7);
    drive().key(kbd::alt('L'));
    drive().keys("a");
    drive().then([&] {
        EXPECT_TRUE(error.saw(" Error "));
        EXPECT_EQ(text(20, 5, 2), "  ");
    });
    drive().keys("42");
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(take_received(), "PR\r42\r"); });
    finish();
    EXPECT_EQ(run(), 0);
}

}  // namespace
