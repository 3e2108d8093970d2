// Windows: the table, the priority stack, the ownership map, decorations
// and the three output paths.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "winlib_fixture.h"

using namespace winlib;

namespace winlib_test {
namespace {

constexpr cell_t kBackgroundCell = 0x1EB0;  // what the screen shows before the windows

class WindowTest : public PcTest {
  protected:
    void SetUp() override { begin(DisplayProfile::kVga, 0, 0); }

    // A test may call this again to start over: start() releases the windows of the previous run,
    // so pointers to them are dead afterwards. BIOS and SNOW are set after start() because
    // reset_library() puts both back to 0.
    void begin(DisplayProfile profile, int bios, int snow) {
        start(profile);
        init_video();
        BIOS = bios;
        SNOW = snow;
        // The pattern has to be on the screen before preserve_screen copies it into the background
        // window. Its seven values differ between neighbours in a row, and rows are 80 % 7 = 3
        // steps apart, so a cell restored from one place off is noticed. Column 12, row 6 is cell
        // 492, and 492 % 7 = 2 gives 0x1EB2.
        for (int i = 0; i < 80 * 25; ++i) store_cell_(video.base + 2 * i, static_cast<cell_t>(kBackgroundCell + (i % 7)));
        ASSERT_GT(preserve_screen(80, 25), 0);
    }

    static cell_t background_cell(int col, int row) {
        return static_cast<cell_t>(kBackgroundCell + ((row * 80 + col) % 7));
    }

    // A window filled with one character, ready to display.
    static WINDOW* filled(int width, int height, int ch, int attr) {
        WINDOW* w = nullptr;
        // EXPECT rather than ASSERT, because a gtest ASSERT can't be used in a function that
        // returns a value. A window the test doesn't free is released by reset_library() in
        // TearDown.
        EXPECT_GT(create_window(&w, width, height), 0);
        for (int i = 0; i < width * height; ++i) w->ptr[i] = static_cast<cell_t>(attr << 8 | ch);
        return w;
    }

    // Tells whether a window cell, in window coordinates, is one of the two corners a shadow
    // doesn't paint. Types 1 and 4 leave the top right and bottom left open, the others the top
    // left and bottom right. For type 1 on a 10 by 5 window these are (9,0) and (0,4).
    static bool corner_left_open(const WINDOW* w, int col, int row) {
        if (!w->p_shadow) return false;
        const int lc = static_cast<int>(w->width) - 1, lr = static_cast<int>(w->height) - 1;
        const int t = w->p_shadow->type;
        if (t == 1 || t == 4) return (row == 0 && col == lc) || (row == lr && col == 0);
        return (row == 0 && col == 0) || (row == lr && col == lc);
    }

    // What the screen must show: for each cell the top-most displayed
    // window that owns it, else the original background.
    static void expect_screen(const std::vector<WINDOW*>& top_down) {
        for (int row = 0; row < 25; ++row) {
            for (int col = 0; col < 80; ++col) {
                cell_t want = background_cell(col, row);
                for (const WINDOW* w : top_down) {
                    const int wc = col - w->sfcol, wr = row - w->sfrow;
                    // The first window that passes wins, so the caller must list the windows from
                    // level 1 downwards. A hidden window (priority 0) and an open shadow corner
                    // both let the search go on to what lies beneath.
                    if (w->priority == 0 || wc < 0 || wr < 0 || wc >= static_cast<int>(w->width) ||
                        wr >= static_cast<int>(w->height) || corner_left_open(w, wc, wr)) {
                        continue;
                    }
                    // The expected value comes from the window's own buffer, so this checks which
                    // window shows at a place, not whether the buffer holds the right text.
                    want = w->ptr[wr * w->width + wc];
                    break;
                }
                // A failed ASSERT leaves only this helper and the calling test goes on, unless it
                // wraps the call in ASSERT_NO_FATAL_FAILURE.
                ASSERT_EQ(cell_at(col, row), want) << "at column " << col << ", row " << row;
            }
        }
    }
};

TEST_F(WindowTest, IdentifiersStartAtOneAndTheLowestFreedComesBack) {
    // The background window holds identifier 1.
    WINDOW *a = nullptr, *b = nullptr, *c = nullptr;
    EXPECT_EQ(create_window(&a, 4, 4), 2);
    EXPECT_EQ(create_window(&b, 4, 4), 3);
    EXPECT_EQ(create_window(&c, 4, 4), 4);
    free_window_memory(&b);
    EXPECT_EQ(b, nullptr);
    // Freeing empties slot 3 while 4 is still taken, so the next window gets 3 and not 5.
    EXPECT_EQ(w_chain[3], nullptr);
    EXPECT_EQ(create_window(&b, 4, 4), 3);
    // A new window is hidden, its cells are zero, and with no decorations its working area is the
    // whole buffer.
    EXPECT_EQ(a->priority, 0);
    EXPECT_EQ(a->ptr[0], 0);
    EXPECT_EQ(a->bw, 4u);
    EXPECT_EQ(a->p_wbuf, a->ptr);
}

TEST_F(WindowTest, OverlappingWindowsShowAndUncoverTheRightCells) {
    WINDOW* w1 = filled(20, 5, 'A', 0x1F);
    WINDOW* w2 = filled(20, 5, 'B', 0x2F);
    // Level 2 is taken while level 1 is still empty, so w1 can go in above without moving w2. The
    // windows share columns 20 to 29 and rows 7 to 9.
    ASSERT_EQ(display_window(w2, 20, 7, 2), 0);
    ASSERT_EQ(display_window(w1, 10, 5, 1), 0);
    expect_screen({w1, w2});
    EXPECT_EQ(cell_at(25, 8), 0x1F41);  // the overlap shows level 1
    EXPECT_EQ(cell_at(35, 8), 0x2F42);
    ASSERT_EQ(hide_window(w1), 0);
    expect_screen({w2});
    EXPECT_EQ(cell_at(25, 8), 0x2F42);
    EXPECT_EQ(cell_at(12, 6), background_cell(12, 6));
    // Hiding level 1 closes the hole, so w2 moves up from 2 to 1.
    EXPECT_EQ(w2->priority, 1);
    ASSERT_EQ(hide_window(w2), 0);
    expect_screen({});
    // Hiding a hidden window and displaying a displayed one are both refused with -1.
    EXPECT_EQ(hide_window(w2), -1);
    EXPECT_EQ(display_window(w1, 10, 5, 1), 0);
    EXPECT_EQ(display_window(w1, 10, 5, 1), -1);
}

TEST_F(WindowTest, InsertingAtATakenLevelMovesTheOthers) {
    WINDOW* w1 = filled(20, 5, 'A', 0x1F);
    WINDOW* w2 = filled(20, 5, 'B', 0x2F);
    WINDOW* w3 = filled(30, 3, 'C', 0x4F);
    EXPECT_EQ(display_window(w1, 10, 5, 1), 0);
    EXPECT_EQ(display_window(w2, 20, 7, 2), 0);
    EXPECT_EQ(w_top, 2);
    // The background sits in the slot just below the lowest window, w_top + 1, and moves with it.
    EXPECT_EQ(w_priority[3], W0);
    // Level 1 is taken, so w1 goes from 1 to 2, w2 from 2 to 3 and the background from slot 3 to
    // slot 4.
    EXPECT_EQ(display_window(w3, 15, 6, 1), 0);
    EXPECT_EQ(w3->priority, 1);
    EXPECT_EQ(w1->priority, 2);
    EXPECT_EQ(w2->priority, 3);
    EXPECT_EQ(w_top, 3);
    EXPECT_EQ(w_priority[4], W0);
    // The background's own priority stays 255 whatever slot it also occupies.
    EXPECT_EQ(W0->priority, 255);
    expect_screen({w3, w1, w2});
    hide_window(w3);
    EXPECT_EQ(w1->priority, 1);
    EXPECT_EQ(w2->priority, 2);
    EXPECT_EQ(w_top, 2);
    EXPECT_EQ(w_priority[3], W0);
    // The slot the background leaves must be cleared, or the stack would hold it twice below the
    // top.
    EXPECT_EQ(w_priority[4], nullptr);
    expect_screen({w1, w2});
    // In the middle of the stack.
    EXPECT_EQ(display_window(w3, 15, 6, 2), 0);
    EXPECT_EQ(w1->priority, 1);
    EXPECT_EQ(w3->priority, 2);
    EXPECT_EQ(w2->priority, 3);
    expect_screen({w1, w3, w2});
    hide_window(w1);
    expect_screen({w3, w2});
    // Hiding the one beneath leaves the top one's cells in place.
    EXPECT_EQ(display_window(w1, 12, 5, 1), 0);
    // The stack is w1, w3, w2 here, so removing the middle one must renumber w2 from 3 to 2 and
    // leave w1 alone.
    hide_window(w3);
    expect_screen({w1, w2});
    EXPECT_EQ(w2->priority, 2);
}

TEST_F(WindowTest, LevelsAboveTheTopLeaveAGapAndTheBackgroundFollows) {
    WINDOW* w1 = filled(10, 3, 'A', 0x1F);
    WINDOW* w5 = filled(10, 3, 'E', 0x2F);
    EXPECT_EQ(display_window(w1, 0, 0, 1), 0);
    EXPECT_EQ(display_window(w5, 5, 1, 5), 0);
    EXPECT_EQ(w_top, 5);
    EXPECT_EQ(w_priority[6], W0);
    // Levels 2 to 4 stay null, so code that walks the stack has to step over empty slots.
    EXPECT_EQ(w_priority[2], nullptr);
    expect_screen({w1, w5});
    hide_window(w5);
    expect_screen({w1});
    // No fixed number is expected for w_top after the hide, only that the background directly
    // follows it.
    EXPECT_EQ(w_priority[w_top + 1], W0);
}

TEST_F(WindowTest, CentredWindowAndCentredText) {
    WINDOW* w = filled(20, 5, ' ', 0x07);
    EXPECT_EQ(display_window(w, -1, -1, 1), 0);
    // -1 centres: (80 - 20) / 2 = 30 and (25 - 5) / 2 = 10. The last column and row are inclusive,
    // 30 + 20 - 1 = 49 and 10 + 5 - 1 = 14. spos is a byte offset, with 2 bytes to a cell and 160
    // to a row.
    EXPECT_EQ(w->sfcol, 30);
    EXPECT_EQ(w->sfrow, 10);
    EXPECT_EQ(w->slcol, 49);
    EXPECT_EQ(w->slrow, 14);
    EXPECT_EQ(w->spos, 30 * 2 + 10 * 160);
    WINDOW* wide = filled(79, 3, ' ', 0x07);
    w_prints(wide, -1, 1, 15, 1, "twelve chars");
    // Twelve characters in 79 columns leave 67, and 67 / 2 rounds down to 33. The index is row 1,
    // column 33, and the attribute 0x1F is background 1 over foreground 15.
    EXPECT_EQ(wide->ptr[79 + 33], 0x1F74);
    EXPECT_EQ(wide->ptr[79 + 32], 0x0720);
    w_printc(wide, -1, -1, 14, 0, 'x');
    // Centred both ways, the character lands on row 1, column 39, which is the space between the
    // two words.
    EXPECT_EQ(wide->ptr[79 + 39], 0x0E78);
    w_printsf(wide, 0, 0, 7, 0, "%d-%d", 4, 2);
    EXPECT_EQ(wide->ptr[0] & 0xFF, '4');
    EXPECT_EQ(wide->ptr[2] & 0xFF, '2');
    // A string longer than the rest of the row stops at the row's end.
    w_prints(wide, 75, 0, 7, 0, "overflowing");
    // Columns 75 to 78 take "over" and the rest is dropped. Index 79 is the first cell of the next
    // row, which must stay blank.
    EXPECT_EQ(wide->ptr[78] & 0xFF, 'r');
    EXPECT_EQ(wide->ptr[79] & 0xFF, ' ');
}

TEST_F(WindowTest, TextIntoADisplayedWindowShowsOnlyWhereItIsOnTop) {
    WINDOW* top = filled(10, 3, 'T', 0x1F);
    WINDOW* under = filled(20, 5, ' ', 0x07);
    EXPECT_EQ(display_window(under, 10, 10, 2), 0);
    EXPECT_EQ(display_window(top, 10, 10, 1), 0);
    w_prints(under, 0, 1, 14, 0, "abcdefghijklmnop");
    // The string covers screen columns 10 to 25 of row 11, but the top window owns columns 10 to
    // 19, so its 'T' must survive there and the text appears from 'k' on.
    EXPECT_EQ(cell_at(10, 11), 0x1F54);
    EXPECT_EQ(cell_at(20, 11), 0x0E6B);  // 'k'
    w_printc(under, 15, 2, 14, 0, '#');
    EXPECT_EQ(cell_at(25, 12), 0x0E23);
    expect_screen({top, under});
}

struct ShadowCase {
    int type;
    int open_c1, open_r1, open_c2, open_r2;  // window coordinates of the two open corners
};
// Corners written out for a 10 by 5 window, as a check that doesn't depend on the rule in
// corner_left_open().
const ShadowCase kShadows[] = {
    {1, 9, 0, 0, 4},
    {2, 0, 0, 9, 4},
    {3, 0, 0, 9, 4},
    {4, 9, 0, 0, 4},
};

TEST_F(WindowTest, ShadowsLeaveTheirTwoCornersToWhatLiesBeneath) {
    for (const ShadowCase& sc : kShadows) {
        SCOPED_TRACE(sc.type);
        begin(DisplayProfile::kVga, 0, 0);
        WINDOW* under = filled(30, 10, 'U', 0x5F);
        EXPECT_EQ(display_window(under, 5, 5, 2), 0);
        WINDOW* w = filled(10, 5, 'W', 0x1F);
        SHADOW shadow{};
        ASSERT_EQ(shadow_window(w, &shadow, sc.type, 0x08, 0xB2), 0);
        EXPECT_EQ(display_window(w, 20, 8, 1), 0);
        // The window lies wholly inside the one beneath, so both open corners must show its 'U'
        // cells.
        EXPECT_EQ(cell_at(20 + sc.open_c1, 8 + sc.open_r1), 0x5F55);
        EXPECT_EQ(cell_at(20 + sc.open_c2, 8 + sc.open_r2), 0x5F55);
        expect_screen({w, under});
        // Over the background alone.
        hide_window(under);
        EXPECT_EQ(cell_at(20 + sc.open_c1, 8 + sc.open_r1), background_cell(20 + sc.open_c1, 8 + sc.open_r1));
        EXPECT_EQ(cell_at(20 + sc.open_c2, 8 + sc.open_r2), background_cell(20 + sc.open_c2, 8 + sc.open_r2));
        expect_screen({w});
    }
}

struct DecorationCase {
    int shadow_type;  // 0: none
    // Size of the working area left in a 20 by 10 window. A border takes two columns and two rows
    // (18 by 8), and a shadow one more of each (17 by 7).
    unsigned bw, bh;
    int wbuf_col, wbuf_row;
    int border_col, border_row;  // top-left corner of the box
    // Cursor offset from the window's corner. It equals the working area's offset in each case,
    // since cursor coordinates count from there.
    int cursor_dc, cursor_dr;
};
// The box positions show where each shadow lies: type 1 on the top row and left column, type 2 top
// and right, type 3 bottom and left, type 4 bottom and right. The border fits into what remains.
const DecorationCase kDecorations[] = {
    {0, 18, 8, 1, 1, 0, 0, 1, 1},
    {1, 17, 7, 2, 2, 1, 1, 2, 2},
    {2, 17, 7, 1, 2, 0, 1, 1, 2},
    {3, 17, 7, 2, 1, 1, 0, 2, 1},
    {4, 17, 7, 1, 1, 0, 0, 1, 1},
};

TEST_F(WindowTest, ShadowThenBorderShapeTheWorkingArea) {
    for (const DecorationCase& d : kDecorations) {
        SCOPED_TRACE(d.shadow_type);
        WINDOW* w = filled(20, 10, ' ', 0x07);
        SHADOW shadow{};
        BORDER border{};
        // The shadow must come first, because the border is then drawn inside the area the shadow
        // has left.
        if (d.shadow_type) shadow_window(w, &shadow, d.shadow_type, 0x07, -1);
        border_window(w, &border, 'd', 'd', 14, 1);
        EXPECT_EQ(w->bw, d.bw);
        EXPECT_EQ(w->bh, d.bh);
        EXPECT_EQ(w->p_wbuf, w->ptr + d.wbuf_row * 20 + d.wbuf_col);
        // inc is the number of cells to skip from the end of one working row to the start of the
        // next: 20 - 17 = 3 with a shadow, 20 - 18 = 2 without.
        EXPECT_EQ(w->inc, d.shadow_type ? 3 : 2);
        EXPECT_EQ(w->ptr[d.border_row * 20 + d.border_col], 0x1EC9);
        // The box is 20 by 10 without a shadow and 19 by 9 with one, so its far edges are 19 and 9
        // or 18 and 8 cells from its corner.
        const int right = d.border_col + (d.shadow_type ? 18 : 19);
        const int bottom = d.border_row + (d.shadow_type ? 8 : 9);
        EXPECT_EQ(w->ptr[d.border_row * 20 + right], 0x1EBB);
        EXPECT_EQ(w->ptr[bottom * 20 + right], 0x1EBC);
        EXPECT_EQ(w->ptr[bottom * 20 + d.border_col], 0x1EC8);
        EXPECT_EQ(w->ptr[(d.border_row + 1) * 20 + d.border_col], 0x1EBA);
        EXPECT_EQ(w->ptr[d.border_row * 20 + d.border_col + 1], 0x1ECD);
        // The values passed are stored in the caller's record, from which a later call with -1 can
        // take them.
        EXPECT_EQ(border.fc, 14u);
        EXPECT_EQ(border.hch, static_cast<unsigned>('d'));
        EXPECT_EQ(display_window(w, 10, 5, 1), 0);
        w_cursor(w, 3, 2);
        int col = 0, row = 0;
        get_cursor_position(&col, &row);
        // For shadow type 1 this gives column 10 + 3 + 2 = 15 and row 5 + 2 + 2 = 9.
        EXPECT_EQ(col, 10 + 3 + d.cursor_dc);
        EXPECT_EQ(row, 5 + 2 + d.cursor_dr);
        free_window_memory(&w);
    }
}

TEST_F(WindowTest, BorderRecordSuppliesOmittedValues) {
    WINDOW* w = filled(6, 4, ' ', 0x07);
    BORDER border{3, 4, 'S', 'S'};
    border_window(w, &border, -1, -1, -1, -1);
    // Each -1 takes its value from the record: foreground 3 on background 4 gives 0x43, and 'S'
    // selects the single-line corners.
    EXPECT_EQ(w->ptr[0], 0x43DA);
    EXPECT_EQ(w->ptr[5], 0x43BF);
    COLORS colours{2, 5, 0, 0, 0, 0, 0};
    clear_window(w, &colours, -1, -1, -1);
    // Colours 2 on 5 come from the record, and an omitted fill character means a blank.
    EXPECT_EQ(w->p_wbuf[0], 0x5220);
    clear_window(w, nullptr, 15, -1, '.');
    // A null record falls back on the one given before: the new foreground 15 joins the kept
    // background 5. The next check shows that 15 was also written back into that record.
    EXPECT_EQ(w->p_wbuf[0], 0x5F2E);
    EXPECT_EQ(colours.fc, 15);
    recolor_window(w, 1, 2);
    // Recolouring changes the attribute to 0x21 and keeps the '.' in each cell.
    EXPECT_EQ(w->p_wbuf[3], 0x212E);
    EXPECT_EQ(w->ptr[0], 0x43DA);  // the border keeps its colours
}

// Drawn from four values and no record, the border is kept in a record of
// the library's own: the window counts as bordered, so its cursor and the
// cells of the virtual screen it shows land inside the frame, and -1 later
// takes the kept values.
TEST_F(WindowTest, ABorderGivenNoRecordIsKeptForTheWindow) {
    for (const DecorationCase& d : kDecorations) {
        SCOPED_TRACE(d.shadow_type);
        WINDOW* w = filled(20, 10, ' ', 0x07);
        SHADOW shadow{};
        if (d.shadow_type) shadow_window(w, &shadow, d.shadow_type, 0x07, -1);
        border_window(w, nullptr, 'd', 'd', 14, 1);
        ASSERT_NE(w->p_border, nullptr);
        EXPECT_EQ(w->p_wbuf, w->ptr + d.wbuf_row * 20 + d.wbuf_col);
        EXPECT_EQ(display_window(w, 10, 5, 1), 0);
        EXPECT_EQ(cell_at(10 + d.border_col, 5 + d.border_row), 0x1EC9);

        w_cursor(w, 3, 2);
        int col = 0, row = 0;
        get_cursor_position(&col, &row);
        EXPECT_EQ(col, 10 + 3 + d.cursor_dc);
        EXPECT_EQ(row, 5 + 2 + d.cursor_dr);

        VSCREEN* vs = nullptr;
        ASSERT_GT(create_virtual_screen(&vs, 30, 20), 0);
        w_load_vs(w, vs, 0, 0);
        // Virtual screen cell (2,1) has to appear two columns and one row into the working area,
        // not into the window, or it would fall on or beside the frame.
        vs_printc(vs, 2, 1, 15, 4, 'V');
        EXPECT_EQ(cell_at(10 + d.wbuf_col + 2, 5 + d.wbuf_row + 1), 0x4F56);
        EXPECT_EQ(cell_at(10 + d.border_col, 5 + d.border_row), 0x1EC9);  // the frame stays

        // Only the background is given. The line style and foreground 14 come from the kept
        // record, so 0x1E becomes 0x2E.
        border_window(w, nullptr, -1, -1, -1, 2);
        EXPECT_EQ(cell_at(10 + d.border_col, 5 + d.border_row), 0x2EC9);
        free_virtual_screen(&vs);
        free_window_memory(&w);
    }
    // Without a record and with a value left to it there is nothing to draw.
    WINDOW* bare = filled(6, 4, ' ', 0x07);
    border_window(bare, nullptr, 's', -1, 14, 1);
    EXPECT_EQ(bare->p_border, nullptr);
    EXPECT_EQ(bare->ptr[0], 0x0720);
    EXPECT_EQ(bare->bw, 6u);
    free_window_memory(&bare);
}

struct BoxCase {
    int hch, vch;
    // Order: top left, horizontal, top right, vertical, bottom right, bottom left.
    std::uint8_t want[6];
};
// The letters work in either case, and the two directions can be mixed. Other characters are used
// as they are, and the corners then take the horizontal one.
const BoxCase kBoxes[] = {
    {'s', 's', {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC0}},
    {'D', 'd', {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xC8}},
    {'s', 'D', {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xD3}},
    {'d', 's', {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xD4}},
    {'x', 'y', {'x', 'x', 'x', 'y', 'x', 'x'}},
    {0xB1, 0xDB, {0xB1, 0xB1, 0xB1, 0xDB, 0xB1, 0xB1}},
};

TEST_F(WindowTest, BoxCharacterSets) {
    for (const BoxCase& b : kBoxes) {
        const std::uint8_t* got = select_boxchar_(b.hch, b.vch);
        EXPECT_EQ(std::memcmp(got, b.want, 6), 0) << b.hch << " " << b.vch;
    }
}

TEST_F(WindowTest, ReleasingADisplayedWindowHidesItFirst) {
    WINDOW* w = filled(10, 4, 'Z', 0x4F);
    EXPECT_EQ(display_window(w, 3, 3, 1), 0);
    EXPECT_EQ(cell_at(3, 3), 0x4F5A);
    w->fname = static_cast<char*>(std::malloc(8));
    free_window_memory(&w);
    EXPECT_EQ(w, nullptr);
    expect_screen({});
    EXPECT_EQ(w_top, 0);
    EXPECT_EQ(w_priority[1], W0);
}

TEST_F(WindowTest, ANewBackgroundReplacesTheOld) {
    WINDOW* w = filled(10, 4, 'Z', 0x4F);
    EXPECT_EQ(display_window(w, 3, 3, 1), 0);
    const int before = preserve_screen(80, 25);
    EXPECT_GT(before, 0);
    // The picture is taken while the window is displayed, so its cells become part of the new
    // background.
    EXPECT_EQ(W0->ptr[3 * 80 + 3], 0x4F5A);
    EXPECT_EQ(w_priority[255], W0);
    EXPECT_EQ(w_priority[w_top + 1], W0);
    hide_window(w);
    EXPECT_EQ(cell_at(3, 3), 0x4F5A);  // the new background holds the window's picture
    int live = 0;
    for (WINDOW* e : w_chain) live += e != nullptr;
    // Two entries remain, the window and the new background, so the old background was released.
    EXPECT_EQ(live, 2);
}

// A window's level is kept per page in on_page, and switching the write page loads priority from
// it. The window was never displayed on page 1, so it counts as hidden there.
TEST_F(WindowTest, WritePageGivesEachWindowItsLevelThere) {
    WINDOW* w = filled(10, 4, 'Z', 0x4F);
    EXPECT_EQ(display_window(w, 3, 3, 1), 0);
    EXPECT_EQ(w->on_page[0], 1);
    set_write_page(1);
    EXPECT_EQ(w->priority, 0);
    set_write_page(0);
    EXPECT_EQ(w->priority, 1);
}

// Random displays and hides against a model of the stack: a list of the
// displayed windows from the top down, where display at level p inserts
// at place p and hide removes.
TEST_F(WindowTest, RandomStackingMatchesTheModel) {
    // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(1234);
    static SHADOW shadows[4];
    std::vector<WINDOW*> windows;
    for (int i = 0; i < 6; ++i) {
        // Sizes run from 8 by 3 to 33 by 8, each with its own letter and background colour. The
        // odd windows get shadow types 1, 2 and 3.
        WINDOW* w = filled(8 + 5 * i, 3 + i, 'a' + i, 0x10 * (i + 1) + 0x0F);
        if (i % 2) {
            shadows[i / 2] = {};
            shadow_window(w, &shadows[i / 2], 1 + i / 2, 0x08, 0xB1);
        }
        windows.push_back(w);
    }
    std::vector<WINDOW*> model;
    for (int step = 0; step < 1500; ++step) {
        WINDOW* w = windows[random() % windows.size()];
        const auto at = std::find(model.begin(), model.end(), w);
        if (at == model.end()) {
            // Levels run from 1 to one below the lowest window, so no gaps arise and priorities
            // match places in the list.
            const int level = 1 + static_cast<int>(random() % (model.size() + 1));
            // Positions reach column 59 and row 19, so larger windows hang over the right and
            // bottom edges. Displaying them must still succeed, and expect_screen() looks only at
            // the cells on the screen.
            ASSERT_EQ(display_window(w, static_cast<int>(random() % 60), static_cast<int>(random() % 20), level), 0);
            model.insert(model.begin() + (level - 1), w);
        } else {
            ASSERT_EQ(hide_window(w), 0);
            model.erase(at);
        }
        for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(model[i]->priority, static_cast<int>(i + 1));
        ASSERT_EQ(w_top, static_cast<int>(model.size()));
        ASSERT_EQ(w_priority[w_top + 1], W0);
        ASSERT_NO_FATAL_FAILURE(expect_screen(model)) << "after step " << step;
    }
}

TEST_F(WindowTest, OneCellIsWrittenOnlyWhereTheWindowIsOnTop) {
    WINDOW* top = filled(4, 4, 'T', 0x1F);
    WINDOW* under = filled(10, 4, 'U', 0x2F);
    EXPECT_EQ(display_window(under, 0, 0, 2), 0);
    EXPECT_EQ(display_window(top, 0, 0, 1), 0);
    // Writing to the buffer alone doesn't touch the screen. w_writec_ then copies the one cell,
    // and only if this window shows there: column 1 belongs to the top window, column 6 to the
    // lower one.
    under->ptr[1] = 0x4E21;
    under->ptr[6] = 0x4E22;
    w_writec_(under, 1, 0);
    w_writec_(under, 6, 0);
    EXPECT_EQ(cell_at(1, 0), 0x1F54);
    EXPECT_EQ(cell_at(6, 0), 0x4E22);
}

TEST_F(WindowTest, ThePriorityArgumentMustNameALevel) {
    WINDOW* w = filled(4, 4, 'Z', 0x4F);
    // 0 is the priority of a hidden window and 256 is past the last slot. A refused call must
    // leave the window hidden.
    EXPECT_EQ(display_window(w, 0, 0, 0), -1);
    EXPECT_EQ(display_window(w, 0, 0, 256), -1);
    EXPECT_EQ(w->priority, 0);
}

// Where two copies of video memory first differ, or "".
std::string first_difference(const std::string& a, const std::string& b) {
    // Steps through whole cells, character byte first and attribute second. The length comes from
    // the first string, so the second must be at least as long.
    for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1]) {
            const std::size_t cell = i / 2;
            char text[96];
            // A page is 4096 bytes, or 2048 cells. Byte 4260 is cell 2130, which is page 1, column
            // 2, row 1. The masks keep a signed char from printing as a long negative number.
            std::snprintf(text, sizeof text, "page %zu column %zu row %zu: %02X%02X against %02X%02X", cell / 2048,
                          cell % 2048 % 80, cell % 2048 / 80, a[i + 1] & 0xFF, a[i] & 0xFF, b[i + 1] & 0xFF,
                          b[i] & 0xFF);
            return text;
        }
    }
    return "";
}

// The scene of the three-path test: every operation that writes cells.
void draw_scene() {
    // Fresh records for every run: the operations store into them.
    static COLORS colours;
    static BORDER border;
    static SHADOW shadow, late_shadow;
    static BORDER plain;
    colours = {15, 1, 0, 0, 0, 0, 0};
    border = {14, 1, 'd', 'd'};
    shadow = {4, 0x08, 0xB0};
    late_shadow = {};
    plain = {7, 0, 's', 's'};
    WINDOW *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
    EXPECT_GT(create_window(&a, 40, 12), 0);
    EXPECT_GT(create_window(&b, 30, 10), 0);
    EXPECT_GT(create_window(&c, 50, 6), 0);
    EXPECT_GT(create_window(&d, 12, 4), 0);
    shadow_window(a, &shadow, 4, -1, -1);
    border_window(a, &border, -1, -1, -1, -1);
    clear_window(a, &colours, -1, -1, -1);
    w_prints(a, -1, 0, 15, 4, " title ");
    EXPECT_EQ(display_window(a, 5, 3, 1), 0);
    border_window(b, &plain, -1, -1, -1, -1);
    clear_window(b, nullptr, 0, 3, 0xB1);
    EXPECT_EQ(display_window(b, 30, 8, 2), 0);
    // Window a is above and covers columns 5 to 44 of this row, so the start of the text stays
    // hidden and its end shows.
    w_prints(b, 2, 4, 14, 3, "covered in part");
    clear_window(c, nullptr, 10, 0, '-');
    // Taking level 1 pushes a to 2 and b to 3. Placing d at level 2 next gives the order c, d, a,
    // b.
    EXPECT_EQ(display_window(c, 15, 14, 1), 0);
    EXPECT_EQ(display_window(d, -1, -1, 2), 0);
    shadow_window(c, &late_shadow, 2, 0x70, '%');  // while displayed
    recolor_window(b, 12, 2);
    w_printc(a, 1, 1, 10, 5, 'Q');
    hide_window(d);
    prints(0, 24, 15, 4, "status line");
    // c is still displayed, so this also covers the hide that releasing a window includes.
    free_window_memory(&c);
    clear_box(70, 0, 79, 2, 0, 7, ' ');
    hide_window(a);
    EXPECT_EQ(display_window(a, 6, 4, 1), 0);
    w_cursor(a, 0, 0);
}

TEST_F(WindowTest, TheThreeOutputPathsLeaveTheSameCells) {
    for (DisplayProfile profile : {DisplayProfile::kVga, DisplayProfile::kEga, DisplayProfile::kCga,
                                   DisplayProfile::kMda, DisplayProfile::kHercules}) {
        std::string pages[3];
        // Pairs of BIOS and SNOW. The first, with both off, is the reference for the other two.
        const int paths[3][2] = {{0, 0}, {1, 0}, {0, 1}};
        for (int i = 0; i < 3; ++i) {
            begin(profile, paths[i][0], paths[i][1]);
            draw_scene();
            // Copied out because the next begin() resets the machine. With colour all eight pages
            // are taken, so a path that writes to the wrong page is caught too.
            pages[i].assign(reinterpret_cast<const char*>(video.base), video.mono ? 4096 : 8 * 4096);
        }
        EXPECT_EQ(first_difference(pages[1], pages[0]), "") << "BIOS path";
        EXPECT_EQ(first_difference(pages[2], pages[0]), "") << "retrace path";
    }
}

TEST_F(WindowTest, ThousandsOfWindowsLeaveTableAndHeapAsTheyWere) {
    static SHADOW shadow{2, 0x08, ' '};
    static BORDER border{15, 1, 's', 's'};
    auto table_entries = [] {
        int n = 0;
        for (WINDOW* e : w_chain) n += e != nullptr;
        return n;
    };
    auto cycle = [](int i) {
        WINDOW *w = nullptr, *v = nullptr;
        // Getting 2 and 3 again in each round shows that the previous round gave both slots back.
        ASSERT_EQ(create_window(&w, 20 + i % 7, 6), 2);
        ASSERT_EQ(create_window(&v, 8, 3), 3);
        shadow_window(w, &shadow, -1, -1, -1);
        border_window(w, &border, -1, -1, -1, -1);
        // The test never frees this block, so the heap can only balance if free_window_memory()
        // does.
        w->fname = static_cast<char*>(std::malloc(16));
        EXPECT_EQ(display_window(w, i % 50, i % 15, 1), 0);
        EXPECT_EQ(display_window(v, 1, 1, 1), 0);
        // Odd rounds release v hidden and even rounds release it displayed, so both ways of
        // releasing are covered.
        if (i % 2) hide_window(v);
        free_window_memory(&v);
        free_window_memory(&w);
    };
    // A first round fills the allocator's caches of freed blocks, which
    // count as in use.
    for (int i = 0; i < 100; ++i) cycle(i);
    const int entries = table_entries();
    const std::size_t heap = mallinfo2().uordblks;
    for (int i = 0; i < 5000; ++i) cycle(i);
    EXPECT_EQ(table_entries(), entries);
    EXPECT_EQ(mallinfo2().uordblks, heap);
    EXPECT_EQ(w_top, 0);
    EXPECT_EQ(w_priority[1], W0);
    expect_screen({});
}

TEST_F(WindowTest, AFullTableRefusesWithoutKeepingAnything) {
    std::vector<WINDOW*> all;
    // The background holds 1, so 253 windows fill the table up to identifier 254, and the next
    // request is refused.
    for (int i = 2; i <= 254; ++i) {
        WINDOW* w = nullptr;
        ASSERT_EQ(create_window(&w, 2, 2), i);
        all.push_back(w);
    }
    WINDOW* extra = nullptr;
    EXPECT_EQ(create_window(&extra, 10, 10), -3);  // fills the allocator's caches
    const std::size_t heap = mallinfo2().uordblks;
    // A non-null start value proves that the failed call itself sets the pointer to null.
    extra = reinterpret_cast<WINDOW*>(&all);
    EXPECT_EQ(create_window(&extra, 10, 10), -3);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(mallinfo2().uordblks, heap);
    // Replacing the background works even with a full table, because the old one is released
    // before the new one asks for a slot.
    EXPECT_EQ(preserve_screen(80, 25), 1);  // the background's own identifier came free first
    for (WINDOW*& w : all) free_window_memory(&w);
}

}  // namespace
}  // namespace winlib_test
