// Window scrolling and panning, and the hardware scrolling of the display
// through the CRT controller.
#include "winlib/tests/ui_fixture.h"

using namespace winlib;

namespace ui_test {
namespace {

using ScrollTest = UiTest;

// A bordered window whose working area (6 x rows) holds 'a', 'b', ... by row.
WINDOW* lettered_window(int rows) {
    // The frame takes two columns and two rows, which leaves 6 x rows.
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 8, rows + 2), 0);
    BORDER b{7, 0, 's', 's'};
    border_window(w, &b, 's', 's', 7, 0);
    // Window coordinates include the frame, hence the offset of 1 in both directions.
    for (int r = 0; r < rows; ++r) w_prints(w, 1, 1 + r, 7, 0, std::string(6, char('a' + r)).c_str());
    return w;
}

// A positive n moves the rows up and a negative one down: 4 rows with n = 1 turn "abcd" into "bcd
// ", with -3 into "   a".
struct CellScrollCase {
    int rows;
    int n;
    const char* expect;  // first character of each working-area row after
};

class CellScrollTable : public ScrollTest, public ::testing::WithParamInterface<CellScrollCase> {};

TEST_P(CellScrollTable, MovesRowsAndBlanksTheRest) {
    const auto& c = GetParam();
    WINDOW* w = lettered_window(c.rows);
    // Colours 14 on 1 differ from the 7 on 0 of the text, so the attribute 0x1E (1 << 4 | 14)
    // proves that a blank was newly written. Without a virtual screen the result is 0.
    EXPECT_EQ(scroll_window(w, c.n, 14, 1), 0);
    std::string got;
    for (int r = 0; r < c.rows; ++r) {
        const cell_t first = work(w, 0, unsigned(r));
        got += static_cast<char>(cell_char(first));
        if (cell_char(first) == ' ') {
            EXPECT_EQ(cell_attr(first), 0x1E) << "row " << r;
        }
        // Column 5 is the last of the working area. Comparing it with column 0 shows that the row
        // moved over its full width.
        EXPECT_EQ(cell_char(work(w, 5, unsigned(r))), cell_char(first)) << "the whole row moves";
    }
    EXPECT_EQ(got, c.expect);
    // Column 7 is the right border, and 0xB3 is the single vertical line of the PC character set.
    EXPECT_EQ(cell_char(win(w, 7, 1)), 0xB3) << "the frame is not touched";
}

// Distances equal to the height and beyond it, such as 100 for 4 rows, must blank everything, and
// 0 must change nothing.
INSTANTIATE_TEST_SUITE_P(Rows, CellScrollTable,
                         ::testing::Values(CellScrollCase{2, 3, "  "}, CellScrollCase{2, -3, "  "},
                                           CellScrollCase{2, 2, "  "}, CellScrollCase{4, 1, "bcd "},
                                           CellScrollCase{4, -1, " abc"}, CellScrollCase{4, 2, "cd  "},
                                           CellScrollCase{4, -3, "   a"}, CellScrollCase{4, 0, "abcd"},
                                           CellScrollCase{4, 100, "    "},
                                           CellScrollCase{4, -100, "    "}));

TEST_F(ScrollTest, ScrollingADisplayedWindowShowsIt) {
    WINDOW* w = lettered_window(3);
    EXPECT_EQ(display_window(w, 0, 0, 1), 0);
    // No further display call follows, so the scroll itself has to bring the video memory up to
    // date. Rows a, b, c become b, c and a blank one.
    scroll_window(w, 1, 7, 0);
    EXPECT_EQ(text_at(1, 1, 6), "bbbbbb");
    EXPECT_EQ(text_at(1, 3, 6), "      ");
}

TEST_F(ScrollTest, ScrollingKeepsTheCursorStateItFound) {
    WINDOW* w = lettered_window(3);
    curs(0);
    scroll_window(w, 1, 7, 0);
    EXPECT_EQ(video.csize, 0) << "a hidden cursor stays hidden";
    curs(1);
    const int shape = video.csize;
    // If the visible shape were 0, the last comparison could not tell a restored cursor from a
    // hidden one.
    ASSERT_NE(shape, 0);
    scroll_window(w, 1, 7, 0);
    EXPECT_EQ(video.csize, shape) << "a visible cursor comes back";
}

// wfrow is the expected first visible row, both as the result of scroll_window and in the virtual
// screen.
struct ViewScrollCase {
    unsigned height;  // of the virtual screen; the view is 3 rows
    int start;
    int n;
    int wfrow;
};

class ViewScrollTable : public ScrollTest, public ::testing::WithParamInterface<ViewScrollCase> {};

TEST_P(ViewScrollTable, MovesTheViewWithinTheScreen) {
    const auto& c = GetParam();
    WINDOW* w = lettered_window(3);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 6, int(c.height)), 0);
    // Row r is filled with 'A' + r, so the first visible character tells which row the view starts
    // at. The capitals also set it apart from the window's own small letters.
    for (unsigned r = 0; r < c.height; ++r) vs_prints(vs, 0, int(r), 7, 0, std::string(6, char('A' + r)).c_str());
    w_load_vs(w, vs, 0, c.start);
    // The start is held between 0 and height - 3. With 10 rows the limit is 7: from 0, n = 8 gives
    // 7, and from 5, n = -9 gives 0.
    EXPECT_EQ(scroll_window(w, c.n, 7, 0), c.wfrow);
    EXPECT_EQ(vs->wfrow, c.wfrow);
    EXPECT_EQ(cell_char(work(w, 0, 0)), 'A' + c.wfrow);
}

INSTANTIATE_TEST_SUITE_P(Views, ViewScrollTable,
                         ::testing::Values(ViewScrollCase{10, 0, 1, 1}, ViewScrollCase{10, 0, 7, 7},
                                           ViewScrollCase{10, 0, 8, 7}, ViewScrollCase{10, 5, 50, 7},
                                           ViewScrollCase{10, 5, -2, 3}, ViewScrollCase{10, 5, -5, 0},
                                           ViewScrollCase{10, 5, -9, 0}, ViewScrollCase{10, 4, 0, 4},
                                           // a screen lower than the view stays at its first row
                                           ViewScrollCase{2, 0, 1, 0}));

TEST_F(ScrollTest, PanningNeedsAVirtualScreen) {
    WINDOW* w = lettered_window(2);
    // The copy takes in the frame too, so a refused pan may not touch any cell of the window.
    const std::vector<cell_t> before(w->ptr, w->ptr + w->width * w->height);
    EXPECT_EQ(pan_window(w, 1), -1);
    EXPECT_EQ(std::vector<cell_t>(w->ptr, w->ptr + w->width * w->height), before);
}

struct PanCase {
    unsigned width;  // of the virtual screen; the view is 6 columns
    int start;
    int n;
    int wfcol;
};

class PanTable : public ScrollTest, public ::testing::WithParamInterface<PanCase> {};

TEST_P(PanTable, MovesTheViewAcross) {
    const auto& c = GetParam();
    WINDOW* w = lettered_window(2);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, int(c.width), 2), 0);
    // Letters repeat only after 26 columns, so up to that width the first visible one identifies
    // the column.
    for (unsigned x = 0; x < c.width; ++x) vs_printc(vs, int(x), 0, 7, 0, 'a' + int(x % 26));
    w_load_vs(w, vs, c.start, 0);
    // Works like the vertical case, with width - 6 as the limit: 20 columns allow 14, so panning
    // by 15 stops there. A screen of 4 columns, narrower than the view, stays at 0.
    EXPECT_EQ(pan_window(w, c.n), c.wfcol);
    EXPECT_EQ(cell_char(work(w, 0, 0)), 'a' + c.wfcol);
}

INSTANTIATE_TEST_SUITE_P(Views, PanTable,
                         ::testing::Values(PanCase{20, 0, 1, 1}, PanCase{20, 0, 13, 13}, PanCase{20, 0, 14, 14},
                                           PanCase{20, 0, 15, 14}, PanCase{20, 10, -3, 7},
                                           PanCase{20, 10, -10, 0}, PanCase{20, 10, -11, 0},
                                           PanCase{4, 0, 2, 0}));

// -------------------------------------------------------------- hardware

TEST_F(ScrollTest, StartAddressGoesToTheController) {
    // The controller takes the address in two halves, the high byte in register 0x0C and the low
    // byte in 0x0D. screen.start_addr keeps the same value in memory.
    set_start_addr(0x1234);
    EXPECT_EQ(pc_crt_start_address(), 0x1234);
    EXPECT_EQ(pc_crtc_register(0x0C), 0x12);
    EXPECT_EQ(pc_crtc_register(0x0D), 0x34);
    EXPECT_EQ(screen.start_addr, 0x1234);
}

// Worked for the EGA: 350 lines in steps of 6 take 59 steps, at offsets 0 to 348. 348 is 24 rows
// of 14 plus 12, so the start ends at 48 + 24 * 80 = 1968 with row scan 12. vpel already holds the
// next offset, 18.
struct SmoothCase {
    DisplayProfile profile;
    int char_ht;
    int lines;
    unsigned end_start;
    int end_row_scan;  // last written preset row scan
    int vpel;          // left in video.vpel
    int frames;
};

class SmoothScrollTable : public ScrollTest, public ::testing::WithParamInterface<SmoothCase> {};

TEST_P(SmoothScrollTable, ClosingScreenRoll) {
    const auto& c = GetParam();
    start_on(c.profile);
    ASSERT_EQ(video.char_ht, c.char_ht);
    ASSERT_EQ(screen.logical_width, 80);
    set_start_addr(48);
    // Begins at the top of a character row; a remainder from an earlier scroll would shift every
    // expected value.
    video.vpel = 0;
    const std::int64_t t0 = pump::now_ms();
    smooth_scroll(c.lines, 6);
    const std::int64_t elapsed = pump::now_ms() - t0;
    EXPECT_EQ(pc_crt_start_address(), c.end_start);
    EXPECT_EQ(screen.start_addr, c.end_start);
    EXPECT_EQ(pc_crtc_register(0x08), c.end_row_scan);
    EXPECT_EQ(video.vpel, c.vpel);
    // One vertical retrace of the 70 Hz frame per step.
    EXPECT_GE(elapsed, (c.frames - 1) * 1000 / 70);
    // The first retrace may come at any point of a frame, so one frame either way is allowed. 59
    // steps may take 828 to 858 ms; the extra 1 covers the rounding.
    EXPECT_LE(elapsed, (c.frames + 1) * 1000 / 70 + 1);
}

// On the VGA 400 lines take 67 steps, the last at offset 396. That is 24 rows of 16 plus 12, hence
// the same address and row scan as on the EGA.
INSTANTIATE_TEST_SUITE_P(Adapters, SmoothScrollTable,
                         ::testing::Values(SmoothCase{DisplayProfile::kEga, 14, 350, 1968, 12, 18, 59},
                                           SmoothCase{DisplayProfile::kVga, 16, 400, 1968, 12, 18, 67}));

TEST_F(ScrollTest, SmoothScrollContinuesFromTheSubRowOffset) {
    start_on(DisplayProfile::kEga);
    set_start_addr(0);
    video.vpel = 0;
    smooth_scroll(12, 6);  // two steps: 0, 6; vpel left at 12
    EXPECT_EQ(pc_crtc_register(0x08), 6);
    EXPECT_EQ(video.vpel, 12);
    // Resumes at the 12 left in vpel, writes it and leaves 18.
    smooth_scroll(6, 6);
    EXPECT_EQ(pc_crtc_register(0x08), 12);
    // 18 is past the 14 lines of a character, so the start moves on by one row of 80 and 18 - 14 =
    // 4 remains.
    smooth_scroll(6, 6);  // past the character height: next row
    EXPECT_EQ(pc_crt_start_address(), 80);
    EXPECT_EQ(pc_crtc_register(0x08), 4);
}

TEST_F(ScrollTest, SmoothScrollBackStopsAtTheLowestStart) {
    start_on(DisplayProfile::kEga);
    set_start_addr(160);
    video.vpel = 0;
    smooth_scroll(-7, 7);  // one step at the current row: 160, 0
    EXPECT_EQ(pc_crt_start_address(), 160);
    smooth_scroll(-14, 7);  // a row back: 80 with 7, then 0
    EXPECT_EQ(pc_crt_start_address(), 80);
    EXPECT_EQ(pc_crtc_register(0x08), 0);
    // Only one row of 14 lines is left above, far less than the 100 asked for, so the start has to
    // stop at 0.
    smooth_scroll(-100, 7);
    EXPECT_EQ(pc_crt_start_address(), 0);
    EXPECT_EQ(screen.start_addr, 0);
}

TEST_F(ScrollTest, SmoothScrollAtTheBufferEndDoesNothing) {
    set_start_addr(video.end_of_buffer);
    const std::int64_t t0 = pump::now_ms();
    smooth_scroll(100, 6);
    // An unchanged clock shows that not even one retrace was waited for.
    EXPECT_EQ(pump::now_ms(), t0);
    // The controller's register pair holds 16 bits, so the expected address is cut to that width.
    EXPECT_EQ(pc_crt_start_address(), video.end_of_buffer & 0xFFFF);
}

// Nothing is compared: the test passes by coming back. Steps of zero would never use up the
// distance, in either direction.
TEST_F(ScrollTest, SmoothScrollWithAStepOfZeroReturns) {
    smooth_scroll(100, 0);
    smooth_scroll(-100, 0);
    SUCCEED();
}

TEST_F(ScrollTest, PelPanningWaitsForARetraceAndKeepsTheValue) {
    const std::int64_t t0 = pump::now_ms();
    set_pel_pan_(3);
    EXPECT_EQ(video.hpel, 3);
    // At most two frames of 70 Hz, 29 ms with the rounding.
    EXPECT_LE(pump::now_ms() - t0, 2 * 1000 / 70 + 1);
}

TEST_F(ScrollTest, SmoothPanMovesTheStartAddressPerCharacter) {
    // VGA: 9 pixels per character.
    set_start_addr(0);
    video.hpel = 0;
    // 18 pixels are two whole characters, so the start goes up by 2 and no pixel offset is left
    // over.
    smooth_pan(18, 3);
    EXPECT_EQ(screen.start_addr, 2);
    EXPECT_EQ(video.hpel, 0);
    smooth_pan(-9, 3);
    EXPECT_EQ(screen.start_addr, 1);
    // One character remains to the left. The pan stops at address 0 and sets left_edge.
    smooth_pan(-100, 3);
    EXPECT_EQ(screen.start_addr, 0);
    EXPECT_EQ(screen.left_edge, 1);
}

TEST_F(ScrollTest, SmoothPanStopsAtTheRowEnd) {
    set_start_addr(78);
    video.hpel = 0;
    // 90 pixels would be ten characters, but from 78 only one more step fits into the row of 80.
    // The start stays at 79 and right_edge is set.
    smooth_pan(90, 9);
    EXPECT_EQ(screen.start_addr, 79);
    EXPECT_EQ(screen.right_edge, 1);
}

TEST_F(ScrollTest, LogicalScreenWidth) {
    // The register counts in units of two columns, so 160 columns give 80.
    EXPECT_EQ(set_logical_screen_width(160), 80);
    EXPECT_EQ(pc_crtc_register(0x13), 80);
    EXPECT_EQ(screen.cols, 160);
    EXPECT_EQ(screen.logical_width, 160);
    // 1000 columns would need 500 units. The value is held at 256, which makes the logical width
    // 512.
    EXPECT_EQ(set_logical_screen_width(1000), 256);
    EXPECT_EQ(screen.logical_width, 512);
}

TEST_F(ScrollTest, LineCompareSplitsItsBits) {
    // The low byte, 0xA5, goes to register 0x18. Bit 8 is 0 here and belongs in bit 4 of register
    // 0x07; bit 9 is 1 and belongs in bit 6 of register 0x09.
    set_line_compare(0x2A5);  // VGA: bit 9 and bit 8 of 1010100101b
    EXPECT_EQ(pc_crtc_register(0x18), 0xA5);
    EXPECT_EQ(pc_crtc_register(0x07) & 0x10, 0x00);
    EXPECT_EQ(pc_crtc_register(0x09) & 0x40, 0x40);
    // -1 has all bits set, so each of the three places must read as ones.
    set_line_compare(-1);
    EXPECT_EQ(pc_crtc_register(0x18), 0xFF);
    EXPECT_EQ(pc_crtc_register(0x07) & 0x10, 0x10);
    EXPECT_EQ(pc_crtc_register(0x09) & 0x40, 0x40);
}

TEST_F(ScrollTest, LineCompareOnAnEgaLeavesTheScanLineRegister) {
    start_on(DisplayProfile::kEga);
    // On the EGA register 0x09 takes no part in the line compare, so the whole byte is kept for
    // comparison and not just the 0x40 bit.
    const std::uint8_t msl = pc_crtc_register(0x09);
    set_line_compare(-1);
    EXPECT_EQ(pc_crtc_register(0x18), 0xFF);
    EXPECT_EQ(pc_crtc_register(0x07) & 0x10, 0x10);
    EXPECT_EQ(pc_crtc_register(0x09), msl);
}

}  // namespace
}  // namespace ui_test
