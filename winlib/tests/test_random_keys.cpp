// Random key words into the menu dialogue and the field editor: nothing may
// be written outside the menu's window or the field, and the library's
// tables must not grow.
#include <random>

#include "pc/keyboard.h"
#include "winlib/tests/ui_fixture.h"

using namespace winlib;

namespace ui_test {
namespace {

// random_key draws from this table in two cases out of five, so that runs of keys move about in
// the dialogue instead of being mostly ignored.
const std::uint16_t kBoundKeys[] = {
    kbd::kUp,   kbd::kDown,    kbd::kLeft,      kbd::kRight,    kbd::kHome,     kbd::kEnd, kbd::kPgUp,
    kbd::kPgDn, kbd::kInsert,  kbd::kDelete,    kbd::kBackspace, kbd::kTab,     kbd::kCtrlLeft,
    kbd::kCtrlRight, kbd::kF1, kbd::kSpace, 0x3C00 /* F2 */, 0x0D00, 0x000D, 0x0008, 0x2D00};

// A key word that is never 0 (the keyboard never delivers 0) and never
// one of the exit keys, which the caller places itself.
std::uint16_t random_key(std::mt19937& rng, const std::vector<std::uint16_t>& exits) {
    // Draws again until the word is usable. The exit list must stay short, since each draw that
    // hits it is thrown away.
    for (;;) {
        std::uint16_t k = 0;
        // Cases 0 and 1 share a branch, which gives bound keys 2/5 of the draws. Printable
        // characters, words with a high byte below 0x80, and arbitrary 16-bit words get 1/5 each.
        switch (rng() % 5) {
            case 0:
            case 1: k = kBoundKeys[rng() % std::size(kBoundKeys)]; break;
            // 95 values from the space up cover 0x20 to 0x7E, the printable ASCII characters.
            case 2: k = kbd::plain(static_cast<char>(' ' + rng() % 95)); break;
            case 3: k = static_cast<std::uint16_t>(((rng() % 0x80) << 8) | (rng() % 256)); break;
            default: k = static_cast<std::uint16_t>(rng()); break;
        }
        if (k == 0 || std::find(exits.begin(), exits.end(), k) != exits.end()) continue;
        return k;
    }
}

// The keys of one round: random words, now and then an exit key, and an
// exit key at the end so that every dialogue returns.
std::vector<std::uint16_t> round_keys(std::mt19937& rng, int n, const std::vector<std::uint16_t>& exits) {
    std::vector<std::uint16_t> keys;
    for (int i = 0; i < n; ++i) {
        // About one word in 40 is an exit, so 150 words close the dialogue some four times early.
        // The caller therefore has to reopen it until the queue is empty.
        if (rng() % 40 == 0)
            keys.push_back(exits[rng() % exits.size()]);
        else
            keys.push_back(random_key(rng, exits));
    }
    // The result holds n + 1 words. exits must not be empty, as its first entry is read here.
    keys.push_back(exits[0]);
    return keys;
}

// Holds what the menu and the field tests share: a known screen to start from, and the comparison
// of video memory against a snapshot.
class FuzzTest : public UiTest {
  protected:
    // A patterned screen under everything, as the application's
    // preserve_screen gives it.
    void background() {
        // Letters repeat after 26 columns and colours after 16, so the pair repeats only after
        // 208. No two cells of an 80-column row are alike, and text copied to a wrong column shows
        // up. Cell (0, 0) is 'A' in colour 0, (1, 0) is 'H' in colour 1.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) prints(c, r, (c + r) % 16, 1, std::string(1, char('A' + (c * 7 + r) % 26)).c_str());
        // A failed ASSERT in a void helper leaves only the helper, not the test that called it.
        ASSERT_GT(preserve_screen(80, 25), 0);
    }

    // Every byte of video memory outside the screen rectangle is unchanged.
    static void expect_outside_unchanged(const std::vector<std::uint8_t>& before, int left, int top, int right,
                                         int bottom, const char* what) {
        // The snapshot must come from the same video mode, because it is indexed with the size of
        // the present memory.
        const auto now = video_memory();
        int bad = 0;
        // A cell is two bytes, character and attribute, and both are compared.
        for (std::size_t i = 0; i < now.size(); i += 2) {
            // The rectangle lies on page 0, so a change on another page always counts as outside.
            // So does one in the tail of page 0 behind row 24: cell 2000 gives row 25.
            const int page = static_cast<int>(i / screen.regen_len);
            const int cell = static_cast<int>((i % screen.regen_len) / 2);
            const int col = cell % 80;
            const int row = cell / 80;
            const bool inside = page == 0 && row < 25 && col >= left && col <= right && row >= top && row <= bottom;
            // The bounds are inclusive. bad++ stands last in the condition, so it counts changed
            // cells only and stops the messages after five.
            if (!inside && (now[i] != before[i] || now[i + 1] != before[i + 1]) && bad++ < 5)
                ADD_FAILURE() << what << ": cell (" << col << ", " << row << ") of page " << page << " changed";
        }
    }
};

// -------------------------------------------------------------- menus

MENU_TEXT kItems[] = {" On    ", " oFf  ", " Auto ", " sLow ", " Fast ", " mEdium", " x", nullptr};
// Index of the hot character in the label of the same position: 1 picks 'O' in " On    ", 2 picks
// 'F' in " oFf  ". " Fast " has 'F' as well, so one key matches two items. -1 leaves " x" without
// a hot character.
const int kHot[] = {1, 2, 1, 2, 1, 2, -1};
MENU_TEXT kManyItems[] = {"alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel", "India",
                          "juliet", "Kilo", "lima", nullptr};
// Needs one entry for each label of kManyItems. The initials run from a to l in mixed case without
// a duplicate.
const int kManyHot[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
MENU_TEXT kNoItems[] = {nullptr};

// One menu to build. hot may be null, shadow 0 means that no SHADOW is passed, and width and
// height go to create_popup_menu as they are.
struct MenuShape {
    const char* name;
    MENU_TEXT* items;
    const int* hot;
    bool frame;
    int shadow;
    bool scrolling;
    int width, height;
    int hchfc;
};

class MenuFuzz : public FuzzTest, public ::testing::WithParamInterface<MenuShape> {};

TEST_P(MenuFuzz, RandomKeysStayInTheWindow) {
    const MenuShape& m = GetParam();
    background();
    static const int exits[] = {kbd::kEsc, 0};
    COLORS colors{0, 7, m.hchfc, 15, 1, 0, 0};
    BORDER frame{14, 1, 's', 's'};
    SHADOW shadow{m.shadow, 0x08, 0xB1};
    MENU_KEYS keys = standard_menu_keys(exits);
    // The same word stands in kBoundKeys, so roughly one random key in 50 is this one.
    keys.user_key1 = 0x3C00;
    POPUP pop{};
    // pop refers to the locals above by address, so they have to live until the last
    // get_selection.
    pop.p_colors = &colors;
    pop.p_border = m.frame ? &frame : nullptr;
    pop.p_shadow = m.shadow ? &shadow : nullptr;
    pop.p_keys = &keys;
    pop.tfc = 14;
    pop.tbc = 1;
    pop.tcol = 1;
    // At 32 characters it is far longer than the labels, which have at most 7. A title running
    // past the window would be caught by the comparison of the outside cells.
    pop.title = " a title longer than most menus ";
    pop.bch = ' ';
    pop.text = m.items;
    pop.hchar = m.hot;
    // Writes to the window's own corner cell, which the check of the outside allows. The lambda
    // captures nothing, since it is stored as a plain callback.
    p_user_popup1 = [](WINDOW* w, int) {
        w_printc(w, 0, 0, 15, 4, '!');
        return 0;
    };

    WINDOW* w = nullptr;
    VSCREEN* vs = nullptr;
    // vs stays null for a menu that doesn't scroll, and the view checks below depend on that.
    ASSERT_EQ(create_popup_menu(&w, &pop, m.scrolling ? &vs : nullptr, m.width, m.height), 0);
    // Taken before the window is shown, for the comparison after hide_window. The second snapshot,
    // before, is taken with the window on the screen and serves the rounds.
    const auto bare = video_memory();
    EXPECT_EQ(display_window(w, 3, 4, 1), 0);
    curs(0);
    // Counted after the menu is made, so its own window and virtual screen are included. The
    // comparison must come before they are freed.
    const int windows = live_windows();
    const int screens = live_virtual_screens();
    const auto before = video_memory();
    int count = 0;
    while (m.items[count] != nullptr) ++count;
    int picks = 0;

    // The fixed seed makes a failure repeatable. It varies with the size only: "narrow" adds 4 *
    // 31 = 124, while shapes of equal size get the same keys.
    std::mt19937 rng(0x5EED + static_cast<unsigned>(m.width * 31 + m.height));
    for (int round = 0; round < 30; ++round) {
        kbd::script_keys(round_keys(rng, 150, {kbd::kEsc}));
        // An early exit key leaves words in the queue, and the next call goes on with them in the
        // same window. As the last word is an exit, each call can return.
        do {
            const int r = get_selection(w);
            picks += r >= 0;
            if (m.hot != nullptr) {
                EXPECT_TRUE(r == -1 || (r >= 0 && r < count)) << "result " << r;
            }
            if (r >= 0 && r < count && m.hot != nullptr) {
                // r counts from the first item, so the view's top row is taken off: item 9 with
                // wfrow 6 is row 3 of the view. The subtraction is unsigned, so an item above the
                // view wraps to a huge number and fails too.
                EXPECT_LT(static_cast<unsigned>(r) - (vs ? vs->wfrow : 0), pop.nod);
            }
            // With no rows, as in the empty menus, there is no row the cursor could be below.
            if (pop.nod > 0) {
                EXPECT_LT(w->cursor_row, pop.nod);
            }
            if (vs != nullptr) {
                EXPECT_GE(vs->wfrow, 0);
                // The view may not run past the last virtual row: with 12 rows and a view of 4,
                // wfrow ends at 8. If the virtual screen is lower than the view, max() leaves 0 as
                // the only value.
                EXPECT_LE(vs->wfrow + static_cast<int>(w->bh), std::max(static_cast<int>(vs->height), static_cast<int>(w->bh)));
            }
        } while (kbd::key_waiting());
        // The window was already displayed in the snapshot, so a shadow falling outside this
        // rectangle must stay as drawn too.
        expect_outside_unchanged(before, w->sfcol, w->sfrow, w->slcol, w->slrow, m.name);
        // Stops at the first bad round, before later keys can bury its cause under further
        // messages.
        ASSERT_FALSE(HasFailure()) << "round " << round;
    }
    EXPECT_EQ(live_windows(), windows);
    EXPECT_EQ(live_virtual_screens(), screens);
    if (count > 0) {
        // Without a single selection the checks above could pass on a dialogue that ignored its
        // input.
        EXPECT_GT(picks, 0) << "the keys reached the dialogue";
    }
    hide_window(w);
    free_window_memory(&w);
    EXPECT_TRUE(video_memory() == bare) << "hiding gives the screen back";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, MenuFuzz,
    ::testing::Values(MenuShape{"framed", kItems, kHot, true, 0, false, 0, 0, 4},
                      MenuShape{"shadow1", kItems, kHot, true, 1, false, 0, 0, 4},
                      MenuShape{"shadow2_unframed", kItems, kHot, false, 2, false, 0, 0, 4},
                      MenuShape{"shadow4_no_hot_colour", kItems, kHot, true, 4, false, 0, 0, -1},
                      MenuShape{"short", kItems, kHot, true, 0, false, 0, 5, 4},
                      MenuShape{"narrow", kItems, kHot, true, 3, false, 4, 0, 4},
                      MenuShape{"tall", kItems, kHot, true, 0, false, 0, 14, 4},
                      MenuShape{"no_hot_characters", kItems, nullptr, true, 0, false, 0, 0, 4},
                      MenuShape{"scrolling", kManyItems, kManyHot, true, 0, true, 0, 6, 4},
                      MenuShape{"scrolling_shadow", kManyItems, kManyHot, true, 1, true, 0, 7, 4},
                      MenuShape{"scrolling_one_row", kManyItems, kManyHot, true, 0, true, 0, 3, 4},
                      MenuShape{"scrolling_tall", kItems, kHot, true, 0, true, 0, 15, 4},
                      MenuShape{"empty", kNoItems, kHot, true, 0, false, 0, 0, 4},
                      MenuShape{"empty_scrolling", kNoItems, kHot, true, 0, true, 0, 0, 4}),
    CaseName());

// -------------------------------------------------------------- fields

struct FieldShape {
    const char* name;
    std::string tmpl;
    int col;  // virtual column of the field
};

// One letter item and 25 free ones make 26 positions. From column 7 they end at column 32, the
// last of the 33-column virtual screen.
std::string memo_template() {
    std::string tmpl = "%[A-Za-z]c";
    for (int i = 0; i < 25; ++i) tmpl += "%c";
    return tmpl;
}

class FieldFuzz : public FuzzTest, public ::testing::WithParamInterface<FieldShape> {};

TEST_P(FieldFuzz, RandomKeysStayInTheField) {
    const FieldShape& s = GetParam();
    background();
    static const int exits[] = {kbd::kEsc, kbd::kEnter, 0};
    static const int neutrals[] = {0x4D00, 0x011B, 0x1C0D, 0x20, 0};
    FORMAT format = app_format();
    MENU_KEYS keys = standard_field_keys(exits);
    COLORS box_colors{14, 1, 0, 0, 0, 0, 0};
    COLORS colors{0, 7, 0, 0, 0, 0, 0};
    BORDER frame{14, 1, 's', 's'};

    // The box covers screen columns 2 to 34. Its frame takes one on each side, so the last two of
    // the 33 virtual columns are out of view.
    WINDOW* box = nullptr;
    EXPECT_GT(create_window(&box, 33, 3), 0);
    border_window(box, &frame, 's', 's', 14, 1);
    EXPECT_EQ(display_window(box, 2, 4, 1), 0);
    clear_window(box, &box_colors, 14, 1, -1);
    box->p_format = &format;
    VSCREEN* vs = nullptr;
    EXPECT_GT(create_virtual_screen(&vs, 33, 3), 0);
    vs->p_format = &format;
    clear_virtual_screen(vs, &colors, 0, 7, -1);
    w_load_vs(box, vs, 0, 0);
    // Both texts are neighbours that the field must not damage. Fields that start left of column 7
    // lie over part of the prompt, and those cells are exempt below.
    vs_prints(vs, 0, 0, 14, 1, "Prompt:");
    vs_prints(vs, 0, 1, 14, 1, "below the field");

    FIELD* f = nullptr;
    // Static because the callback captures nothing and could not reach a local. It is shared by
    // the cases and so starts from 0 in each.
    static int refused;
    refused = 0;
    const int windows = live_windows();
    const int screens = live_virtual_screens();
    std::mt19937 rng(0xF1E1D + static_cast<unsigned>(s.tmpl.size()));
    // Both snapshots precede the first vs_load_field, so they show the cells without any field.
    const auto before = video_memory();
    const std::vector<cell_t> vs_before(vs->p_buf, vs->p_buf + 33 * 3);

    for (int round = 0; round < 25; ++round) {
        // Made anew at each opening, as the application does.
        ASSERT_EQ(create_field(&f, &colors, neutrals, nullptr, 1, s.tmpl.c_str()), 0);
        vs_load_field(f, vs, s.col, 0);
        // Read after loading and before the first key, as the reference for the positions that
        // editing must leave alone.
        const std::string fixed_text(f->literal, static_cast<std::size_t>(f->len));
        // The comma expression counts the call and then returns 0.
        f->p_uerr = [](FIELD*, int*) { return ++refused, 0; };
        f->p_keys = &keys;
        curs(0);
        kbd::script_keys(round_keys(rng, 120, {kbd::kEsc, kbd::kEnter}));
        // The refused call takes no key, so the queue is emptied by hand. Otherwise the loop below
        // would run and expect 0 from edit_field.
        if (f->len == 0) {
            // No position to edit: refused at once, no key taken.
            EXPECT_EQ(edit_field(f, -1, -1, -1, -1), -1);
            EXPECT_TRUE(kbd::key_waiting());
            kbd::clear_keys();
        }
        while (kbd::key_waiting()) {
            // The last argument varies from -1 to 2 from call to call.
            ASSERT_EQ(edit_field(f, -1, -1, -1, static_cast<int>(rng() % 4) - 1), 0);
            if (f->len > 0) {
                EXPECT_GE(f->used, 0);
                // Neither used nor ccol may reach len: the last position, len - 1, is the limit
                // for both.
                EXPECT_LE(f->used, f->len - 1);
                EXPECT_GE(f->ccol, 0);
                EXPECT_LE(f->ccol, f->len - 1);
            }
            EXPECT_EQ(f->literal[f->len], '\0');
            // frame carries one character more than there are positions, so 26 positions need a
            // length of 27.
            EXPECT_EQ(static_cast<int>(std::strlen(f->frame)), f->len + 1);
            char buf[kFieldBufferSize + 1];
            const int n = get_field(f, buf);
            EXPECT_LE(n, f->len);
            for (int i = 0; i < f->len; ++i)
                if (f->frame[i] == kPosFixed) {
                    EXPECT_EQ(f->literal[i], fixed_text[static_cast<std::size_t>(i)]) << "fixed position " << i;
                }
        }

        // The field's cells lie on virtual row 0 from its column, clipped to
        // the virtual screen and the box's view (screen columns 3-33, row 5).
        const int first = 3 + s.col;
        // Ten positions from column 28 would cover screen columns 31 to 40 and are cut at 33. With
        // len 0, last is first - 1, an empty rectangle, so no cell at all may change.
        const int last = std::min(3 + s.col + f->len - 1, 33);
        expect_outside_unchanged(before, first, 5, last, 5, s.name);
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 33; ++c) {
                // Virtual cells are compared without regard to the box's view, so damage in the
                // columns it hides is found as well.
                const bool in_field = r == 0 && static_cast<int>(c) >= s.col && static_cast<int>(c) < s.col + f->len;
                if (!in_field) {
                    EXPECT_EQ(vs->p_buf[r * 33 + c], vs_before[r * 33 + c]) << "virtual cell " << c << "," << r;
                }
            }
        ASSERT_FALSE(HasFailure()) << "round " << round;
    }
    EXPECT_EQ(live_windows(), windows);
    EXPECT_EQ(live_virtual_screens(), screens);
    // Only templates with restricted items must have refused something; one made of %c alone need
    // not. The test for '%' keeps out "fixed", which contains both 'f' and 'd' as plain text.
    if (s.tmpl.find('%') != std::string::npos && s.tmpl.find_first_of("d[f") != std::string::npos) {
        EXPECT_GT(refused, 0) << "the keys reached the character check";
    }
    free_field_memory(&f);
}

// The columns matter as much as the templates: "memo" ends exactly at the virtual screen's edge,
// "past_the_screen" crosses it, and the 300 fixed characters start at column 0 and run far beyond
// it.
INSTANTIATE_TEST_SUITE_P(
    Templates, FieldFuzz,
    ::testing::Values(FieldShape{"frequency", "%[0-9]d%d.%d%d%d.%d%d ", 12}, FieldShape{"channel", "%[0-9]d%d", 17},
                      FieldShape{"memo", memo_template(), 7},
                      FieldShape{"number", "%8.2f", 10}, FieldShape{"two_numbers", "%4.1f/%4f", 10},
                      FieldShape{"mixed", "ab%3d-%[a-c-]2s%s", 5}, FieldShape{"fixed_only", "fixed", 3},
                      FieldShape{"empty", "", 3}, FieldShape{"odd_items", "%%0d%[x%.%q", 3},
                      FieldShape{"past_the_screen", "%c%c%c%c%c%c%c%c%c%c", 28},
                      FieldShape{"longer_than_the_buffers", std::string(300, 'x') + "%c", 0}),
    CaseName());

}  // namespace
}  // namespace ui_test
