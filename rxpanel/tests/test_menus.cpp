// The ten setting menus and the step key end to end: each popup's place,
// title, items and hot characters, the bytes each pick sends, the slots it
// marks, staying open, Esc, the bar's movement, repeated openings.
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "pump/pump.h"

using namespace winlib;
using namespace rxpanel;

namespace paneltest {
namespace {

constexpr int kLeft = 3, kTop = 4;          // popup's top-left frame corner
constexpr std::uint8_t kFrameAttr = 0x1E;   // yellow on blue
constexpr std::uint8_t kItemAttr = 0x07;    // light grey on black
constexpr std::uint8_t kHotAttr = 0x0E;     // yellow on black
constexpr std::uint8_t kBarAttr = 0x70;     // black on light grey
constexpr std::uint8_t kPanelAttr = 0x17;

// The hot value is an index into text and must name the letter that picks the item. In "    LSB"
// it is 4, the L, which the popup shows at column 3 + 1 + 4 = 8.
struct Item {
    const char* text;
    int hot;
    const char* bytes;  // what the pick sends
    // Slot order belongs to the group, not to the wording: Off is slot 0 for the notch but slot 1
    // for the synchro. The -1 skips the direct slot check for the mode menu, whose picks also send
    // RA.
    int slot;           // marked slot of the group, -1 none
};

// Width and height count the frame. Height is the number of items plus 2, and width is the longest
// item text plus 2, so the five bandwidth rows with "0.5 KHz" give 9 by 7. An added or lengthened
// item needs these numbers changed too.
struct MenuCase {
    const char* name;
    char key;
    const char* title;
    int tcol;
    int width, height;
    SlotGroup group;
    char marker;
    std::vector<Item> items;
};

// An odd capital as in "oFf" shows the hot letter where On already uses O. The power menu is left
// out because it closes after one pick, while the tests run on this table expect the popup to stay
// open.
const MenuCase kMenus[] = {
    {"modemenu", 'M', " MODES ", 1, 9, 8, slots::kMode, 0x04,
     {{"     AM", 5, "M6\rRA\r", -1}, {"     FM", 5, "M5\rRA\r", -1}, {"     CW", 5, "M4\rRA\r", -1},
      {"   RTTY", 3, "M3\rRA\r", -1}, {"    LSB", 4, "M2\rRA\r", -1}, {"    USB", 4, "M1\rRA\r", -1}}},
    {"bandwidth", 'W', " BW ", 2, 9, 7, slots::kBandwidth, 0x04,
     {{" 6 KHz", 1, "W6\r", 0}, {" 4 KHz", 1, "W4\r", 1}, {" 2 KHz", 1, "W2\r", 2}, {" 1 KHz", 1, "W1\r", 3},
      {"0.5 KHz", 2, "W0\r", 4}}},
    {"agcmenu", 'G', " AGC ", 1, 9, 5, slots::kAgc, 0x04,
     {{" Off  ", 1, "AO\r", 0}, {" Slow  ", 1, "AS\r", 1}, {" Fast  ", 1, "AF\r", 2}}},
    {"gainmenu", 'P', " PREAMP ", 1, 10, 5, slots::kGain, 0x04,
     {{" Off    ", 1, "G0\r", 0}, {" Attn   ", 1, "G-\r", 1}, {" Preamp ", 1, "G+\r", 2}}},
    {"blankermenu", 'B', " NOISE BLANKER ", 1, 17, 5, slots::kBlanker, 0x04,
     {{" Off    ", 1, "BF\r", 0}, {" Narrow        ", 1, "BN\r", 1}, {" Wide ", 1, "BW\r", 2}}},
    {"vfomenu", 'V', " VFO ", 1, 7, 4, slots::kVfo, 0x04, {{" A   ", 1, "VA\rRA\r", 0}, {" B", 1, "VB\rRA\r", 1}}},
    {"antmenu", 'A', " ANT ", 1, 7, 4, slots::kAntenna, 0x04, {{" 1   ", 1, "A1\r", 0}, {" 2", 1, "A2\r", 1}}},
    {"notchmenu", 'N', " NOTCH STATUS ", 1, 16, 4, slots::kNotch, static_cast<char>(0xF9),
     {{" oFf          ", 2, "NF\r", 0}, {" On ", 1, "NO\r", 1}}},
    {"synchromenu", 'Y', " SYNCHRO ", 1, 11, 4, slots::kSynchro, 0x04,
     {{" On      ", 1, "SO\r", 0}, {" oFf     ", 2, "SF\r", 1}}},
};

class MenuTest : public PanelTest, public ::testing::WithParamInterface<MenuCase> {
  protected:
    // The popup as the menu shows it, with the bar on item `bar`.
    void expect_popup(const MenuCase& m, int bar) {
        // These are the single-line corners of code page 437. For the bandwidth menu, 9 by 7, the
        // right edge falls on column 3 + 9 - 1 = 11 and the bottom on row 4 + 7 - 1 = 10.
        EXPECT_EQ(ch(kLeft, kTop), 0xDA);
        EXPECT_EQ(ch(kLeft + m.width - 1, kTop), 0xBF);
        EXPECT_EQ(ch(kLeft, kTop + m.height - 1), 0xC0);
        EXPECT_EQ(ch(kLeft + m.width - 1, kTop + m.height - 1), 0xD9);
        EXPECT_EQ(attr(kLeft, kTop), kFrameAttr);
        // Nothing of the popup beyond its size.
        EXPECT_NE(ch(kLeft + m.width, kTop), 0xBF);
        EXPECT_EQ(text(kLeft + m.tcol, kTop, static_cast<int>(std::string(m.title).size())), m.title);
        EXPECT_EQ(attr(kLeft + m.tcol, kTop), kFrameAttr);
        for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
            const Item& it = m.items[i];
            int row = kTop + 1 + i;
            SCOPED_TRACE(it.text);
            EXPECT_EQ(text(kLeft + 1, row, static_cast<int>(std::string(it.text).size())), it.text);
            int hot_col = kLeft + 1 + it.hot;
            // The plain colour must be read from a cell that does not hold the hot character, so
            // an item with its hot character at index 0 would be read one column further right.
            int plain_col = it.hot == 0 ? kLeft + 2 : kLeft + 1;
            // On the bar's row just the plain cell is compared. The hot character's colour is
            // checked on the other rows.
            if (i == bar) {
                EXPECT_EQ(attr(plain_col, row), kBarAttr);
            } else {
                EXPECT_EQ(attr(plain_col, row), kItemAttr);
                EXPECT_EQ(attr(hot_col, row), kHotAttr);
            }
        }
        EXPECT_EQ(text(40, 24, 19), " Press ESC to exit ");
        EXPECT_EQ(attr(40, 24), 0x1F);
    }

    void expect_closed(const MenuCase& m) {
        // The whole rectangle must be blank in the panel's colour, so this works only while the
        // panel itself has nothing drawn under the popup.
        for (int r = kTop; r < kTop + m.height; ++r)
            for (int c = kLeft; c < kLeft + m.width; ++c) {
                EXPECT_EQ(ch(c, r), ' ') << c << "," << r;
                EXPECT_EQ(attr(c, r), kPanelAttr) << c << "," << r;
            }
        EXPECT_EQ(text(40, 24, 19), std::string(19, '\xC4'));
        EXPECT_EQ(attr(40, 24), 0x1F);
    }

    void expect_slots(const MenuCase& m, int marked) {
        for (int i = 0; i < static_cast<int>(m.group.size()); ++i) {
            const Slot& s = m.group[i];
            // The marker is a char, and 0xF9 is negative where char is signed. Without the cast it
            // would become -7 and not match the 0 to 255 value read from the screen.
            EXPECT_EQ(ch(s.col, s.row), i == marked ? static_cast<std::uint8_t>(m.marker) : ' ') << i;
            EXPECT_EQ(attr(s.col, s.row), kMarkAttr) << i;
        }
    }
};

TEST_P(MenuTest, PopupItemsBytesSlotsStayOpenAndEsc) {
    const MenuCase& m = GetParam();
    sim();
    drive().key(kbd::plain(m.key));
    drive().then([&] {
        expect_popup(m, 0);
        EXPECT_FALSE(cursor_visible());
    });
    for (int i = 0; i < static_cast<int>(m.items.size()); ++i) {
        const Item& it = m.items[i];
        // Even items are picked in upper case and odd ones in lower case, so the mode menu gets A,
        // f, C, r, L, u. Digits pass through unchanged: the last bandwidth item is picked with 5
        // although it sends W0.
        char hot = it.text[it.hot];
        // Hot keys in either case.
        drive().key(kbd::plain(i % 2 ? static_cast<char>(std::tolower(hot)) : static_cast<char>(std::toupper(hot))));
        // The steps are queued here and carried out by run(), after the loop has ended, so i has
        // to be captured by value. Taking the received bytes in each step keeps one pick's bytes
        // out of the next comparison.
        drive().then([&, i] {
            SCOPED_TRACE(it.text);
            EXPECT_EQ(take_received(), it.bytes);
            if (it.slot >= 0) expect_slots(m, it.slot);
            expect_popup(m, i);  // still open, the bar on the pick
        });
    }
    drive().key(kbd::kEsc);
    drive().then([&] {
        expect_closed(m);
        EXPECT_EQ(take_received(), "");
        EXPECT_FALSE(cursor_visible());
    });
    // Esc straight after opening sends nothing.
    drive().key(kbd::plain(m.key));
    drive().key(kbd::kEsc);
    drive().then([&] {
        expect_closed(m);
        EXPECT_EQ(take_received(), "");
    });
    drive().quit();
    run();
}

TEST_P(MenuTest, BarWrapsAroundAndIgnoresPageKeys) {
    const MenuCase& m = GetParam();
    const int last = static_cast<int>(m.items.size()) - 1;
    sim();
    drive().key(kbd::plain(m.key));
    // The bar starts on the first item, so Up must wrap to the last one, and the Down after it
    // must wrap back to the first.
    drive().key(kbd::kUp);
    drive().then([&] { expect_popup(m, last); });
    drive().key(kbd::kDown);
    drive().then([&] { expect_popup(m, 0); });
    drive().key(kbd::kEnd);
    // PgUp follows End and PgDn follows Home on purpose: from that end of the list a paging key
    // that worked would move the bar and be noticed.
    drive().key(kbd::kPgUp);
    drive().then([&] { expect_popup(m, last); });
    drive().key(kbd::kHome);
    drive().key(kbd::kPgDn);
    drive().then([&] {
        expect_popup(m, 0);
        EXPECT_EQ(take_received(), "");
    });
    drive().key(kbd::kDown);
    drive().key(kbd::kEnter);
    // Item 1 exists in every row of the table. For the VFO menu, Down and Enter must send "VB" CR
    // "RA" CR, and nothing from the movements before.
    drive().then([&] { EXPECT_EQ(take_received(), m.items[1].bytes); });
    drive().key(kbd::kEsc);
    drive().quit();
    run();
}

// The name function puts the menu's name into the test name, so the names in the table must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Menus, MenuTest, ::testing::ValuesIn(kMenus),
                         [](const auto& p) { return std::string(p.param.name); });

// A key pressed while a received byte waits goes to the receiver, not to
// the menu: the mode menu looks once at opening.
TEST_F(PanelTest, KeyPassThroughAtOpeningSendsTheKeyToTheReceiver) {
    drive().then([&] {
        sim().inject("\n");
        // The wait is bounded at 200 turns of 5 ms, about a second. If the byte does not arrive,
        // the assertion below leaves this step before the keys are pushed.
        for (int i = 0; i < 200 && r8::rx_waiting() == 0; ++i) pump::wait(5);
        ASSERT_EQ(r8::rx_waiting(), 1u);
        // Both keys are pushed in one step, so the second is already waiting when M opens the
        // menu. The letter a is also the hot key of AM: had the menu taken it, "M6" CR "RA" CR
        // would arrive instead of a bare "a".
        EXPECT_TRUE(kbd::push_key(kbd::plain('M')));
        EXPECT_TRUE(kbd::push_key(kbd::plain('a')));
    });
    drive().then([&] {
        EXPECT_EQ(take_received(), "a");
        EXPECT_EQ(r8::rx_waiting(), 0u);
        EXPECT_EQ(text(kLeft + 1, kTop, 7), " MODES ");
        EXPECT_EQ(attr(kLeft + 1, kTop + 1), kBarAttr);  // nothing picked
    });
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(take_received(), ""); });
    drive().quit();
    run();
}

// ---------------------------------------------------------------- power

TEST_F(PanelTest, PowerOnMarksOnAndRedrawsFromTheReceiver) {
    // The receiver starts switched off, so the power and the record checked below can come only
    // from the On pick.
    sim().receiver().set_power(false);
    drive().key(kbd::plain('R'));
    drive().then([&] {
        EXPECT_EQ(text(kLeft + 1, kTop, 7), " POWER ");
        EXPECT_EQ(text(kLeft + 1, kTop + 1, 7), " On    ");
        EXPECT_EQ(text(kLeft + 1, kTop + 2, 6), " oFf  ");
        EXPECT_EQ(ch(kLeft + 8, kTop + 3), 0xD9);  // 9 x 4
        EXPECT_EQ(attr(kLeft + 2, kTop + 1), kBarAttr);
        EXPECT_EQ(attr(kLeft + 3, kTop + 2), kHotAttr);
    });
    drive().key(kbd::plain('o'));
    drive().then([&] {
        EXPECT_EQ(take_received(), "PO\rRA\r");
        EXPECT_EQ(ch(33, 7), 0x04);
        EXPECT_EQ(ch(33, 8), ' ');
        EXPECT_EQ(text(56, 5, 6), "15.000");  // the record arrived
        EXPECT_EQ(ch(3, 4), ' ');            // one pick: closed
        EXPECT_EQ(text(40, 24, 19), std::string(19, '\xC4'));
        EXPECT_FALSE(cursor_visible());
        EXPECT_TRUE(sim().receiver().power());
    });
    drive().quit();
    run();
}

TEST_F(PanelTest, PowerOffBlanksEveryIndicatorButChannelAndOffMark) {
    sim().receiver().set_memory_mode(true);
    sim().receiver().set_current_channel(37);
    // The indicators have to be lit before the power goes off, or finding them blank afterwards
    // would prove nothing.
    drive().keys("Mc");  // a record on the panel first
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(text(61, 6, 2), "37");
        EXPECT_EQ(ch(52, 8), 0x04);  // CW
        take_received();
    });
    drive().keys("Rf");
    drive().then([&] {
        // Off is sent alone, without the RA that follows On, so the blanking is the panel's own
        // work and not the effect of a new record.
        EXPECT_EQ(take_received(), "PF\r");
        EXPECT_EQ(ch(33, 7), ' ');
        EXPECT_EQ(ch(33, 8), 0x04);
        // This list must not contain the power marks, because the Off mark at (33, 8) has just
        // been expected to be lit.
        for (const NamedSlot& s : all_slots()) EXPECT_EQ(ch(s.slot.col, s.slot.row), ' ') << s.group;
        EXPECT_EQ(text(56, 5, 10), std::string(10, ' '));
        EXPECT_EQ(text(66, 5, 4), "MHz.");
        EXPECT_EQ(text(61, 6, 2), "37");
        EXPECT_FALSE(sim().receiver().power());
    });
    drive().quit();
    run();
}

TEST_F(PanelTest, PowerEscSendsNothingAndShowsTheCursor) {
    sim();
    drive().key(kbd::plain('r'));
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(take_received(), "");
        EXPECT_EQ(ch(3, 4), ' ');
        EXPECT_EQ(text(40, 24, 19), std::string(19, '\xC4'));
        // The cursor is visible again here, whereas after Esc the menus of the table leave it
        // hidden.
        EXPECT_TRUE(cursor_visible());
    });
    drive().quit();
    run();
}

// ---------------------------------------------------------------- notch marker, step, openings

TEST_F(PanelTest, NotchMarkerIsRedrawnByTheNextRecord) {
    sim();
    drive().keys("No");
    drive().then([&] {
        // The pick itself draws 0xF9. The record that follows the mode pick replaces it with 0x04
        // in the same slot, which shows that the mark then comes from the receiver's state.
        EXPECT_EQ(ch(70, 21), 0xF9);
        EXPECT_EQ(ch(70, 20), ' ');
    });
    drive().key(kbd::kEsc);
    drive().keys("Ma");  // AM: the record shows the notch on
    drive().then([&] {
        EXPECT_EQ(take_received(), "NO\rM6\rRA\r");
        EXPECT_EQ(ch(70, 21), 0x04);
        EXPECT_EQ(ch(70, 20), ' ');
    });
    drive().key(kbd::kEsc);
    drive().quit();
    run();
}

TEST_F(PanelTest, StepSendsStWithoutPopupAndFollowsTheReceiver) {
    sim();
    drive().key(kbd::plain('s'));
    drive().then([&] {
        EXPECT_EQ(take_received(), "ST\r");
        EXPECT_EQ(ch(3, 4), ' ');
        EXPECT_EQ(text(40, 24, 19), std::string(19, '\xC4'));
        EXPECT_TRUE(sim().receiver().fine_step());
        // The new frequency is injected rather than asked for, so it can reach the screen only if
        // the step key has left a poll running. "15.00500" is shown as "15.005.00" and a blank,
        // ten cells in all.
        sim().inject(record(' ', "00", "28998", "15.00500"));
    });
    drive().then([&] { EXPECT_EQ(text(56, 5, 10), "15.005.00 "); });
    drive().quit();
    run();
}

int windows_in_use() {
    int n = 0;
    // Window numbers start at 1, so entry 0 is not counted.
    for (int i = 1; i <= kMaxWindows; ++i)
        if (w_chain[i]) ++n;
    return n;
}

TEST_F(PanelTest, MenuOpenedFiveHundredTimesStillWorks) {
    int before = 0;
    sim();
    drive().then([&] {
        // The count is taken inside a step, with the panel already running, so that windows it
        // holds itself are part of the baseline.
        before = windows_in_use();
        std::vector<std::uint16_t> keys;
        for (int i = 0; i < 500; ++i) {
            // The two menus alternate, 250 openings each, and Esc follows each opening. A window
            // left behind by a close would raise the count above the baseline checked afterwards.
            keys.push_back(kbd::plain(i % 2 ? 'W' : 'n'));
            keys.push_back(kbd::kEsc);
        }
        kbd::script_keys(keys);
    });
    drive().key(kbd::plain('W'));
    drive().then([&] {
        EXPECT_EQ(windows_in_use(), before + 1);
        EXPECT_EQ(text(kLeft + 2, kTop, 4), " BW ");
        // Four of the five items begin with a blank and just "0.5 KHz" begins with 0, so the first
        // column alone shows that the rows are in place.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ch(kLeft + 1, kTop + 1 + i), i == 4 ? '0' : ' ');
        EXPECT_EQ(text(kLeft + 1, kTop + 5, 7), "0.5 KHz");
    });
    drive().key(kbd::plain('2'));
    drive().then([&] {
        // Exactly one command is expected, which also proves that the 500 openings and closings
        // sent nothing.
        EXPECT_EQ(take_received(), "W2\r");
        EXPECT_EQ(ch(37, 14), 0x04);
    });
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(windows_in_use(), before); });
    drive().quit();
    run();
}

}  // namespace
}  // namespace paneltest
