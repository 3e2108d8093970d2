// Popup menus: size and layout, the selection bar, the keyboard dialogue
// on plain and scrolling menus, attributes by number.
#include "pc/keyboard.h"
#include "winlib/tests/ui_fixture.h"

using namespace winlib;

namespace ui_test {
namespace {

const int kExits[] = {kbd::kEsc, 0};
// The second text is one character shorter than the first, which lets the layout test see the fill
// behind it. The hot indexes 1 and 2 pick the 'O' and the 'F'.
MENU_TEXT kOnOff[] = {" On    ", " oFf  ", nullptr};
const int kOnOffHot[] = {1, 2};

MENU_TEXT kSix[] = {"one", "two", "three", "four", "five", "six", nullptr};
// Each entry is an index into the item's text: 1 makes 'w' the hot character of "two", and 3 makes
// 'r' that of "four". With -1, "five" has none.
const int kSixHot[] = {0, 1, 2, 3, -1, 0};

MENU_TEXT kTen[] = {"alpha", "bravo", "Charlie", "delta", "echo", "foxtrot", "golf", "Hotel", "india",
                    "juliet", nullptr};
// The first letter is hot in each item, but only "Charlie" and "Hotel" begin with a capital. The
// scrolling tests depend on that difference.
const int kTenHot[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Fixture that fills one POPUP with pointers to its own colours, keys, frame and shadow. Border
// and shadow start out null, so a test calls framed() or shadowed() and changes any colours before
// make(), because creation already paints the items. The window keeps a pointer to pop, so pop
// must outlive the dialogue.
class MenuTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        keys = standard_menu_keys(kExits);
        pop.p_colors = &colors;
        pop.p_keys = &keys;
        // Foreground 14 on background 1 gives the title attribute 0x1E, which the title checks
        // expect in the high byte of a cell.
        pop.tfc = 14;
        pop.tbc = 1;
        pop.tcol = 2;
        pop.bch = ' ';
    }
    void framed() { pop.p_border = &frame; }
    void shadowed(int type) {
        shadow.type = type;
        pop.p_shadow = &shadow;
    }
    // A width or height of 0 sizes the menu to its items; other values include the frame, so a
    // framed height of 5 leaves three item rows. Passing pvs asks for a scrolling menu. Creation
    // also writes nod and max_item back into pop.
    WINDOW* make(MENU_TEXT* items, const int* hot, int width = 0, int height = 0, VSCREEN** pvs = nullptr) {
        pop.text = items;
        pop.hchar = hot;
        WINDOW* w = nullptr;
        EXPECT_EQ(create_popup_menu(&w, &pop, pvs, width, height), 0);
        return w;
    }
    // The keys are queued first because get_selection() doesn't return until one of them ends the
    // dialogue. A script should therefore finish with a pick, an exit key or a key that is handed
    // back.
    int select_with(WINDOW* w, std::vector<std::uint16_t> script) {
        kbd::script_keys(script);
        return get_selection(w);
    }

    COLORS colors{0, 7, 4, 15, 1, 0, 0};  // black on white, red hot characters, bar white on blue
    BORDER frame{14, 1, 's', 's'};
    SHADOW shadow{1, 0x08, 0xB1};
    MENU_KEYS keys{};
    POPUP pop{};
};

// An attribute is background * 16 + foreground, taken from colors: 7 and 0 give 0x70, 7 and 4 give
// 0x74 for hot characters, and 1 and 15 give 0x1F for the bar.
constexpr int kItemAttr = 0x70;
constexpr int kHotAttr = 0x74;
constexpr int kBarAttr = 0x1F;

// Expected geometry for one mix of frame and shadow. A frame adds two to both width and height and
// a shadow adds one, so the 7 by 2 text area becomes 9 by 4 and then 10 by 5.
struct LayoutCase {
    bool frame;
    int shadow;  // 0: none
    unsigned width, height;
    unsigned c0, r0;  // first item cell, window coordinates
    unsigned title_row;
};

class LayoutTable : public MenuTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTable, SizesItemsAndTitle) {
    const auto& c = GetParam();
    if (c.frame) framed();
    if (c.shadow) shadowed(c.shadow);
    pop.title = "T";
    WINDOW* w = make(kOnOff, kOnOffHot);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->width, c.width);
    EXPECT_EQ(w->height, c.height);
    // max_item is the index of the last item, while nod counts the rows shown, so two items give 1
    // and 2.
    EXPECT_EQ(pop.max_item, 1u);
    EXPECT_EQ(pop.nod, 2u);
    EXPECT_EQ(w->priority, 0) << "not displayed";
    EXPECT_EQ(w->p_popup, &pop);
    // Item 0 carries the bar; item 1 its own colours with the hot character in red.
    for (unsigned i = 0; i < 7; ++i) {
        EXPECT_EQ(cell_char(win(w, c.c0 + i, c.r0)), kOnOff[0][i]);
        EXPECT_EQ(cell_attr(win(w, c.c0 + i, c.r0)), kBarAttr);
        // The shorter item leaves the working area's fill after it.
        EXPECT_EQ(cell_char(win(w, c.c0 + i, c.r0 + 1)), i < 6 ? kOnOff[1][i] : ' ');
        EXPECT_EQ(cell_attr(win(w, c.c0 + i, c.r0 + 1)), i == 2 ? kHotAttr : kItemAttr) << i;
    }
    if (c.frame) {
        // The title column counts from the window's edge: it stays 2 even for shadow types 1 and
        // 3, which push the items one column to the right.
        EXPECT_EQ(win(w, 2, c.title_row), 0x1E00 | 'T');
    }
}

// Types 1 and 3 move the first item one column right, and types 1 and 2 move it one row down. The
// title row follows the frame's top line, so it is 1 for types 1 and 2 and 0 otherwise.
INSTANTIATE_TEST_SUITE_P(Decorations, LayoutTable,
                         ::testing::Values(LayoutCase{true, 0, 9, 4, 1, 1, 0}, LayoutCase{true, 1, 10, 5, 2, 2, 1},
                                           LayoutCase{true, 2, 10, 5, 1, 2, 1},
                                           LayoutCase{true, 3, 10, 5, 2, 1, 0},
                                           LayoutCase{true, 4, 10, 5, 1, 1, 0},
                                           LayoutCase{false, 0, 7, 2, 0, 0, 0}));

TEST_F(MenuTest, TitleGoesIntoTheTopFrameLineAtItsColumn) {
    framed();
    pop.title = "Ab";
    pop.tcol = 3;
    WINDOW* w = make(kOnOff, kOnOffHot);
    EXPECT_EQ(win(w, 3, 0), 0x1E00 | 'A');
    EXPECT_EQ(win(w, 4, 0), 0x1E00 | 'b');
    EXPECT_EQ(cell_char(win(w, 0, 0)), 0xDA);
}

TEST_F(MenuTest, TextsLongerThanTheWindowAreCut) {
    framed();
    pop.title = "a title much longer than the menu";
    // Width 5 minus the two frame columns leaves three for text, in columns 1 to 3. Column 4 must
    // still hold the right frame line after the long items are written.
    WINDOW* w = make(kSix, kSixHot, 5, 8);
    ASSERT_EQ(w->width, 5u);
    for (unsigned r = 1; r < 7; ++r) EXPECT_EQ(cell_char(win(w, 4, r)), 0xB3) << "frame of row " << r;
    EXPECT_EQ(cell_char(win(w, 3, 3)), 'r') << "three cut to thr";
}

TEST_F(MenuTest, HotCharacterPicksInEitherCase) {
    framed();
    for (std::uint16_t key : {kbd::plain('f'), kbd::plain('F')}) {
        WINDOW* w = make(kOnOff, kOnOffHot);
        // A hot character both moves the bar and ends the dialogue, so no Enter is needed.
        EXPECT_EQ(select_with(w, {key}), 1);
        EXPECT_EQ(w->cursor_row, 1u);
        EXPECT_EQ(cell_attr(win(w, 1, 2)), kBarAttr);
        EXPECT_EQ(cell_attr(win(w, 1, 1)), kItemAttr);
        EXPECT_EQ(cell_attr(win(w, 2, 1)), kHotAttr) << "the bar leaves the hot character red";
        // The bar keeps its row between calls, so each key gets a newly built menu that starts on
        // item 0.
        free_window_memory(&w);
    }
}

struct MoveCase {
    const char* name;
    std::vector<std::uint16_t> keys;  // then Esc
    unsigned row;
};

class PlainMoveTable : public MenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PlainMoveTable, BarEndsOnItsRow) {
    framed();
    WINDOW* w = make(kSix, kSixHot);
    // The parameter is const, so Esc is appended to a copy. It ends the dialogue without a pick,
    // leaving the bar where the keys put it.
    auto script = GetParam().keys;
    script.push_back(kbd::kEsc);
    EXPECT_EQ(select_with(w, script), -1);
    EXPECT_EQ(w->cursor_row, GetParam().row);
    EXPECT_EQ(lastkey, kbd::kEsc);
    // Column 5 lies beyond the hot characters, whose indexes go no higher than 3 (window column
    // 4). A row without the bar therefore shows the plain item attribute there.
    for (unsigned r = 0; r < 6; ++r)
        EXPECT_EQ(cell_attr(win(w, 5, 1 + r)), r == GetParam().row ? kBarAttr : kItemAttr) << r;
}

// A plain menu wraps at both ends: Up from row 0 lands on 5, and Down then returns to 0. The
// letter 'f' finds nothing because "four" has 'r' as its hot character and "five" has none.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlainMoveTable,
    ::testing::Values(MoveCase{"nothing", {}, 0}, MoveCase{"up wraps", {kbd::kUp}, 5},
                      MoveCase{"up then down wraps back", {kbd::kUp, kbd::kDown}, 0},
                      MoveCase{"down", {kbd::kDown, kbd::kDown}, 2}, MoveCase{"end", {kbd::kEnd}, 5},
                      MoveCase{"home", {kbd::kEnd, kbd::kHome}, 0},
                      MoveCase{"pgdn does nothing", {kbd::kDown, kbd::kPgDn}, 1},
                      MoveCase{"pgup does nothing", {kbd::kDown, kbd::kPgUp}, 1},
                      MoveCase{"unmatched letter ignored", {kbd::plain('z'), kbd::kDown}, 1},
                      MoveCase{"item without hot character is skipped", {kbd::plain('f')}, 0}),
    CaseName());

TEST_F(MenuTest, SelectReturnsTheBarsItem) {
    framed();
    WINDOW* w = make(kSix, kSixHot);
    EXPECT_EQ(select_with(w, {kbd::kDown, kbd::kDown, kbd::kEnter}), 2);
    EXPECT_EQ(select_with(w, {kbd::kEnter}), 2) << "the bar stays between calls";
    EXPECT_EQ(select_with(w, {kbd::plain('S')}), 5) << "S is the hot character of six";
}

TEST_F(MenuTest, EscLeavesTheBar) {
    framed();
    WINDOW* w = make(kSix, kSixHot);
    EXPECT_EQ(select_with(w, {kbd::kDown, kbd::kEsc}), -1);
    // Esc as a full key word: scan code 0x01 and character 0x1B.
    EXPECT_EQ(lastkey, 0x011Bu);
    EXPECT_EQ(w->cursor_row, 1u);
}

TEST_F(MenuTest, WithoutHotCharacterColourTheyKeepTheItemColour) {
    framed();
    // With -1 there is no separate hot colour. It is set before make() so that the first painting
    // already follows it, and moving the bar off item 0 then checks the repainting too.
    colors.hchfc = -1;
    WINDOW* w = make(kOnOff, kOnOffHot);
    EXPECT_EQ(cell_attr(win(w, 3, 2)), kItemAttr);
    select_with(w, {kbd::kDown, kbd::kEsc});
    EXPECT_EQ(cell_attr(win(w, 2, 1)), kItemAttr);
    EXPECT_EQ(cell_attr(win(w, 1, 1)), kItemAttr);
}

TEST_F(MenuTest, WithoutHotCharactersUnboundKeysAreReturned) {
    framed();
    WINDOW* w = make(kOnOff, nullptr);
    EXPECT_EQ(ERROR_KEY, 0);
    // An unbound key comes back as its whole key word. ERROR_KEY turns to 1 with it, which lets a
    // caller tell such a result from an item index.
    EXPECT_EQ(select_with(w, {kbd::kF1}), 0x3B00);
    EXPECT_EQ(ERROR_KEY, 1);
    EXPECT_EQ(select_with(w, {kbd::kDown, kbd::plain('x')}), kbd::plain('x'));
    EXPECT_EQ(w->cursor_row, 1u);
}

TEST_F(MenuTest, UserKeysCallTheirHandlers) {
    framed();
    keys.user_key1 = 0x3C00;  // F2
    keys.user_key2 = 0x3D00;  // F3
    // The handler is a lambda without captures, so it can only reach the list if that is static.
    // Clearing it keeps an earlier run in the same process from adding to the count.
    static std::vector<int> calls;
    calls.clear();
    p_user_popup1 = [](WINDOW*, int k) { calls.push_back(k); return 0; };
    WINDOW* w = make(kOnOff, kOnOffHot);
    // The handler's result of 0 lets the dialogue go on, so F2 is seen twice before Enter picks
    // item 0. F3 has no handler set in this test and adds no call.
    EXPECT_EQ(select_with(w, {0x3C00, 0x3D00, 0x3C00, kbd::kEnter}), 0);
    EXPECT_EQ(calls, (std::vector<int>{0x3C00, 0x3C00}));
}

TEST_F(MenuTest, ItemsNotShownCannotBePicked) {
    framed();
    WINDOW* w = make(kSix, kSixHot, 0, 5);  // three rows shown
    EXPECT_EQ(pop.nod, 3u);
    EXPECT_EQ(pop.max_item, 5u);
    // The hot character of "six" belongs to item 5, but only items 0 to 2 are on show. The key is
    // passed over and Esc ends the dialogue.
    EXPECT_EQ(select_with(w, {kbd::plain('s'), kbd::kEsc}), -1) << "six is not shown";
    EXPECT_EQ(w->cursor_row, 0u);
    // Up from row 0 goes to nod - 1, which is 2, and not to max_item, which is 5.
    EXPECT_EQ(select_with(w, {kbd::kUp, kbd::kEnter}), 2) << "wraps over the shown rows";
}

TEST_F(MenuTest, AHeightBeyondTheItemsShowsOnlyThem) {
    framed();
    // Height 8 has room for six rows inside the frame, but nod is limited to the two items. Down
    // twice thus wraps from 1 back to 0, and End stops at 1.
    WINDOW* w = make(kOnOff, kOnOffHot, 0, 8);
    EXPECT_EQ(pop.nod, 2u);
    EXPECT_EQ(select_with(w, {kbd::kDown, kbd::kDown, kbd::kEnter}), 0);
    EXPECT_EQ(select_with(w, {kbd::kEnd, kbd::kEnter}), 1);
}

TEST_F(MenuTest, AMenuWithoutItems) {
    framed();
    MENU_TEXT none[] = {nullptr};
    WINDOW* w = make(none, kOnOffHot);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(pop.nod, 0u);
    // With no rows, the movement keys, Enter and a letter must all be ignored until Esc, so Enter
    // can't return an item that doesn't exist.
    EXPECT_EQ(select_with(w, {kbd::kDown, kbd::kUp, kbd::kEnd, kbd::kEnter, kbd::plain('o'), kbd::kEsc}), -1);
    WINDOW* bare = nullptr;
    pop.p_border = nullptr;
    // Without items or a frame there is nothing to derive a size from, yet creation still succeeds
    // and the dialogue still ends on Esc.
    EXPECT_EQ(create_popup_menu(&bare, &pop, nullptr, 0, 0), 0);
    EXPECT_EQ(select_with(bare, {kbd::kEnter, kbd::kEsc}), -1);
}

TEST_F(MenuTest, DisplayedMenuShowsTheBarOnTheScreen) {
    framed();
    WINDOW* w = make(kOnOff, kOnOffHot);
    // The window's corner is at column 3, row 4, and the frame adds one to both, so item 0 begins
    // at column 4, row 5. The screen helpers take the column first.
    EXPECT_EQ(display_window(w, 3, 4, 1), 0);
    EXPECT_EQ(text_at(4, 5, 7), " On    ");
    EXPECT_EQ(attr_at(4, 5), kBarAttr);
    // Moving the bar must reach the screen as well as the window's own cells: row 5 gets its item
    // colours back and row 6 takes the bar.
    select_with(w, {kbd::kDown, kbd::kEsc});
    EXPECT_EQ(attr_at(4, 5), kItemAttr);
    EXPECT_EQ(attr_at(5, 5), kHotAttr);
    EXPECT_EQ(attr_at(4, 6), kBarAttr);
}

TEST_F(MenuTest, GetSelectionNeedsAMenu) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 5, 5), 0);
    kbd::script_keys({kbd::kEnter});
    // A window that isn't a menu is turned down before the keyboard is read, so the queued Enter
    // stays for the next reader.
    EXPECT_EQ(get_selection(w), -1);
    EXPECT_TRUE(kbd::key_waiting()) << "no key is taken";
}

TEST_F(MenuTest, FailuresOfCreationArePassedOn) {
    framed();
    std::vector<WINDOW*> all(kMaxWindows);
    // Taking up all window slots makes the menu fail at its first step, the window itself.
    for (auto& x : all) ASSERT_GT(create_window(&x, 1, 1), 0);
    pop.text = kOnOff;
    WINDOW* w = nullptr;
    EXPECT_EQ(create_popup_menu(&w, &pop, nullptr, 0, 0), -3);
    // One free slot lets the window be created, so with the virtual screens used up the failure
    // now comes at the second step.
    free_window_memory(&all.back());
    std::vector<VSCREEN*> screens(kMaxVirtualScreens);
    for (auto& v : screens) ASSERT_GT(create_virtual_screen(&v, 1, 1), 0);
    VSCREEN* vs = nullptr;
    EXPECT_EQ(create_popup_menu(&w, &pop, &vs, 0, 0), -3);
    EXPECT_EQ(w, nullptr) << "the window is not left behind";
    // The freed slot is still free, which shows that the half-built menu gave its window back.
    EXPECT_EQ(live_windows(), kMaxWindows - 1);
}

TEST_F(MenuTest, SelectItemNeedsAMenu) {
    WINDOW* w = nullptr;
    EXPECT_GT(create_window(&w, 5, 5), 0);
    // The refusal must come before the bar is moved, so cursor_row is still 0 afterwards.
    EXPECT_EQ(select_item(w, 1), -1);
    EXPECT_EQ(w->cursor_row, 0u);
}

// -------------------------------------------------------------- scrolling menus

class ScrollingMenuTest : public MenuTest {
  protected:
    // Builds the ten-item menu with height 6, which leaves four rows inside the frame. The virtual
    // screen is kept in vs so that tests can look at the scroll position directly.
    WINDOW* make_scrolling() {
        framed();
        WINDOW* w = make(kTen, kTenHot, 0, 6, &vs);  // four rows shown of ten
        EXPECT_NE(vs, nullptr);
        EXPECT_EQ(w->p_vs, vs);
        EXPECT_EQ(pop.nod, 4u);
        return w;
    }
    VSCREEN* vs = nullptr;
};

TEST_F(ScrollingMenuTest, ItemsLiveInTheVirtualScreen) {
    WINDOW* w = make_scrolling();
    // All ten items are painted into the virtual screen up front, and the window shows four of its
    // rows. Its width equals the whole window's, frame included.
    EXPECT_EQ(vs->height, 10u);
    EXPECT_EQ(vs->width, w->width);
    EXPECT_EQ(cell_char(vcell(vs, 0, 9)), 'j');
    EXPECT_EQ(cell_attr(vcell(vs, 0, 9)), kHotAttr);
    EXPECT_EQ(cell_char(win(w, 1, 4)), 'd');
    EXPECT_EQ(cell_attr(win(w, 1, 1)), kBarAttr);
}

// wfrow is the virtual row at the top of the view and row is the bar's place within it. A pick
// returns their sum, for example 2 + 3 = 5.
struct ScrollMoveCase {
    const char* name;
    std::vector<std::uint16_t> keys;  // ending with a pick or Esc
    int result;
    int wfrow;
    unsigned row;
};

class ScrollMoveTable : public ScrollingMenuTest, public ::testing::WithParamInterface<ScrollMoveCase> {};

TEST_P(ScrollMoveTable, ViewAndBar) {
    WINDOW* w = make_scrolling();
    EXPECT_EQ(select_with(w, GetParam().keys), GetParam().result);
    EXPECT_EQ(vs->wfrow, GetParam().wfrow);
    EXPECT_EQ(w->cursor_row, GetParam().row);
    EXPECT_EQ(cell_attr(work(w, 2, GetParam().row)), kBarAttr) << "bar repainted after the scroll";
    // The first visible row must hold the item at index wfrow, which ties the scroll position to
    // what is really drawn.
    EXPECT_EQ(cell_char(work(w, 0, 0)), kTen[GetParam().wfrow][0]);
}

// The top row can't go past 10 - 4 = 6, and a page moves it by nod - 1 = 3 while the bar keeps its
// row. In "pgup back" the top goes 0, 3, 6, Down puts the bar on row 1, and PgUp returns the top
// to 3, so item 4 is picked. Unlike a plain menu, this one doesn't wrap, and a hot character
// matches only if it is a capital in the item's text.
INSTANTIATE_TEST_SUITE_P(
    Keys, ScrollMoveTable,
    ::testing::Values(
        ScrollMoveCase{"down to the last row", {kbd::kDown, kbd::kDown, kbd::kDown, kbd::kEnter}, 3, 0, 3},
        ScrollMoveCase{"down past it scrolls", {kbd::kEnd, kbd::kDown, kbd::kDown, kbd::kEnter}, 5, 2, 3},
        ScrollMoveCase{"up at the top stays", {kbd::kUp, kbd::kEnter}, 0, 0, 0},
        ScrollMoveCase{"up at row 0 scrolls back", {kbd::kPgDn, kbd::kUp, kbd::kEnter}, 2, 2, 0},
        ScrollMoveCase{"pgdn by nod - 1", {kbd::kPgDn, kbd::kEnter}, 3, 3, 0},
        ScrollMoveCase{"pgdn stops at the end", {kbd::kPgDn, kbd::kPgDn, kbd::kPgDn, kbd::kEnd, kbd::kEnter}, 9,
                       6, 3},
        ScrollMoveCase{"pgup back", {kbd::kPgDn, kbd::kPgDn, kbd::kDown, kbd::kPgUp, kbd::kEnter}, 4, 3, 1},
        ScrollMoveCase{"pgup stops at the start", {kbd::kPgDn, kbd::kPgUp, kbd::kPgUp, kbd::kEnter}, 0, 0, 0},
        ScrollMoveCase{"down does not wrap", {kbd::kEnd, kbd::kDown, kbd::kDown, kbd::kDown, kbd::kDown,
                                              kbd::kDown, kbd::kDown, kbd::kDown, kbd::kEnter},
                       9, 6, 3},
        ScrollMoveCase{"lower-case hot characters never match", {kbd::plain('d'), kbd::plain('a'), kbd::kEsc},
                       -1, 0, 0},
        ScrollMoveCase{"upper-case hot character of a shown item", {kbd::plain('c')}, 2, 0, 2},
        ScrollMoveCase{"hot character of an item not shown", {kbd::plain('h'), kbd::kEsc}, -1, 0, 0},
        ScrollMoveCase{"hot character after scrolling", {kbd::kPgDn, kbd::kPgDn, kbd::plain('H')}, 7, 6, 1}),
    CaseName());

TEST_F(ScrollingMenuTest, ScrollingADisplayedMenuRedrawsIt) {
    WINDOW* w = make_scrolling();
    EXPECT_EQ(display_window(w, 3, 4, 1), 0);
    select_with(w, {kbd::kPgDn, kbd::kEsc});
    EXPECT_EQ(text_at(4, 5, 5), "delta");
    EXPECT_EQ(attr_at(6, 5), kBarAttr);
    // This row showed "delta" before the scroll, so the two blanks after "golf" show that the
    // longer old text is gone.
    EXPECT_EQ(text_at(4, 8, 6), "golf  ");
}

// -------------------------------------------------------------- attributes by number

struct DefCase {
    // Op 1 sets a value and op 2 reads it, while other ops return 0 and change nothing. A set
    // returns 0 on success, a read returns the value, and -1 reports a code that can't be used.
    int op, code, value;
    int result;
};

class PopupDefTable : public MenuTest, public ::testing::WithParamInterface<DefCase> {};

TEST_P(PopupDefTable, SetsAndReads) {
    framed();
    const auto& c = GetParam();
    EXPECT_EQ(popup_def_(&pop, c.op, c.code, c.value), c.result);
    // Only sets that succeed are read back. Codes 1 to 13, 16 and 17 keep just the low byte, so
    // 0x1F3 reads back as 0xF3, while code 18 keeps 300 whole.
    if (c.op == 1 && c.result == 0) {
        const bool byte = c.code <= 13 || c.code == 16 || c.code == 17;
        EXPECT_EQ(popup_def_(&pop, 2, c.code, 0), byte ? (c.value & 0xFF) : c.value) << "code " << c.code;
    }
}

// Codes 0 and 28 lie outside the accepted range and 25 is refused for both ops. Codes 15 and 16
// need a shadow record, which this table doesn't attach, so they give -1 here.
INSTANTIATE_TEST_SUITE_P(
    Codes, PopupDefTable,
    ::testing::Values(DefCase{2, 1, 0, 0}, DefCase{2, 2, 0, 7}, DefCase{2, 3, 0, 4}, DefCase{2, 8, 0, 14},
                      DefCase{2, 10, 0, 's'}, DefCase{2, 12, 0, 14}, DefCase{2, 14, 0, 2}, DefCase{2, 22, 0, 0x4800},
                      DefCase{1, 1, 0x1F3, 0}, DefCase{1, 4, 0x10F, 0}, DefCase{1, 6, 3, 0}, DefCase{1, 7, 5, 0},
                      DefCase{1, 9, 0x201, 0}, DefCase{1, 11, 'd', 0}, DefCase{1, 13, 0x302, 0},
                      DefCase{1, 14, 0x1234, 0}, DefCase{1, 17, 0x1B0, 0}, DefCase{1, 18, 300, 0},
                      DefCase{1, 19, 0x123, 0}, DefCase{1, 20, 0x4700, 0}, DefCase{1, 21, 0x4F00, 0},
                      DefCase{1, 23, 0x5000, 0}, DefCase{1, 24, 0x1C0D, 0}, DefCase{1, 26, 0x4900, 0},
                      DefCase{1, 27, 0x5100, 0}, DefCase{2, 25, 0, -1}, DefCase{1, 25, 1, -1}, DefCase{2, 0, 0, -1},
                      DefCase{2, 28, 0, -1}, DefCase{3, 1, 5, 0}, DefCase{0, 2, 5, 0},
                      DefCase{2, 15, 0, -1} /* no shadow record */, DefCase{1, 16, 3, -1}));

TEST_F(MenuTest, PopupDefOtherOpChangesNothing) {
    popup_def_(&pop, 3, 1, 9);
    EXPECT_EQ(colors.fc, 0);
    // With a shadow attached, codes 15 and 16 now succeed. Starting from type 2 makes the change
    // to 4 visible, and 0x178 is stored as 0x78.
    shadowed(2);
    EXPECT_EQ(popup_def_(&pop, 1, 15, 4), 0);
    EXPECT_EQ(shadow.type, 4);
    EXPECT_EQ(popup_def_(&pop, 1, 16, 0x178), 0);
    EXPECT_EQ(shadow.color, 0x78u);
}

}  // namespace
}  // namespace ui_test
