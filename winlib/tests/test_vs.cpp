// Virtual screens: creation, positioned text, formatted output under a
// FORMAT, views in windows.
#include "winlib/tests/ui_fixture.h"

using namespace winlib;

namespace ui_test {
namespace {

using VsTest = UiTest;

constexpr int kCr = 13, kLf = 10, kBs = 8, kTab = 9;

// One character through vs_putc on a 12 x 3 virtual screen whose cells
// start as '.'.
struct PutcCase {
    const char* name;
    FORMAT format;
    // Stored straight into the screen's cursor fields, so a row can also start outside the screen,
    // such as row 3 of 3.
    unsigned col, row;          // cursor before
    int ch;
    int result;
    int at_col, at_row, stored; // the one cell that changes (stored -1: none)
    unsigned end_col, end_row;  // cursor after
};

// Works on its own copy of the format and returns it, so a table row can change one int field in
// place without touching any other row.
FORMAT with(FORMAT f, int FORMAT::*member, int value) {
    f.*member = value;
    return f;
}

// In rows with stored -1 the cell position is unused and left at 0, 0. A refused call returns -1
// and leaves the cursor, whereas an ignored character leaves it too but returns 0. Filling the
// last cell moves the cursor to row 3, outside the screen, and nothing scrolls.
const PutcCase kPutcCases[] = {
    {"plain character", app_format(), 3, 1, 'x', 0, 3, 1, 'X', 4, 1},
    {"last column wraps to the next row", app_format(), 11, 0, '7', 0, 11, 0, '7', 0, 1},
    {"last column of last row leaves the screen", app_format(), 11, 2, '7', 0, 11, 2, '7', 0, 3},
    {"cursor outside refuses", app_format(), 0, 3, 'x', -1, 0, 0, -1, 0, 3},
    {"eol 6: LF starts a new line", app_format(6), 5, 1, kLf, 0, 0, 0, -1, 0, 2},
    {"eol 6: LF on the last row refused", app_format(6), 5, 2, kLf, -1, 0, 0, -1, 5, 2},
    {"eol 6: CR refused", app_format(6), 5, 0, kCr, -1, 0, 0, -1, 5, 0},
    {"eol 0: CR to column 0", app_format(0), 5, 1, kCr, 0, 0, 0, -1, 0, 1},
    {"eol 0: LF one row down keeping the column", app_format(0), 5, 1, kLf, 0, 0, 0, -1, 5, 2},
    {"eol 0: LF on the last row refused", app_format(0), 5, 2, kLf, -1, 0, 0, -1, 5, 2},
    {"eol 2: CR starts a new line", app_format(2), 5, 0, kCr, 0, 0, 0, -1, 0, 1},
    {"eol 2: CR on the last row refused", app_format(2), 5, 2, kCr, -1, 0, 0, -1, 5, 2},
    {"eol 2: LF refused", app_format(2), 5, 0, kLf, -1, 0, 0, -1, 5, 0},
    {"eol 8: CR ignored", app_format(8), 5, 0, kCr, 0, 0, 0, -1, 5, 0},
    {"eol 8: LF ignored", app_format(8), 5, 0, kLf, 0, 0, 0, -1, 5, 0},
    {"eol 5: CR refused", app_format(5), 5, 0, kCr, -1, 0, 0, -1, 5, 0},
    {"eol 5: LF refused", app_format(5), 5, 0, kLf, -1, 0, 0, -1, 5, 0},
    {"backspace stores a blank before", app_format(), 3, 0, kBs, 0, 2, 0, ' ', 2, 0},
    {"backspace at column 0 to the previous row's end", app_format(), 0, 1, kBs, 0, 11, 0, ' ', 11, 0},
    {"backspace at column 0 of row 0 refused", app_format(), 0, 0, kBs, -1, 0, 0, -1, 0, 0},
    {"backspace without 5300h stores BS", with(app_format(), &FORMAT::bspace, 0), 3, 0, kBs, 0, 2, 0, kBs,
     2, 0},
    {"tabsize 0 stores TAB", with(app_format(), &FORMAT::tabsize, 0), 3, 0, kTab, 0, 3, 0, kTab, 4, 0},
    {"upper case", app_format(6, 21), 0, 0, 'a', 0, 0, 0, 'A', 1, 0},
    {"upper case leaves digits", app_format(6, 21), 0, 0, '5', 0, 0, 0, '5', 1, 0},
    {"lower case", app_format(6, 22), 0, 0, 'Q', 0, 0, 0, 'q', 1, 0},
    {"case 3 unchanged", app_format(6, 3), 0, 0, 'q', 0, 0, 0, 'q', 1, 0},
    {"control with cntrls 1 stored", app_format(), 4, 0, 3, 0, 4, 0, 3, 5, 0},
    {"control with cntrls 0 ignored", app_format(), 4, 0, 25, 0, 0, 0, -1, 4, 0},
    {"DEL with cntrls[32] 0 ignored", app_format(), 4, 0, 127, 0, 0, 0, -1, 4, 0},
    {"DEL with cntrls[32] 1 stored", [] {
         // Built in place by a lambda because cntrls is an array, and with() can set only plain
         // int fields.
         FORMAT f = app_format();
         // Entry 32 is the switch for DEL, whose code 127 lies apart from the low control codes.
         f.cntrls[32] = 1;
         return f;
     }(),
     4, 0, 127, 0, 4, 0, 127, 5, 0},
    {"high characters stored", app_format(), 4, 0, 0xC4, 0, 4, 0, 0xC4, 5, 0},
    {"raw stores CR and moves on", with(app_format(), &FORMAT::f_raw, 1), 4, 0, kCr, 0, 4, 0, kCr, 5, 0},
    {"raw keeps letters", with(app_format(), &FORMAT::f_raw, 1), 4, 0, 'a', 0, 4, 0, 'a', 5, 0},
};

class PutcTable : public VsTest, public ::testing::WithParamInterface<PutcCase> {};

TEST_P(PutcTable, StoresAndMovesAsTheFormatSays) {
    const PutcCase& c = GetParam();
    // The screen gets a pointer to a format that is not const, while the table is const, so each
    // case works on a copy. The copy is compared with the table row at the end.
    FORMAT format = c.format;
    VSCREEN* vs = nullptr;
    ASSERT_GT(create_virtual_screen(&vs, 12, 3), 0);
    clear_virtual_screen(vs, nullptr, 7, 0, '.');
    vs->p_format = &format;
    vs->cursor_col = c.col;
    vs->cursor_row = c.row;
    // All 12 * 3 cells are kept, so a change to any cell besides the expected one makes the test
    // fail.
    const std::vector<cell_t> before(vs->p_buf, vs->p_buf + 36);

    EXPECT_EQ(vs_putc(vs, 14, 1, c.ch), c.result);

    std::vector<cell_t> expected = before;
    // Cells lie row by row, so column 11 of row 0 is index 11 and column 0 of row 1 is index 12.
    // Colours 14 on 1 give the attribute 0x1E.
    if (c.stored != -1) expected[c.at_row * 12 + c.at_col] = static_cast<cell_t>(0x1E00 | c.stored);
    EXPECT_EQ(std::vector<cell_t>(vs->p_buf, vs->p_buf + 36), expected);
    EXPECT_EQ(vs->cursor_col, c.end_col);
    EXPECT_EQ(vs->cursor_row, c.end_row);
    // vs_putc() must leave the raw flag of the caller's format as it found it, whatever the
    // character.
    EXPECT_EQ(format.f_raw, c.format.f_raw);
}

INSTANTIATE_TEST_SUITE_P(Formats, PutcTable, ::testing::ValuesIn(kPutcCases),
                         CaseName());

TEST_F(VsTest, AfterTheLastCellTheNextPutcIsRefused) {
    FORMAT f = app_format();
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 4, 2), 0);
    vs->p_format = &f;
    // Eight characters fill the 4 x 2 screen, and each call succeeds, including the one for the
    // last cell. Only the ninth is refused, since the cursor is then past the last row.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(vs_putc(vs, 7, 0, 'a' + i), 0) << i;
    EXPECT_EQ(vs_putc(vs, 7, 0, 'z'), -1);
    // The eighth letter is h, stored as H because this format turns letters into upper case. The
    // refused z must not have replaced it.
    EXPECT_EQ(cell_char(vcell(vs, 3, 1)), 'H');
}

// A start column, the columns the tab has to blank, and the column where the cursor ends. The
// remaining columns must keep their '.'.
struct TabCase {
    unsigned col;
    std::vector<unsigned> blanks;
    unsigned end_col;
};

class TabTable : public VsTest, public ::testing::WithParamInterface<TabCase> {};

// Stops lie four columns apart. From column 5 the tab blanks 5, 6 and 7 and ends at 8, while from
// column 4, itself a stop, it goes a full four columns on.
TEST_P(TabTable, BlanksUpToTheNextStop) {
    FORMAT f = app_format();
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 12, 2), 0);
    clear_virtual_screen(vs, nullptr, 7, 0, '.');
    vs->p_format = &f;
    vs->cursor_col = GetParam().col;
    EXPECT_EQ(vs_putc(vs, 7, 0, kTab), 0);
    for (unsigned c = 0; c < 12; ++c) {
        const bool blank = std::find(GetParam().blanks.begin(), GetParam().blanks.end(), c) !=
                           GetParam().blanks.end();
        EXPECT_EQ(cell_char(vcell(vs, c, 0)), blank ? ' ' : '.') << "column " << c;
    }
    EXPECT_EQ(vs->cursor_col, GetParam().end_col);
    EXPECT_EQ(f.f_raw, 0);
}

// From column 9 the next stop would be 12, the width of the row, so the tab blanks 9 to 11 and the
// cursor wraps to column 0.
INSTANTIATE_TEST_SUITE_P(Stops, TabTable,
                         ::testing::Values(TabCase{5, {5, 6, 7}, 8}, TabCase{4, {4, 5, 6, 7}, 8},
                                           TabCase{0, {0, 1, 2, 3}, 4}, TabCase{7, {7}, 8},
                                           // the row's end is a stop
                                           TabCase{9, {9, 10, 11}, 0}));

TEST_F(VsTest, PrintsIsCutAtTheRightEdge) {
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 22, 3), 0);
    // From column 17 only five of the ten digits fit in the 22 columns. Those five are stored all
    // the same, and the -1 tells the caller that the text was cut.
    EXPECT_EQ(vs_prints(vs, 17, 1, 7, 0, "0123456789"), -1);
    for (unsigned c = 17; c < 22; ++c) EXPECT_EQ(cell_char(vcell(vs, c, 1)), '0' + int(c - 17));
    // A new screen holds zero cells, so 0 means never written, unlike a blank.
    EXPECT_EQ(vcell(vs, 0, 2), 0) << "nothing spills into the next row";
    EXPECT_EQ(vs_prints(vs, 0, 0, 7, 0, "fits"), 0);
}

TEST_F(VsTest, PrintsMinusOneCentresTheString) {
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 22, 3), 0);
    // Both directions are centred: (22 - 4) / 2 gives column 9 and (3 - 1) / 2 gives row 1.
    EXPECT_EQ(vs_prints(vs, -1, -1, 7, 0, "abcd"), 0);
    EXPECT_EQ(cell_char(vcell(vs, 9, 1)), 'a');
    EXPECT_EQ(cell_char(vcell(vs, 12, 1)), 'd');
    EXPECT_EQ(vcell(vs, 0, 1), 0);
    // Centring these 28 characters in 22 columns would give a negative start, so the text begins
    // at column 0 and is cut at the right edge.
    EXPECT_EQ(vs_prints(vs, -1, 0, 7, 0, "a string longer than the row"), -1);
    EXPECT_EQ(cell_char(vcell(vs, 0, 0)), 'a');
}

TEST_F(VsTest, PrintcMinusOneCentres) {
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 22, 3), 0);
    EXPECT_EQ(vs_printc(vs, -1, -1, 14, 1, 'C'), 0);
    EXPECT_EQ(vcell(vs, 10, 1), 0x1E00 | 'C');
    // One past the last column, one past the last row and a negative value other than -1 are all
    // refused.
    EXPECT_EQ(vs_printc(vs, 22, 0, 7, 0, 'x'), -1);
    EXPECT_EQ(vs_printc(vs, 0, 3, 7, 0, 'x'), -1);
    EXPECT_EQ(vs_printc(vs, -2, 0, 7, 0, 'x'), -1);
}

TEST_F(VsTest, IdentifiersStartAtOneAndAreReused) {
    VSCREEN* a = nullptr;
    VSCREEN* b = nullptr;
    VSCREEN* c = nullptr;
    EXPECT_EQ(create_virtual_screen(&a, 5, 5), 1);
    EXPECT_EQ(create_virtual_screen(&b, 5, 5), 2);
    EXPECT_EQ(a->cursor_col, 0u);
    EXPECT_EQ(vcell(a, 4, 4), 0);
    // Takes the address of the caller's pointer and sets it to null. The next screen then gets the
    // freed identifier 1, although 2 is still in use.
    free_virtual_screen(&a);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(create_virtual_screen(&c, 5, 5), 1);
}

TEST_F(VsTest, TableFullGivesMinusThree) {
    std::vector<VSCREEN*> all(kMaxVirtualScreens);
    for (auto& v : all) ASSERT_GT(create_virtual_screen(&v, 1, 1), 0);
    VSCREEN* extra = nullptr;
    // The failed creation must leave the pointer null and the number of live screens unchanged.
    EXPECT_EQ(create_virtual_screen(&extra, 1, 1), -3);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(live_virtual_screens(), kMaxVirtualScreens);
}

TEST_F(VsTest, EmptyScreensRefuseEverything) {
    VSCREEN* vs = nullptr;
    // A width of 0 is accepted at creation, so the writers must refuse by themselves, even when
    // asked to centre. The closing clear has no result to check and only has to return.
    ASSERT_GT(create_virtual_screen(&vs, 0, 3), 0);
    EXPECT_EQ(vs_printc(vs, -1, -1, 7, 0, 'x'), -1);
    EXPECT_EQ(vs_putc(vs, 7, 0, 'x'), -1);
    clear_virtual_screen(vs, nullptr, 7, 0, -1);
}

TEST_F(VsTest, ClearingTakesAndStoresTheRecordsColours) {
    COLORS c{2, 5, 0, 0, 0, 0, 0};
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 4, 2), 0);
    // Values of -1 take the colours from the record and a blank as the character: 5 * 16 + 2 gives
    // attribute 0x52.
    clear_virtual_screen(vs, &c, -1, -1, -1);
    EXPECT_EQ(vcell(vs, 3, 1), 0x5200 | ' ');
    // A null record does not detach the earlier one. The new foreground 14 is written into c, and
    // the background 5 still comes from it, which gives 0x5E. The record must therefore live as
    // long as the screen uses it.
    clear_virtual_screen(vs, nullptr, 14, -1, '#');
    EXPECT_EQ(c.fc, 14);
    EXPECT_EQ(vcell(vs, 0, 0), 0x5E00 | '#');
    // The end column and row are not included: 1, 0 to 3, 1 clears just columns 1 and 2 of row 0.
    // The three neighbours checked below keep their '#'.
    vs_clear(vs, nullptr, 1, 0, 3, 1, 1, 7, 'z');
    EXPECT_EQ(cell_char(vcell(vs, 0, 0)), '#');
    EXPECT_EQ(vcell(vs, 1, 0), 0x7100 | 'z');
    EXPECT_EQ(vcell(vs, 2, 0), 0x7100 | 'z');
    EXPECT_EQ(cell_char(vcell(vs, 3, 0)), '#');
    EXPECT_EQ(cell_char(vcell(vs, 1, 1)), '#');
    vs_clear(vs, nullptr, -5, -5, 50, 50, 0, 0, 'q');  // clipped, not out of bounds
    EXPECT_EQ(cell_char(vcell(vs, 3, 1)), 'q');
}

TEST_F(VsTest, LoadingANarrowerScreenChangesOnlyItsColumns) {
    WINDOW* w = nullptr;
    ASSERT_GT(create_window(&w, 20, 4), 0);
    COLORS wc{7, 0, 0, 0, 0, 0, 0};
    clear_window(w, &wc, 7, 0, '*');
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 10, 2), 0);
    clear_virtual_screen(vs, nullptr, 1, 3, 'v');
    // Loading links both records, so the window knows its screen and the screen its window.
    EXPECT_EQ(w_load_vs(w, vs, 0, 0), 0);
    EXPECT_EQ(w->p_vs, vs);
    EXPECT_EQ(vs->p_win, w);
    // The screen covers 10 x 2 of the 20 x 4 window. The cells beyond it must keep their stars,
    // neither blanked nor filled from memory past the screen.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 20; ++c)
            EXPECT_EQ(cell_char(work(w, c, r)), (r < 2 && c < 10) ? 'v' : '*') << c << "," << r;
}

TEST_F(VsTest, LoadingFromAnOffsetAndOutsideTheScreen) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 4, 2), 0);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 6, 3), 0);
    // Each cell holds a letter that gives its own position, 'a' + row * 6 + column, so a wrong
    // offset shows up as a wrong letter.
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 6; ++c) vs_printc(vs, int(c), int(r), 7, 0, 'a' + int(r * 6 + c));
    // The view starts at column 2 of row 1, so its first cell is number 1 * 6 + 2 = 8 and the
    // window's last cell is number 2 * 6 + 5 = 17.
    w_load_vs(w, vs, 2, 1);
    EXPECT_EQ(cell_char(work(w, 0, 0)), 'a' + 8);
    EXPECT_EQ(cell_char(work(w, 3, 1)), 'a' + 17);
    // A view that starts before the screen keeps those cells and reads nothing outside.
    clear_window(w, nullptr, 7, 0, '-');
    // With the view starting at -2, -1, virtual cell (0, 0) lands at column 2, row 1 of the
    // window.
    w_load_vs(w, vs, -2, -1);
    EXPECT_EQ(cell_char(work(w, 0, 0)), '-');
    EXPECT_EQ(cell_char(work(w, 2, 1)), 'a');
}

TEST_F(VsTest, PrintcIntoADisplayedViewShowsAtOnce) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 10, 3), 0);
    BORDER b{14, 1, 's', 's'};
    // The frame takes one cell on each side, so this 10 x 3 window at (5, 4) has a working area of
    // 8 x 1 starting at screen cell (6, 5).
    border_window(w, &b, 's', 's', 14, 1);
    EXPECT_EQ(display_window(w, 5, 4, 1), 0);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 30, 3), 0);
    clear_virtual_screen(vs, nullptr, 0, 7, ' ');
    w_load_vs(w, vs, 2, 0);
    vs_printc(vs, 2, 0, 14, 1, 'Q');   // first view column: screen (6, 5)
    vs_printc(vs, 9, 0, 14, 1, 'R');   // last view column (8 wide): screen (13, 5)
    // The view starts at virtual column 2, so column 10 would fall on screen column 14 and column
    // 1 on column 5. Both are frame cells, and without clipping the letters would overwrite the
    // frame.
    vs_printc(vs, 10, 0, 14, 1, 'S');  // outside the view
    vs_printc(vs, 1, 0, 14, 1, 'T');   // outside the view
    EXPECT_EQ(cell_at(6, 5), 0x1E00 | 'Q');
    EXPECT_EQ(cell_at(13, 5), 0x1E00 | 'R');
    EXPECT_EQ(cell_char(cell_at(14, 5)), 0xB3) << "the frame stays";
    EXPECT_EQ(cell_char(cell_at(5, 5)), 0xB3);
}

TEST_F(VsTest, PutcOnADisplayedViewDrawsAndMovesTheCursor) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 12, 3), 0);
    BORDER b{14, 1, 's', 's'};
    border_window(w, &b, 's', 's', 14, 1);
    EXPECT_EQ(display_window(w, 2, 4, 1), 0);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 10, 3), 0);
    FORMAT f = app_format();
    vs->p_format = &f;
    clear_virtual_screen(vs, nullptr, 0, 7, ' ');
    w_load_vs(w, vs, 0, 0);
    vs_cursor(vs, 3, 0);
    int col = -1, row = -1;
    get_cursor_position(&col, &row);
    // Window column 2, one column of frame and virtual column 3 add up to screen column 6.
    EXPECT_EQ(col, 2 + 1 + 3);
    EXPECT_EQ(row, 5);
    vs_putc(vs, 14, 1, 'k');
    EXPECT_EQ(cell_at(6, 5), 0x1E00 | 'K');
    get_cursor_position(&col, &row);
    EXPECT_EQ(col, 7);
    // CR under eol 0 at a displayed view: only the cursor moves.
    f.f_eol = 0;
    const auto before = video_memory();
    EXPECT_EQ(vs_putc(vs, 14, 1, kCr), 0);
    EXPECT_EQ(video_memory(), before);
    get_cursor_position(&col, &row);
    // Virtual column 0 lies at screen column 2 + 1 = 3.
    EXPECT_EQ(col, 3);
    // The last column of the screen: the character shows although the cursor went on.
    vs_cursor(vs, 9, 0);
    // Storing in column 9, the last of ten, moves the cursor to the next row. The character must
    // be drawn where the cursor was before the call, at screen column 3 + 9 = 12.
    vs_putc(vs, 14, 1, 'e');
    EXPECT_EQ(cell_at(3 + 9, 5), 0x1E00 | 'E');
}

// Shadow type and frame decide where the working area begins, and the expected screen cell is
// given outright instead of being computed.
struct ShadowCase {
    int type;
    bool border;
    int col, row;  // screen cell of virtual (0, 0) for a window at (10, 5)
};

class ViewPlacementTable : public VsTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ViewPlacementTable, VirtualCellsLandInTheWorkingArea) {
    const auto& c = GetParam();
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 12, 5), 0);
    SHADOW sh{c.type, 0x08, 0xB1};
    // Type 0 stands for no shadow, so the shadow call is skipped.
    if (c.type != 0) shadow_window(w, &sh, c.type, 0x08, 0xB1);
    BORDER b{14, 1, 's', 's'};
    if (c.border) border_window(w, &b, 's', 's', 14, 1);
    EXPECT_EQ(display_window(w, 10, 5, 1), 0);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 40, 10), 0);
    clear_virtual_screen(vs, nullptr, 0, 7, '.');
    w_load_vs(w, vs, 0, 0);
    EXPECT_EQ(text_at(c.col, c.row, 3), "...") << "loading a displayed window shows it";
    vs_printc(vs, 0, 0, 14, 4, 'Q');
    vs_printc(vs, 1, 1, 14, 4, 'R');
    // The letter must be on the screen without another display call, with attribute 4 * 16 + 14 =
    // 0x4E.
    EXPECT_EQ(cell_at(c.col, c.row), 0x4E00 | 'Q');
    EXPECT_EQ(cell_at(c.col + 1, c.row + 1), 0x4E00 | 'R');
    EXPECT_EQ(work(w, 0, 0), 0x4E00 | 'Q');
    // The cell left of and above the working area is decoration, not view.
    EXPECT_NE(cell_char(cell_at(c.col - 1, c.row)), 'Q');
}

// The frame moves the area by one column and one row. Type 1 adds a column and a row, type 2 only
// a row, type 3 only a column and type 4 neither. With frame and type 1 the window at (10, 5) thus
// starts its area at (12, 7).
INSTANTIATE_TEST_SUITE_P(Decorations, ViewPlacementTable,
                         ::testing::Values(ShadowCase{0, true, 11, 6}, ShadowCase{1, true, 12, 7},
                                           ShadowCase{2, true, 11, 7}, ShadowCase{3, true, 12, 6},
                                           ShadowCase{4, true, 11, 6}, ShadowCase{1, false, 11, 6},
                                           ShadowCase{4, false, 10, 5}));

TEST_F(VsTest, PutcWithoutAFormatStoresRaw) {
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 5, 1), 0);
    // With no format set there are no line end rules, so CR is stored as a character like any
    // other.
    EXPECT_EQ(vs_putc(vs, 7, 0, kCr), 0);
    EXPECT_EQ(cell_char(vcell(vs, 0, 0)), kCr);
}

TEST_F(VsTest, PrintsfFormats) {
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 10, 1), 0);
    // The text is 07:ab, five characters from column 1 to column 5.
    EXPECT_EQ(vs_printsf(vs, 1, 0, 7, 0, "%02d:%s", 7, "ab"), 0);
    EXPECT_EQ(cell_char(vcell(vs, 1, 0)), '0');
    EXPECT_EQ(cell_char(vcell(vs, 5, 0)), 'b');
}

TEST_F(VsTest, AReleasedWindowIsForgotten) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 6, 3), 0);
    EXPECT_EQ(display_window(w, 0, 0, 1), 0);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 6, 3), 0);
    FORMAT f = app_format();
    vs->p_format = &f;
    w_load_vs(w, vs, 0, 0);
    hide_window(w);
    free_window_memory(&w);
    const auto before = video_memory();
    // The writes go on working in the screen's own buffer and return 0. If the screen still held
    // its link to the window, this call would reach into released memory.
    EXPECT_EQ(vs_printc(vs, 1, 1, 7, 0, 'x'), 0);
    EXPECT_EQ(vs_putc(vs, 7, 0, 'y'), 0);
    vs_cursor(vs, 2, 2);
    // No cell counts as displayed once the window is gone, and video memory must equal the copy
    // taken after the release.
    EXPECT_EQ(isdisplayed_(vs, 0, 0), 0);
    EXPECT_EQ(video_memory(), before);
    EXPECT_EQ(cell_char(vcell(vs, 1, 1)), 'x');
}

TEST_F(VsTest, AScreenReplacedInItsWindowNoLongerDrawsThere) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 6, 3), 0);
    EXPECT_EQ(display_window(w, 0, 0, 1), 0);
    VSCREEN* first = nullptr;
    VSCREEN* second = nullptr;
    EXPECT_GT(create_virtual_screen(&first, 6, 3), 0);
    EXPECT_GT(create_virtual_screen(&second, 6, 3), 0);
    w_load_vs(w, first, 0, 0);
    // Loading the second screen has to cut the first one's link to the window, although the first
    // screen itself stays alive.
    w_load_vs(w, second, 0, 0);
    vs_printc(second, 0, 0, 7, 0, 's');
    // The replaced screen writes last, so if it still drew into the window its f would cover the
    // s.
    vs_printc(first, 0, 0, 7, 0, 'f');
    EXPECT_EQ(cell_char(work(w, 0, 0)), 's');
    EXPECT_EQ(cell_char(cell_at(0, 0)), 's');
}

TEST_F(VsTest, FreeingLeavesTheWindowWithoutIt) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 4, 2), 0);
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 4, 2), 0);
    w_load_vs(w, vs, 0, 0);
    // The link is cleared from this side too. Otherwise the window would keep a pointer to a freed
    // screen and pan_window() would read from it, where it must now return -1.
    free_virtual_screen(&vs);
    EXPECT_EQ(w->p_vs, nullptr);
    EXPECT_EQ(pan_window(w, 1), -1);
}

}  // namespace
}  // namespace ui_test
