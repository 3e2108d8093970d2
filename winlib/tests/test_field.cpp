// Data-entry fields: templates and position codes, the editing dialogue,
// the character checks, the handlers and the other field operations.
#include "pc/keyboard.h"
#include "winlib/tests/ui_fixture.h"

using namespace winlib;

namespace ui_test {
namespace {

// Makes ten positions: two digits, a point, three digits, a point, two digits and a blank. Entry
// is possible in columns 0, 1, 3, 4, 5, 7 and 8, while 2, 6 and 9 are fixed. The cursor columns
// and texts expected below follow from this layout.
constexpr const char* kFrequency = "%[0-9]d%d.%d%d%d.%d%d ";
constexpr std::uint16_t kProbe = 0x4400;  // F10: records the editor's state, then is used up
const int kExits[] = {kbd::kEsc, kbd::kEnter, 0};
// These are whole key words, but a key that has a character is compared by its character alone.
// Esc and Enter therefore do not match their entries here; see InSetAndNeutrals.
const int kAppNeutrals[] = {0x4D00, 0x011B, 0x1C0D, 0};
const int kProbeKeys[] = {kProbe, 0};

// The state of the editor in the middle of the dialogue. It has to be copied then, because leaving
// edit_field puts the colours, the cursor and its shape back.
struct Probe {
    int ccol, used;
    std::string literal;
    int csize;
    std::string screen;
};
std::vector<Probe> probes;
int errors = 0;

int record_probe(FIELD* f, int*) {
    // Copies the text by length, since a field's text can hold a NUL before its end, as init_field
    // leaves one.
    Probe p{f->ccol, f->used, std::string(f->literal, static_cast<std::size_t>(f->len)), video.csize, {}};
    for (int i = 0; i < f->len; ++i)
        p.screen += static_cast<char>(screen_cell(15 + i, 5) & 0xFF);
    probes.push_back(p);
    // A result of 1 uses the key up, so a probe does not change the field it looks at. With 0 the
    // key would go on to the editor.
    return 1;
}

int count_error(FIELD*, int*) {
    ++errors;
    return 0;
}

std::vector<std::uint16_t> typed(const std::string& s) {
    std::vector<std::uint16_t> keys;
    for (char c : s) keys.push_back(kbd::plain(c));
    return keys;
}

std::vector<std::uint16_t> operator+(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The frequency box of the panel: a 33 x 3 framed window at (2, 4), its
// virtual screen, and a field at virtual column 12 (screen column 15, row 5).
class FieldTest : public UiTest {
  protected:
    // The probes and the error count are globals shared by the tests, so they start afresh here.
    void SetUp() override {
        UiTest::SetUp();
        probes.clear();
        errors = 0;
        format = app_format();
        keys = standard_field_keys(kExits);
    }
    void TearDown() override {
        free_field_memory(&f);
        UiTest::TearDown();
    }
    // Builds the box from the outside in: window, virtual screen, then the field loaded into it.
    // The window's frame takes one column and one row, so virtual column 12, row 0 appears at
    // screen column 2 + 1 + 12 = 15, row 4 + 1 = 5. The handlers are set after create_field, as
    // they are members of the field it makes.
    void open(const char* tmpl = kFrequency, const int* neutrals = kAppNeutrals) {
        EXPECT_GT(create_window(&box, 33, 3), 0);
        border_window(box, &frame, 's', 's', 14, 1);
        EXPECT_EQ(display_window(box, 2, 4, 1), 0);
        clear_window(box, &box_colors, 14, 1, -1);
        EXPECT_GT(create_virtual_screen(&vs, 33, 3), 0);
        vs->p_format = &format;
        clear_virtual_screen(vs, &colors, 0, 7, -1);
        w_load_vs(box, vs, 0, 0);
        vs_prints(vs, 0, 0, 14, 1, "Frequency: ");
        ASSERT_EQ(create_field(&f, &colors, neutrals, kProbeKeys, 1, tmpl), 0);
        vs_load_field(f, vs, 12, 0);
        f->p_uerr = count_error;
        f->p_uentry = record_probe;
        f->p_keys = &keys;
    }
    // Adds Enter to the script so that the dialogue ends; a test that needs another ending scripts
    // the keys and calls edit_field itself. Arguments left at -1 keep the field's own colours,
    // fill and start position.
    int edit(std::vector<std::uint16_t> script, int fc = -1, int bc = -1, int ch = -1, int n = -1) {
        script.push_back(kbd::kEnter);
        kbd::script_keys(script);
        return edit_field(f, fc, bc, ch, n);
    }
    std::string literal() const { return std::string(f->literal, static_cast<std::size_t>(f->len)); }
    // get_field leaves out the fixed positions and returns the length without the final NUL.
    std::string field_result() {
        char buf[kFieldBufferSize + 1];
        const int n = get_field(f, buf);
        EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
        return buf;
    }

    WINDOW* box = nullptr;
    VSCREEN* vs = nullptr;
    FIELD* f = nullptr;
    BORDER frame{14, 1, 's', 's'};
    COLORS box_colors{14, 1, 0, 0, 0, 0, 0};
    COLORS colors{0, 7, 0, 0, 0, 0, 0};
    FORMAT format{};
    MENU_KEYS keys{};
};

// -------------------------------------------------------------- templates

struct TemplateCase {
    // In the frame text, 1 marks the first position of an item, 2 each further position of the
    // same item and 0 a fixed character. The template "%3d-%2s" gives 122012.
    std::string tmpl;
    int len;
    std::string frame;    // codes of the positions
    std::string literal;  // display text
};

class TemplateTable : public FieldTest, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateTable, PositionsAndDisplayText) {
    const auto& c = GetParam();
    ASSERT_EQ(create_field(&f, &colors, kAppNeutrals, nullptr, 7, c.tmpl.c_str()), 0);
    EXPECT_EQ(f->len, c.len);
    EXPECT_EQ(std::string(f->frame, static_cast<std::size_t>(f->len)), c.frame);
    EXPECT_EQ(f->frame[f->len], kPosItemStart) << "the code past the last position";
    EXPECT_EQ(std::string(f->literal), c.literal);
    EXPECT_EQ(f->id, 7);
    EXPECT_EQ(f->bch, ' ');
    EXPECT_EQ(f->used, 0);
    EXPECT_EQ(f->pvs, nullptr);
    EXPECT_STREQ(f->template_, c.tmpl.c_str());
}

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// The number after the point in "%5.2f" limits decimals and adds no positions, so the length is 5.
// An item cut short by the end of the template still makes one position. The limit can fall inside
// an item: "%99c%99c" keeps 99 positions of the first and 32 of the second.
INSTANTIATE_TEST_SUITE_P(
    Templates, TemplateTable,
    ::testing::Values(TemplateCase{kFrequency, 10, "1101110110", "  .   .   "},
                      TemplateCase{"%[0-9]d%d", 2, "11", "  "},
                      TemplateCase{"%[A-Za-z]c" + repeat("%c", 25), 26, std::string(26, '1'), std::string(26, ' ')},
                      TemplateCase{"%3d-%2s", 6, "122012", "   -  "}, TemplateCase{"ab%c", 3, "001", "ab "},
                      TemplateCase{"%5.2f", 5, "12222", "     "}, TemplateCase{"%12c", 12, "122222222222", std::string(12, ' ')},
                      // widths of 0, stray and unfinished items
                      TemplateCase{"%0d", 1, "1", " "}, TemplateCase{"%", 1, "1", " "}, TemplateCase{"50%", 3, "001", "50 "},
                      TemplateCase{"%%d", 2, "11", "  "}, TemplateCase{"%[0-9", 1, "1", " "}, TemplateCase{"%.", 1, "1", " "},
                      TemplateCase{"", 0, "", ""}, TemplateCase{"fixed", 5, "00000", "fixed"},
                      // longer than the buffers: cut at 131 positions
                      TemplateCase{repeat("%c", 200), 131, std::string(131, '1'), std::string(131, ' ')},
                      TemplateCase{"%99c%99c", 131, "1" + std::string(98, '2') + "1" + std::string(31, '2'),
                                   std::string(131, ' ')},
                      TemplateCase{std::string(140, 'x'), 131, std::string(131, '0'), std::string(131, 'x')}));

TEST_F(FieldTest, CreatingAgainReleasesTheOldField) {
    ASSERT_EQ(create_field(&f, &colors, nullptr, nullptr, 1, "%d"), 0);
    FIELD* first = f;
    // The pointer passed in must be null or hold an earlier field, because what it holds is
    // released before the new field takes its place.
    ASSERT_EQ(create_field(&f, &colors, nullptr, nullptr, 2, "%d%d"), 0);
    EXPECT_EQ(f->len, 2);
    (void)first;  // released: AddressSanitizer reports a leak otherwise
}

TEST_F(FieldTest, LoadingNeedsAVirtualScreen) {
    ASSERT_EQ(create_field(&f, &colors, nullptr, nullptr, 1, kFrequency), 0);
    EXPECT_EQ(vs_load_field(f, nullptr, 3, 0), -1);
    EXPECT_EQ(f->pvs, nullptr);
    EXPECT_EQ(edit_field(f, -1, -1, -1, -1), -1) << "no virtual screen: nothing to edit";
}

TEST_F(FieldTest, AFieldWhoseScreenWasReleasedIsNotEdited) {
    open();
    free_virtual_screen(&vs);
    // If editing went ahead, the 1 would be entered and Enter would end the dialogue with 0
    // instead of -1.
    kbd::script_keys({kbd::plain('1'), kbd::kEnter});
    EXPECT_EQ(edit_field(f, -1, -1, -1, -1), -1);
    EXPECT_EQ(f->pvs, nullptr);
    // Without a screen the operations on the field's own data still work; just the editing
    // dialogue is refused.
    EXPECT_EQ(init_field(f, "12"), 0);
    EXPECT_EQ(clear_field(f, -1, -1, '#'), 10);
}

TEST_F(FieldTest, LoadingDrawsTheDisplayText) {
    open();
    EXPECT_EQ(text_at(15, 5, 10), "  .   .   ");
    EXPECT_EQ(attr_at(15, 5), 0x70);
    EXPECT_EQ(text_at(3, 5, 11), "Frequency: ");
}

// -------------------------------------------------------------- the frequency field

TEST_F(FieldTest, FrequencyDigitsComeBackWithoutThePoints) {
    open();
    EXPECT_EQ(edit(typed("1512345")), 0);
    EXPECT_EQ(field_result(), "1512345");
    // The seven digits fill the seven entry columns, and the fixed points stay in the display
    // text. get_field returns the digits without them.
    EXPECT_EQ(literal(), "15.123.45 ");
    EXPECT_EQ(text_at(15, 5, 10), "15.123.45 ");
    EXPECT_EQ(attr_at(15, 5), 0x70);
    EXPECT_EQ(f->lastkey, kbd::kEnter);
    EXPECT_EQ(lastkey, kbd::kEnter);
    EXPECT_EQ(errors, 0);
}

struct MoveCase {
    const char* name;
    std::vector<std::uint16_t> keys;  // before the probe
    int ccol;
};

class FrequencyMoveTable : public FieldTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(FrequencyMoveTable, CursorNeverRestsOnAFixedPosition) {
    open();
    edit(GetParam().keys + std::vector<std::uint16_t>{kProbe});
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].ccol, GetParam().ccol);
    EXPECT_NE(f->frame[probes[0].ccol], kPosFixed);
}

// Home, End and the word keys work on entry columns. A word is a run between fixed characters, so
// the words start at 0, 3 and 7. End goes behind the last character typed, and past a fixed one:
// after five digits that would be column 6, a point, so the cursor goes to 7.
INSTANTIATE_TEST_SUITE_P(
    Keys, FrequencyMoveTable,
    ::testing::Values(MoveCase{"start", {}, 0}, MoveCase{"second digit skips the point", typed("15"), 3},
                      MoveCase{"fifth digit skips the second point", typed("15123"), 7},
                      MoveCase{"left over the point", typed("15") + std::vector<std::uint16_t>{kbd::kLeft}, 1},
                      MoveCase{"left at 0 stays", {kbd::kLeft}, 0},
                      MoveCase{"right over the point", {kbd::kRight, kbd::kRight}, 3},
                      MoveCase{"right from 8 stays on 8", typed("1512345") + std::vector<std::uint16_t>{kbd::kRight}, 8},
                      MoveCase{"right many times ends on 8",
                               std::vector<std::uint16_t>(12, kbd::kRight), 8},
                      MoveCase{"last digit stays on 8", typed("15123456"), 8},
                      MoveCase{"home", typed("151") + std::vector<std::uint16_t>{kbd::kHome}, 0},
                      MoveCase{"end", typed("151") + std::vector<std::uint16_t>{kbd::kHome, kbd::kEnd}, 4},
                      MoveCase{"end after the second point", typed("15123") + std::vector<std::uint16_t>{kbd::kHome, kbd::kEnd}, 7},
                      MoveCase{"next word", typed("15") + std::vector<std::uint16_t>{kbd::kHome, kbd::kCtrlRight}, 3},
                      MoveCase{"previous word", typed("151") + std::vector<std::uint16_t>{kbd::kCtrlLeft}, 3},
                      MoveCase{"previous word twice", typed("151") + std::vector<std::uint16_t>{kbd::kCtrlLeft, kbd::kCtrlLeft}, 0},
                      MoveCase{"backspace over the point", typed("15") + std::vector<std::uint16_t>{kbd::kBackspace}, 1},
                      MoveCase{"keys without a character are ignored", {kbd::kF1, kbd::kUp, kbd::kPgDn}, 0}),
    CaseName());

TEST_F(FieldTest, StartPositionCountsEntryPositions) {
    open();
    kbd::script_keys({kProbe, kbd::kEsc});
    EXPECT_EQ(edit_field(f, -1, -1, -1, 3), 0);
    ASSERT_EQ(probes.size(), 1u);
    // The start position 3 counts entry columns from 0, which are 0, 1, 3 and 4, so the cursor
    // starts in column 4.
    EXPECT_EQ(probes[0].ccol, 4);
    EXPECT_EQ(probes[0].used, 4);
    EXPECT_EQ(f->lastkey, kbd::kEsc);
}

TEST_F(FieldTest, ALetterInADigitPositionIsRefused) {
    open();
    edit(typed("1a") + std::vector<std::uint16_t>{kProbe});
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(literal(), "1 .   .   ");
    EXPECT_EQ(probes[0].ccol, 1);
}

TEST_F(FieldTest, ANeutralBlankIsAcceptedInADigitPosition) {
    const int blank[] = {0x20, 0};
    open(kFrequency, blank);
    edit(typed("1 5"));
    EXPECT_EQ(errors, 0);
    // The blank takes column 1 as a digit would, so the 5 lands behind the point.
    EXPECT_EQ(literal(), "1 .5  .   ");
}

TEST_F(FieldTest, TheApplicationsNeutralsDoNotOpenADigitPosition) {
    open();
    edit(typed(" x"));
    // Both keys are refused, the blank as well as the letter, so the error handler runs twice.
    EXPECT_EQ(errors, 2);
    EXPECT_EQ(literal(), "  .   .   ");
}

TEST_F(FieldTest, OverwriteAtTheLastPositionStaysThere) {
    open();
    edit(typed("15123459") + std::vector<std::uint16_t>{kProbe});
    // The seventh digit fills column 8 and the cursor cannot move on, so the 9 replaces the 5
    // there.
    EXPECT_EQ(literal(), "15.123.49 ");
    EXPECT_EQ(probes[0].ccol, 8);
}

TEST_F(FieldTest, InsertIntoAFullFieldPushesTheLastCharacterOut) {
    open();
    edit(typed("1512345") + std::vector<std::uint16_t>{kbd::kHome, kbd::kInsert, kbd::plain('7'), kProbe});
    // Characters move from entry column to entry column and jump over the points: 1512345 becomes
    // 7151234, and the last 5 is lost without an error.
    EXPECT_EQ(literal(), "71.512.34 ");
    EXPECT_EQ(probes[0].ccol, 1);
    EXPECT_EQ(text_at(15, 5, 10), "71.512.34 ");
}

TEST_F(FieldTest, InsertInTheMiddleMovesTheRestRight) {
    open();
    edit(typed("123") + std::vector<std::uint16_t>{kbd::kHome, kbd::kInsert, kbd::plain('9'), kProbe});
    EXPECT_EQ(literal(), "91.23 .   ");
    EXPECT_EQ(probes[0].ccol, 1);
    // used is a column count that includes the fixed characters passed over: four digits reach
    // column 4, so it is 5.
    EXPECT_EQ(probes[0].used, 5);
}

TEST_F(FieldTest, BackspaceAtTheFirstEntryPositionDoesNothing) {
    open();
    edit(typed("15") + std::vector<std::uint16_t>{kbd::kHome, kbd::kBackspace, kProbe});
    EXPECT_EQ(literal(), "15.   .   ");
    EXPECT_EQ(probes[0].ccol, 0);
    EXPECT_EQ(errors, 0);
}

TEST_F(FieldTest, DeleteAtTheStartMovesTheRestLeft) {
    open();
    edit(typed("151") + std::vector<std::uint16_t>{kbd::kHome, kbd::kDelete, kProbe});
    EXPECT_EQ(literal(), "51.   .   ");
    EXPECT_EQ(probes[0].ccol, 0);
    // The two digits left end in column 1, but used is 3, since the next entry column lies behind
    // the point.
    EXPECT_EQ(probes[0].used, 3);
    EXPECT_EQ(text_at(15, 5, 10), "51.   .   ");
}

TEST_F(FieldTest, BackspaceDeletesBeforeTheCursor) {
    open();
    edit(typed("151") + std::vector<std::uint16_t>{kbd::kBackspace, kProbe});
    EXPECT_EQ(literal(), "15.   .   ");
    EXPECT_EQ(probes[0].ccol, 3);
}

TEST_F(FieldTest, AFullFieldKeepsItsEndAtTheFirstDeletion) {
    open();
    edit(typed("1512345") + std::vector<std::uint16_t>{kbd::kHome, kbd::kDelete, kProbe, kbd::kDelete, kProbe});
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0].literal, "51.234.5  ");
    // In a field that was full, used stays one above what the text alone would give. After the
    // first deletion the last digit is in column 7 and used is 9; after the second the next free
    // entry column is 7 and used is 8.
    EXPECT_EQ(probes[0].used, 9);
    EXPECT_EQ(probes[1].literal, "12.345.   ");
    EXPECT_EQ(probes[1].used, 8);
}

TEST_F(FieldTest, BackspaceOnAFieldThatStartsFixedDeletesUnderTheCursor) {
    open("ab%c%c");
    edit(typed("xy") + std::vector<std::uint16_t>{kbd::kHome, kProbe, kbd::kBackspace, kProbe});
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(probes[0].ccol, 2);
    // Column 2 is the first entry position, but fixed text stands before it. Backspace then
    // removes the x under the cursor and the y moves up, unlike in a field that begins with an
    // entry position, where it does nothing.
    EXPECT_EQ(probes[1].literal, "aby ");
    EXPECT_EQ(probes[1].ccol, 2);
}

TEST_F(FieldTest, TypingOnAFieldWithoutEntryPositionsCallsTheErrorHandler) {
    open("fixed");
    edit(typed("x"));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(literal(), "fixed");
}

TEST_F(FieldTest, SecretCharacterShowsInPlaceOfTheTyped) {
    open();
    // Affects the screen alone: the display text, and so the result, keeps the typed characters.
    f->secret = '*';
    edit(typed("15") + std::vector<std::uint16_t>{kProbe});
    EXPECT_EQ(probes[0].screen.substr(0, 2), "**");
    EXPECT_EQ(literal().substr(0, 2), "15");
}

TEST_F(FieldTest, ControlCharactersFillOnePosition) {
    open("%c%c%c");
    // Virtual column 15 is directly behind the three positions of the field, which start at 12, so
    // anything drawn too far would overwrite this text.
    vs_prints(vs, 15, 0, 14, 1, "end");
    edit({kbd::kTab, kbd::plain('a')});
    EXPECT_EQ(f->literal[0], '\t');
    EXPECT_EQ(text_at(15 + 3, 5, 3), "end") << "a TAB does not spill out of the field";
}

// -------------------------------------------------------------- the number type

struct NumberCase {
    const char* name;
    const char* tmpl;
    std::vector<std::uint16_t> keys;
    const char* literal;
    int errors;
};

// Turns a braced list into a vector, since a braced list cannot be an operand of +.
std::vector<std::uint16_t> keys_of(std::initializer_list<std::uint16_t> k) { return k; }

class NumberTable : public FieldTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberTable, PointSignAndPrecision) {
    open(GetParam().tmpl);
    edit(GetParam().keys);
    EXPECT_EQ(literal(), GetParam().literal);
    EXPECT_EQ(errors, GetParam().errors);
}

// A point may be typed before digits already there if no more of them follow than the precision
// allows. Over the 1 of 123 it leaves two decimals and is accepted; over the 1 of 1234 it would
// leave three and is refused. Inserting obeys the same limit: 1.2 takes a 5 to become 1.52, and
// the 6 after it is refused.
INSTANTIATE_TEST_SUITE_P(
    Rules, NumberTable,
    ::testing::Values(
        NumberCase{"two decimals", "%6.2f", typed("12.34"), "12.34 ", 0},
        NumberCase{"third decimal refused in overwrite", "%6.2f", typed("12.345"), "12.34 ", 1},
        NumberCase{"second point refused", "%6.2f", typed("1.2."), "1.2   ", 1},
        NumberCase{"point refused when a fixed point exists", "%3f.%2f", typed("1."), "1  .  ", 1},
        NumberCase{"minus at the first position", "%6.2f", typed("-12"), "-12   ", 0},
        NumberCase{"minus elsewhere refused", "%6.2f", typed("1-"), "1     ", 1},
        NumberCase{"minus refused when one follows", "%6.2f", typed("-") + keys_of({kbd::kHome}) + typed("-"),
                   "-     ", 1},
        NumberCase{"minus at the second item's start", "%3f%3f", typed("12") + keys_of({kbd::kRight}) + typed("-"),
                   "12 -  ", 0},
        NumberCase{"digit before a minus refused in insert mode", "%6.2f",
                   typed("-1") + keys_of({kbd::kHome, kbd::kInsert}) + typed("5"), "-1    ", 1},
        NumberCase{"digit over a minus in overwrite mode", "%6.2f", typed("-1") + keys_of({kbd::kHome}) + typed("5"),
                   "51    ", 0},
        NumberCase{"point before a short run of digits", "%6.2f", typed("123") + keys_of({kbd::kHome}) + typed("."),
                   ".23   ", 0},
        NumberCase{"point before a long run refused", "%6.2f", typed("1234") + keys_of({kbd::kHome}) + typed("."),
                   "1234  ", 1},
        NumberCase{"precision 0: a digit after the point refused", "%4f", typed("1.5"), "1.  ", 1},
        NumberCase{"insert after the point up to the precision", "%6.2f",
                   typed("1.2") + keys_of({kbd::kHome, kbd::kRight, kbd::kRight, kbd::kInsert}) + typed("56"), "1.52  ", 1},
        NumberCase{"letters refused", "%6.2f", typed("1a"), "1     ", 1},
        NumberCase{"a set limits the digits", "%4[0-3]f", typed("1293"), "123 ", 1}),
    CaseName());

struct CharCase {
    const char* tmpl;
    const char* typed_text;
    const char* literal;
    int errors;
};

class CharTable : public FieldTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(CharTable, TypesAndSets) {
    open(GetParam().tmpl);
    edit(typed(GetParam().typed_text));
    EXPECT_EQ(literal(), GetParam().literal);
    EXPECT_EQ(errors, GetParam().errors);
}

// A set belongs to its own item: in the first case the 1 is refused by the first position, while
// the 2 is accepted by the next, which has no set. A minus at either end of a set stands for
// itself. An empty set or an unknown type letter accepts nothing.
INSTANTIATE_TEST_SUITE_P(Rules, CharTable,
                         ::testing::Values(CharCase{"%[A-Za-z]c%c%c", "1a2b", "a2b", 1},
                                           CharCase{"%3c", "a1?", "a1?", 0}, CharCase{"%[-+]c%d", "+-5", "+5", 1},
                                           CharCase{"%3[a-c-]s", "d-ab", "-ab", 1}, CharCase{"%3s", "x y", "x y", 0},
                                           CharCase{"%3q", "abc", "   ", 3}, CharCase{"%3[]c", "ab", "   ", 2},
                                           CharCase{"%[0-9]d%d", "42", "42", 0}));

// -------------------------------------------------------------- entry and exit

TEST_F(FieldTest, ExitRestoresCursorAndShapeAndTheFieldsColours) {
    open();
    cursor(40, 20);
    set_absolute_cursor_size(3, 5, 0);
    edit(typed("14") + std::vector<std::uint16_t>{kProbe}, 14, 4);
    ASSERT_EQ(probes.size(), 1u);
    int col = 0, row = 0;
    get_cursor_position(&col, &row);
    EXPECT_EQ(col, 40);
    EXPECT_EQ(row, 20);
    EXPECT_EQ(video.csize, 0x0305);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(attr_at(15 + i, 5), 0x70) << i;
    EXPECT_EQ(text_at(15, 5, 10), "14.   .   ");
}

TEST_F(FieldTest, ACursorHiddenBeforeStaysHiddenAndComesBackLater) {
    open();
    set_absolute_cursor_size(6, 7, 0);
    curs(0);  // as the dialogues do before editing
    edit(typed("1"));
    EXPECT_EQ(video.csize, 0);
    EXPECT_FALSE(pc_display().cursor_visible);
    // curs(0) returns -1 when the cursor is already hidden. Editing must leave that state as it
    // was, or a caller that hides and restores the cursor would show it too early.
    EXPECT_EQ(curs(0), -1) << "still known as hidden";
    curs(1);
    EXPECT_NE(video.csize, 0);
    EXPECT_TRUE(pc_display().cursor_visible);
}

TEST_F(FieldTest, EditingColoursAndFillShowWhileEditing) {
    open();
    edit({kProbe}, 14, 4, '_');
    // The fill appears in empty entry positions alone. The points and the blank at the end are
    // fixed characters and keep their own text.
    EXPECT_EQ(probes[0].screen, "__.___.__ ");
    EXPECT_EQ(text_at(15, 5, 10), "  .   .   ");
}

TEST_F(FieldTest, EscEndsLikeEnter) {
    open();
    kbd::script_keys(typed("12") + std::vector<std::uint16_t>{kbd::kEsc});
    EXPECT_EQ(edit_field(f, -1, -1, -1, -1), 0);
    EXPECT_EQ(f->lastkey, kbd::kEsc);
    // Esc does not discard what was typed. The five untouched entry positions come back as blanks,
    // so the result has seven characters.
    EXPECT_EQ(field_result(), "12     ");
}

TEST_F(FieldTest, TextCarriesOverToTheNextEdit) {
    open();
    edit(typed("14"));
    edit(typed("2") + std::vector<std::uint16_t>{kProbe});
    // A new edit starts at the first entry position in overwrite mode, so the 2 replaces the 1 and
    // the 4 stays.
    EXPECT_EQ(literal(), "24.   .   ");
    EXPECT_EQ(probes[0].used, 3);
}

struct ShapeCase {
    DisplayProfile profile;
    int off, on;  // video.csize with the Insert toggle off and on
};

class CursorShapeTable : public FieldTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(CursorShapeTable, FollowsTheInsertToggle) {
    // The adapter must be chosen before open, as the window and the field are made on the display
    // then in use.
    start_on(GetParam().profile);
    open();
    edit({kProbe, kbd::kInsert, kProbe, kbd::kInsert, kProbe});
    ASSERT_EQ(probes.size(), 3u);
    EXPECT_EQ(probes[0].csize, GetParam().off);
    EXPECT_EQ(probes[1].csize, GetParam().on);
    EXPECT_EQ(probes[2].csize, GetParam().off);
}

INSTANTIATE_TEST_SUITE_P(Adapters, CursorShapeTable,
                         ::testing::Values(ShapeCase{DisplayProfile::kVga, 0x0E0F, 0x080F},
                                           ShapeCase{DisplayProfile::kEga, 0x0708, 0x070D},
                                           ShapeCase{DisplayProfile::kCga, 0x0607, 0x0407},
                                           ShapeCase{DisplayProfile::kMda, 0x0C0D, 0x070D}));

TEST_F(FieldTest, EntryHandlerCanEndTheDialogue) {
    open();
    f->p_uentry = [](FIELD*, int*) { return -5; };
    // The handler's -5 ends the dialogue at once and becomes the result of edit_field; the Enter
    // added by edit is not needed.
    EXPECT_EQ(edit({kProbe}), -5);
}

TEST_F(FieldTest, EntryHandlerMayChangeTheKey) {
    open();
    const int listed[] = {kbd::plain('x'), 0};
    f->a_keys = listed;
    // The x is replaced by Enter, and the result 0 lets the new key go on to the editor. The
    // dialogue ends although the script holds no Enter, and the x never reaches the text.
    f->p_uentry = [](FIELD*, int* k) {
        *k = kbd::kEnter;
        return 0;
    };
    kbd::script_keys(typed("1x"));
    EXPECT_EQ(edit_field(f, -1, -1, -1, -1), 0);
    EXPECT_EQ(f->lastkey, kbd::kEnter);
    EXPECT_EQ(literal(), "1 .   .   ");
}

TEST_F(FieldTest, ExitHandlerSeesTheExitKey) {
    open();
    const int listed[] = {kbd::kEnter, 0};
    f->a_keys = listed;
    // Enter is now in the list of handled keys, so the entry handler is removed to leave the exit
    // handler as the one that acts on it.
    f->p_uentry = nullptr;
    f->p_uexit = [](FIELD*, int* k) { return *k == kbd::kEnter ? -2 : 0; };
    EXPECT_EQ(edit(typed("1")), -2);
    kbd::script_keys({kbd::kEsc});
    // Esc is not in the list and ends the dialogue normally, even with an exit handler set.
    EXPECT_EQ(edit_field(f, -1, -1, -1, -1), 0);
}

// -------------------------------------------------------------- the other operations

TEST_F(FieldTest, InitFieldFillsAndEndsWithNul) {
    open();
    EXPECT_EQ(init_field(f, "1423"), 0);
    EXPECT_EQ(field_result(), "1423");
    EXPECT_EQ(text_at(15, 5, 10), "14.23 .   ");
    EXPECT_EQ(f->used, 5);
    // The NUL behind the last character is what lets get_field return 1423 without blanks, in
    // contrast to typed text. It is drawn as a blank, and the fixed characters after it remain.
    EXPECT_EQ(f->literal[5], '\0');
    EXPECT_EQ(f->literal[6], '.');
}

TEST_F(FieldTest, InitFieldWithALongerStringStopsAtTheField) {
    open();
    init_field(f, "123456789012345");
    EXPECT_EQ(field_result(), "1234567");
    EXPECT_EQ(text_at(15, 5, 11), "12.345.67  ");
}

TEST_F(FieldTest, ClearAndRecolor) {
    open();
    edit(typed("15"));
    // The fill covers all ten positions, points included, and is remembered in bch. The display
    // text is not touched, which is why recolor_field can bring it back.
    EXPECT_EQ(clear_field(f, -1, -1, '#'), 10);
    EXPECT_EQ(text_at(15, 5, 10), "##########");
    EXPECT_EQ(f->bch, '#');
    EXPECT_EQ(literal(), "15.   .   ") << "the display text stays";
    EXPECT_EQ(clear_field(f, 14, 1, -1), 10);
    // New colours are written to the record the caller gave, so another field using the same
    // record would change with it at its next drawing.
    EXPECT_EQ(colors.fc, 14);
    EXPECT_EQ(attr_at(15, 5), 0x1E);
    EXPECT_EQ(recolor_field(f, 15, 4, -1), 0);
    EXPECT_EQ(text_at(15, 5, 10), "15.   .   ");
    EXPECT_EQ(attr_at(24, 5), 0x4F);
    recolor_field(f, 2, 0, '_');
    EXPECT_EQ(text_at(15, 5, 10), "__.___.__ ");
    EXPECT_EQ(f->ccol, 0);
}

// Without a colour record a field is drawn white on black; colours given
// to one such field are not kept for the next.
TEST_F(FieldTest, FieldsWithoutColoursShareNone) {
    VSCREEN* sheet = nullptr;
    ASSERT_GT(create_virtual_screen(&sheet, 20, 2), 0);
    FIELD *first = nullptr, *second = nullptr;
    ASSERT_EQ(create_field(&first, nullptr, nullptr, nullptr, 1, "%3d"), 0);
    ASSERT_EQ(create_field(&second, nullptr, nullptr, nullptr, 2, "%3d"), 0);
    vs_load_field(first, sheet, 0, 0);
    EXPECT_EQ(cell_attr(vcell(sheet, 0, 0)), 0x07);
    EXPECT_EQ(clear_field(first, 14, 1, '#'), 3);
    // Colour 14 on 1 gives 1Eh in the high byte, and 23h is the # sign. The second field, drawn
    // afterwards, must still come out as 07h.
    EXPECT_EQ(vcell(sheet, 0, 0), 0x1E23);
    vs_load_field(second, sheet, 0, 1);
    EXPECT_EQ(cell_attr(vcell(sheet, 0, 1)), 0x07);
    init_field(second, "12");
    EXPECT_EQ(vcell(sheet, 1, 1), 0x0732);
    free_field_memory(&second);
    free_field_memory(&first);
    free_virtual_screen(&sheet);
}

TEST_F(FieldTest, ParseFieldCopiesOneItem) {
    open("%3d-%2s");
    // The 12 leaves the cursor in column 2, the last of the first item. Right skips the fixed
    // minus and puts it in column 4, where the second item starts.
    edit(typed("12") + std::vector<std::uint16_t>{kbd::kRight} + typed("ab"));
    char buf[8];
    // Items are numbered from 1, and a result covers the whole width of its item, with blanks
    // where nothing was typed. Numbers outside the items give -1.
    EXPECT_EQ(parse_field(f, buf, 1), 3);
    EXPECT_STREQ(buf, "12 ");
    EXPECT_EQ(parse_field(f, buf, 2), 2);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(parse_field(f, buf, 3), -1);
    EXPECT_EQ(parse_field(f, buf, 0), -1);
}

TEST_F(FieldTest, FieldDefByNumber) {
    open();
    // Operation 2 reads a value and 1 sets it. Codes 32 and 33 give the column and row passed to
    // vs_load_field, and 35 gives the length. An unknown code returns -1 for both operations.
    EXPECT_EQ(field_def(f, 2, 35, 0), 10);
    EXPECT_EQ(field_def(f, 2, 32, 0), 12);
    EXPECT_EQ(field_def(f, 2, 33, 0), 0);
    EXPECT_EQ(field_def(f, 1, 17, '*'), 0);
    EXPECT_EQ(f->bch, '*');
    EXPECT_EQ(field_def(f, 1, 34, '#'), 0);
    EXPECT_EQ(field_def(f, 2, 34, 0), '#');
    // Another operation number returns 0 and changes nothing, as bch shows.
    EXPECT_EQ(field_def(f, 3, 17, 5), 0);
    EXPECT_EQ(f->bch, '*');
    EXPECT_EQ(field_def(f, 2, 99, 0), -1);
    EXPECT_EQ(field_def(f, 1, 18, 0), -1);
    // The length can shrink, never grow past the positions made.
    EXPECT_EQ(field_def(f, 1, 35, 500), 0);
    EXPECT_EQ(f->len, 10);
    EXPECT_EQ(field_def(f, 1, 35, 4), 0);
    EXPECT_EQ(f->len, 4);
    edit(typed("123456"));
    // With four positions the entry columns are 0, 1 and 3. The 3 fills the last one, and 4, 5 and
    // 6 replace it in turn.
    EXPECT_EQ(literal(), "12.6");
}

TEST_F(FieldTest, InSetAndNeutrals) {
    EXPECT_EQ(in_set_("0-9", '5'), 1);
    EXPECT_EQ(in_set_("0-9", 'a'), 0);
    EXPECT_EQ(in_set_("A-Za-z", 'q'), 1);
    EXPECT_EQ(in_set_("-+", '-'), 1);
    EXPECT_EQ(in_set_("-+", ','), 0) << "a leading minus is not a range";
    EXPECT_EQ(in_set_("ab-", '-'), 1);
    EXPECT_EQ(in_set_("", 'a'), 0);
    const int list[] = {0x20, 0x4D00, 0};
    // The low byte, 20h, is not 0, so it is compared alone and the scan code 39h plays no part. In
    // 4D00h the low byte is 0, and the whole word is compared instead.
    EXPECT_EQ(isneutral_(list, 0x3920), 1) << "a key with a character compares its character";
    EXPECT_EQ(isneutral_(list, 0x4D00), 1) << "a key without one compares the word";
    EXPECT_EQ(isneutral_(list, 0x1C0D), 0);
    EXPECT_EQ(isneutral_(kAppNeutrals, kbd::kEsc), 0) << "Esc's character 1Bh is not in the list";
    EXPECT_EQ(isneutral_(nullptr, 0x20), 0);
}

}  // namespace
}  // namespace ui_test
