// The help page of F1, the frame of my_box on its three output paths, and
// the closing screen on each kind of adapter.  Screen positions; cells are
// read from the screen device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "rxpanel/tests/panel_fixture.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"

using namespace winlib;
using namespace rxpanel;

namespace {

using paneltest::PanelTest;

int windows_in_use() {
    int n = 0;
    for (int id = 1; id <= kMaxWindows; ++id) n += w_chain[id] != nullptr;
    return n;
}

std::string shown_text(const DisplayView& v, int col, int row, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>(v.cells[(row * v.cols + col + i) * 2]);
    return s;
}

std::uint8_t shown_attr(const DisplayView& v, int col, int row) { return v.cells[(row * v.cols + col) * 2 + 1]; }

// ---------------------------------------------------------------- F1

class HelpPage : public PanelTest {
  protected:
    void finish() {
        drive().key(kbd::alt('X'));
        drive().key(kbd::kEnter);
    }
};

struct HelpText {
    int col, row;
    const char* text;
};

// Every line of the page, the title and the bottom line centred.
const std::vector<HelpText> kHelpLines = {
    {31, 1, "KORVANE HELP FILE"},
    {2, 2, "From the base menu, pressing the highlighted letters alone will activate the"},
    {2, 3, "function. Pressing ESC from any additional function or additional menu will"},
    {2, 4, "exit that function or menu. Some functions are activated by holding down the"},
    {2, 5, "ALT key while simultaneously pressing an additional key."},
    {3, 7, "ALT-C  -Changes the COM port. Possibilities are COM1 COM2 COM3 and COM4"},
    {3, 8, "        The file R8INIT.IN1 must be in the same directory"},
    {3, 9, "        If not, press ALT-C until correct. Then ALT-X to Exit and re-enter"},
    {3, 10, "        program normally. Or ALT-S to suspend and SPACE to reset program."},
    {3, 11, "ALT-D  -Saves current radio information to diskfile QSL.LOG"},
    {3, 12, "        prompts for a short memo, pressing RETURN files the information."},
    {3, 13, "ALT-L  -Loads current radio setup to a memmory channel."},
    {3, 14, "        Prompts for the channel you want."},
    {3, 15, "        Pressing ENTER stuffs it to the radio and exits."},
    {3, 16, "        ESC aborts the operation and returns to main menu."},
    {3, 17, "ALT-M  -Switches into memory mode. Pressing U or \x18 -up one channel."},
    {3, 18, "        Pressing D or \x19 -down one channel. ESC exits memory mode."},
    {3, 19, "        Pressing G prompts for the memory channel and jumps to it directly."},
    {3, 20, "ALT-S  -Suspends program control of the radio."},
    {3, 21, "        (Pressing the spacebar will resume program control of the radio."},
    {3, 22, "ALT-X  -Exits the program."},
    {3, 23, "F4 -On the air now. Up/Dn/PgUp/PgDn tune, Left/Right the step. F takes 5.95"},
    {23, 24, "PRESS ANY KEY TO EXIT THIS SCREEN"},
};

TEST_F(HelpPage, ShowsItsTextsAndClosesAtTheFirstKeyCode) {
    sim();
    int windows = 0;
    drive().then([&] {
        windows = windows_in_use();
        EXPECT_EQ(ch(42, 4), 0xDA);  // the frame of my_box, drawn at start-up
    });
    drive().key(kbd::kF1);
    drive().then([&] {
        for (const HelpText& h : kHelpLines) {
            EXPECT_EQ(text(h.col, h.row, static_cast<int>(std::strlen(h.text))), h.text) << h.row;
            EXPECT_EQ(attr(h.col, h.row), 0x1F) << h.row;
        }
        EXPECT_EQ(text(1, 6, 78), std::string(78, ' '));
        // The free row below the keys holds one line, blanks around it.
        EXPECT_EQ(text(1, 23, 2), "  ");
        EXPECT_EQ(text(78, 23, 1), " ");
        EXPECT_EQ(ch(0, 0), 0xC9);
        EXPECT_EQ(ch(79, 0), 0xBB);
        EXPECT_EQ(ch(0, 24), 0xC8);
        EXPECT_EQ(ch(79, 24), 0xBC);
        EXPECT_EQ(attr(0, 0), 0x1E);   // frame yellow on blue
        EXPECT_EQ(attr(40, 6), 0x17);  // blanks white on blue
        EXPECT_EQ(take_received(), "");
    });
    // Down is an extended key: 0, then 80 ("P", the preamplifier menu's key).
    drive().key(kbd::kDown);
    drive().then([&] {
        EXPECT_EQ(text(25, 7, 5), "PoweR");
        EXPECT_EQ(text(3, 24, 4), "COM1");
        EXPECT_EQ(ch(33, 7), 0x04);
        // Only the status request: no menu took the second code.
        EXPECT_EQ(take_received(), "RA\r");
        EXPECT_EQ(windows_in_use(), windows);
        // The frame drawn straight onto the screen does not come back.
        EXPECT_EQ(ch(42, 4), ' ');
    });
    drive().key(kbd::kF1);
    drive().then([&] { EXPECT_EQ(text(31, 1, 17), "KORVANE HELP FILE"); });
    drive().key(kbd::plain('q'));
    drive().then([&] {
        EXPECT_EQ(take_received(), "RA\r");
        EXPECT_EQ(windows_in_use(), windows);
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(HelpPage, CursorIsHiddenOnThePageAndVisibleAfterIt) {
    sim();
    drive().then([&] { EXPECT_FALSE(cursor_visible()) << "the panel hides the cursor"; });
    drive().key(kbd::kF1);
    drive().then([&] {
        EXPECT_EQ(text(31, 1, 17), "KORVANE HELP FILE");
        EXPECT_FALSE(cursor_visible());
    });
    drive().key(kbd::kEnter);
    drive().then([&] {
        EXPECT_EQ(text(25, 7, 5), "PoweR");
        EXPECT_TRUE(cursor_visible());
    });
    // A second showing ends the same way.
    drive().key(kbd::kF1);
    drive().then([&] { EXPECT_FALSE(cursor_visible()); });
    drive().key(kbd::plain('q'));
    drive().then([&] { EXPECT_TRUE(cursor_visible()); });
    finish();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- my_box

class ScreenOnly : public ::testing::Test {
  protected:
    void SetUp() override { start(DisplayProfile::kVga); }
    void TearDown() override {
        BIOS = 0;
        SNOW = 0;
        kbd::clear_keys();
    }
    void start(DisplayProfile p) {
        pump::use_virtual_clock(9LL * 3600 * 1000);
        pc_reset(p);
        kbd::clear_keys();
        BIOS = 0;
        SNOW = 0;
        init_video();
        set_write_page(0);
    }
    static std::vector<std::uint8_t> page(int n) {
        const std::uint8_t* p = video.base + n * screen.regen_len;
        return {p, p + 80 * 25 * 2};
    }
};

TEST_F(ScreenOnly, MyBoxGivesTheSamePictureOnEveryOutputPath) {
    struct Path {
        int bios, snow;
    };
    std::vector<std::vector<std::uint8_t>> pictures;
    for (Path p : {Path{0, 0}, Path{0, 1}, Path{1, 0}}) {
        start(DisplayProfile::kVga);
        BIOS = p.bios;
        SNOW = p.snow;
        EXPECT_EQ(my_box(42, 4, 71, 10, 's', 's', bright + white, blue), 0);
        pictures.push_back(page(0));
    }
    EXPECT_EQ(pictures[0], pictures[1]) << "retrace-synchronised path";
    EXPECT_EQ(pictures[0], pictures[2]) << "BIOS path";

    const DisplayView v = pc_display();
    struct Cell {
        int col, row;
        std::uint8_t ch;
    };
    for (Cell c : {Cell{42, 4, 0xDA}, Cell{43, 4, 0xC4}, Cell{70, 4, 0xC4}, Cell{71, 4, 0xBF}, Cell{42, 5, 0xB3},
                   Cell{71, 9, 0xB3}, Cell{42, 10, 0xC0}, Cell{56, 10, 0xC4}, Cell{71, 10, 0xD9}}) {
        EXPECT_EQ(shown_text(v, c.col, c.row, 1)[0], static_cast<char>(c.ch)) << c.col << "," << c.row;
        EXPECT_EQ(shown_attr(v, c.col, c.row), 0x1F) << c.col << "," << c.row;
    }
    // The inside and the cells around it are not touched.
    EXPECT_EQ(shown_attr(v, 43, 5), 0x07);
    EXPECT_EQ(shown_attr(v, 41, 4), 0x07);
    EXPECT_EQ(shown_attr(v, 72, 10), 0x07);
}

TEST_F(ScreenOnly, MyBoxDoubleLines) {
    EXPECT_EQ(my_box(0, 0, 79, 24, 'd', 'D', yellow, blue), 0);
    const DisplayView v = pc_display();
    EXPECT_EQ(static_cast<std::uint8_t>(shown_text(v, 0, 0, 1)[0]), 0xC9);
    EXPECT_EQ(static_cast<std::uint8_t>(shown_text(v, 79, 24, 1)[0]), 0xBC);
    EXPECT_EQ(static_cast<std::uint8_t>(shown_text(v, 0, 12, 1)[0]), 0xBA);
    EXPECT_EQ(shown_attr(v, 0, 12), 0x1E);
}

TEST_F(ScreenOnly, MyBoxRowBufferHoldsAtMost131Columns) {
    // On the paths that build a row, a wider frame would overrun the buffer:
    // it is refused and nothing is drawn.
    for (int path : {0, 1}) {
        start(DisplayProfile::kVga);
        BIOS = path;
        SNOW = 1 - path;
        const auto before = page(0);
        EXPECT_EQ(my_box(0, 0, 131, 2, 's', 's', white, blue), -1) << path;
        EXPECT_EQ(page(0), before) << path;
        EXPECT_EQ(my_box(0, 0, 79, 2, 's', 's', white, blue), 0) << path;
    }
}

// ---------------------------------------------------------------- closing screen

class ClosingScreen : public ScreenOnly {
  protected:
    struct Seen {
        std::uint16_t start;
        std::uint8_t row_scan;
        bool operator==(const Seen&) const = default;
    };
    // Runs r8final; at 5 s (virtual) takes what the display shows and
    // presses a key.
    void run_final() {
        seen_.clear();
        const int watch = pump::every_pass([this] {
            const Seen s{pc_crt_start_address(), pc_crtc_register(0x08)};
            if (seen_.empty() || seen_.back().start != s.start || seen_.back().row_scan != s.row_scan)
                seen_.push_back(s);
        });
        pump::after_ms(5000, [this] {
            shown_ = pc_display();
            std::memcpy(cells_.data(), shown_.cells, cells_.size());
            shown_.cells = cells_.data();
            active_page_ = peekb(bda::kSeg, bda::kActivePage);
            EXPECT_TRUE(kbd::push_key(kbd::kEnter));
        });
        r8final();
        pump::unwatch(watch);
    }
    void expect_texts() {
        const DisplayView& v = shown_;
        EXPECT_EQ(shown_text(v, 32, 7, 16), " ** KORVANE **  ");
        EXPECT_EQ(shown_text(v, 27, 23, 25), "Press Any Key to Continue");
        EXPECT_EQ(shown_text(v, 14, 8, 51), "                 (version 2.0)                     ");
        EXPECT_EQ(shown_text(v, 2, 6, 75), std::string(74, static_cast<char>(0xC4)) + " ");
        // The banner: five rows of 74 block characters and blanks from column 3.
        for (int row = 1; row <= 5; ++row) {
            const std::string b = shown_text(v, 3, row, 74);
            EXPECT_EQ(b[0], ' ') << row;
            for (char c : b) {
                const auto u = static_cast<std::uint8_t>(c);
                EXPECT_TRUE(u == ' ' || u == 0xDB || u == 0xDC || u == 0xDD || u == 0xDF) << row;
            }
            EXPECT_NE(b.find(static_cast<char>(0xDB)), std::string::npos) << row;
            // Red on blue in colour; where both are black, bright on black.
            EXPECT_EQ(shown_attr(v, 3, row), v.mono ? 0x0F : (blue << 4) | red) << row;
        }
        for (int row : {14, 15, 16, 17, 18, 20}) {
            EXPECT_NE(shown_text(v, 14, row, 51), std::string(51, ' ')) << row;
            EXPECT_EQ(shown_attr(v, 14, row), (blue << 4) | yellow) << row;
        }
        EXPECT_EQ(shown_attr(v, 0, 0), (blue << 4) | blue);
        EXPECT_EQ(shown_attr(v, 32, 7), (blue << 4) | lwhite);
        EXPECT_EQ(shown_text(v, 0, 12, 80), std::string(80, ' '));
    }
    // The frame steps of smooth_scroll(lines, 6) from start address 48 and
    // row scan 0 with character rows of char_ht lines: what each writes.
    static std::vector<Seen> frame_steps(int lines, int char_ht) {
        std::vector<Seen> out;
        for (int done = 0; done < lines; done += 6)
            out.push_back({static_cast<std::uint16_t>(48 + done / char_ht * 80),
                           static_cast<std::uint8_t>(done % char_ht)});
        return out;
    }
    // What the display went through from the first step on.
    std::vector<Seen> steps_seen() const {
        auto first = std::find_if(seen_.begin(), seen_.end(), [](const Seen& s) { return s.start == 48; });
        return {first, seen_.end()};
    }
    void expect_restored() {
        EXPECT_EQ(peekb(bda::kSeg, bda::kActivePage), 0);
        EXPECT_EQ(pc_crt_start_address(), 0);
    }
    std::vector<Seen> seen_;
    DisplayView shown_{};
    std::array<std::uint8_t, 80 * 25 * 2> cells_{};
    int active_page_ = -1;
};

TEST_F(ClosingScreen, RollsInOnAVga) {
    start(DisplayProfile::kVga);
    run_final();
    expect_texts();
    // 400 scan lines of 16-line rows in steps of 6, one per retrace: the
    // last stands 24 rows and 12 lines on, which the display rounds to
    // page 1 itself.
    EXPECT_EQ(steps_seen(), frame_steps(400, 16));
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_.back().start, 1968);
    EXPECT_EQ(seen_.back().row_scan, 12);
    expect_restored();
}

TEST_F(ClosingScreen, RollsInOnAnEga) {
    start(DisplayProfile::kEga);
    run_final();
    expect_texts();
    // 350 scan lines of 14-line rows: 24 rows and 12 lines.
    EXPECT_EQ(steps_seen(), frame_steps(350, 14));
    EXPECT_EQ(frame_steps(350, 14).size(), 59u);
    ASSERT_FALSE(seen_.empty());
    EXPECT_EQ(seen_.back().start, 1968);
    EXPECT_EQ(seen_.back().row_scan, 12);
    expect_restored();
}

TEST_F(ClosingScreen, ShownAsPageOneOnCgaAndMonochrome) {
    for (DisplayProfile p : {DisplayProfile::kCga, DisplayProfile::kMda, DisplayProfile::kHercules}) {
        SCOPED_TRACE(static_cast<int>(p));
        start(p);
        run_final();
        EXPECT_EQ(active_page_, 1);
        expect_texts();
        for (const Seen& s : seen_) EXPECT_EQ(s.row_scan, 0);
        expect_restored();
    }
}

}  // namespace
