// DOS console services: output at the 1-based text cursor with the text
// attribute, wrapping and scrolling, clearing, and key input.
#include <gtest/gtest.h>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "tests/pc_testing.h"

namespace {

using screen_testing::attr_at;
using screen_testing::char_at;
using screen_testing::row_bytes;

// Each test gets its own machine: the VirtualPc member is built before SetUp runs and destroyed
// after the test body. SetUp then sets the normal attribute and puts the cursor at column 1, row
// 1, so a test that does not place its own cursor writes from the top left cell. The tests write
// through the console calls and read the result back from screen memory.
class Console : public ::testing::Test {
  protected:
    screen_testing::VirtualPc pc;
    void SetUp() override {
        normvideo();
        gotoxy(1, 1);
    }
};

TEST_F(Console, CprintfWritesAtTheCursorWithTheAttributeAndMovesIt) {
    textattr(0x1E);
    // gotoxy counts columns and rows from 1, the screen helpers from 0, so column 3, row 24 is
    // cell 2 of row 23. Mind the argument order: row_bytes takes the row before the column,
    // attr_at and char_at the column before the row.
    gotoxy(3, 24);
    EXPECT_EQ(cprintf("COM%d", 1), 4);
    EXPECT_EQ(row_bytes(0, 23, 2, 4), "COM1");
    EXPECT_EQ(attr_at(0, 2, 23), 0x1E);
    // The four characters fill cells 2 to 5; cell 6 must keep its old attribute.
    EXPECT_EQ(attr_at(0, 6, 23), 0x07);
    EXPECT_EQ(wherex(), 7);
    EXPECT_EQ(wherey(), 24);
    Regs r;
    r.ah() = 0x03;
    int10(r);
    EXPECT_EQ(r.dl(), 6);  // the hardware cursor moved with it
    EXPECT_EQ(r.dh(), 23);
}

TEST_F(Console, LongOutputIsNotCut) {
    std::string s(300, 'x');
    EXPECT_EQ(cprintf("%s", s.c_str()), 300);
    EXPECT_EQ(wherey(), 4);
    // From the top left, 300 characters fill three rows of 80 (240) and leave 60 on the fourth, so
    // the cursor stands at column 61.
    EXPECT_EQ(wherex(), 300 - 240 + 1);
}

TEST_F(Console, WrapsAtTheLastColumnAndScrollsAtTheLastRow) {
    textattr(0x2F);
    gotoxy(1, 1);
    cputs("top");
    gotoxy(80, 25);
    putch('A');  // last cell: the console moves on and scrolls
    EXPECT_EQ(char_at(0, 79, 23), 'A');
    EXPECT_EQ(row_bytes(0, 0, 0, 3), "   ");  // "top" scrolled away
    EXPECT_EQ(attr_at(0, 0, 24), 0x2F);      // the new row takes the text attribute
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 25);
}

TEST_F(Console, LineFeedMovesDownAndCarriageReturnToColumnOne) {
    gotoxy(5, 2);
    // The line feed keeps the column: "ab" ends at cell 6 of row 1, so "cd" starts at cell 6 of
    // row 2. The carriage return then brings "ef" to cell 0 of row 3.
    cputs("ab\ncd\r\nef");
    EXPECT_EQ(row_bytes(0, 1, 4, 2), "ab");
    EXPECT_EQ(row_bytes(0, 2, 6, 2), "cd");
    EXPECT_EQ(row_bytes(0, 3, 0, 2), "ef");
}

TEST_F(Console, ColoursAndClearScreen) {
    textcolor(14);
    textbackground(1);
    putch('Q');
    EXPECT_EQ(attr_at(0, 0, 0), 0x1E);
    // The 128 is the blink bit. Together with background 1 it gives 80h + 10h + 0Eh = 9Eh for the
    // next character, while the cell already written keeps 1Eh.
    textcolor(14 + 128);
    EXPECT_EQ(attr_at(0, 0, 0), 0x1E);
    putch('B');
    EXPECT_EQ(attr_at(0, 1, 0), 0x9E);
    textattr(0x4F);
    gotoxy(10, 10);
    clrscr();
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    // A sparse sample is enough here: rows 0, 6, 12, 18 and 24, so the first and last rows are
    // both covered.
    for (int r = 0; r < 25; r += 6)
        for (int c = 0; c < 80; c += 13) {
            EXPECT_EQ(char_at(0, c, r), ' ');
            EXPECT_EQ(attr_at(0, c, r), 0x4F);
        }
    EXPECT_EQ(attr_at(1, 0, 0), 0x07);  // only the shown page
}

TEST_F(Console, OutputGoesToTheShownPage) {
    Regs r;
    // Function 05h with AL = 1 shows page 1; the console has to follow a page change made behind
    // its back through the BIOS.
    r.ax = 0x0501;
    int10(r);
    gotoxy(1, 1);
    cputs("P1");
    EXPECT_EQ(row_bytes(1, 0, 0, 2), "P1");
    EXPECT_EQ(row_bytes(0, 0, 0, 2), "  ");
}

TEST_F(Console, GetchGivesExtendedKeysAsZeroThenScanCode) {
    EXPECT_TRUE(kbd::push_key(kbd::plain('a')));
    EXPECT_TRUE(kbd::push_key(kbd::kF1));
    EXPECT_TRUE(kbd::push_key(kbd::alt('X')));
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(getch(), 0);
    // Between the zero and the scan code a key must still be reported as waiting, or a caller that
    // polls kbhit would lose the second half.
    EXPECT_TRUE(kbhit());
    EXPECT_EQ(getch(), 0x3B);
    EXPECT_EQ(getch(), 0);
    EXPECT_EQ(getch(), 0x2D);
    EXPECT_FALSE(kbhit());
}

TEST_F(Console, GetcheEchoesAtTheCursor) {
    gotoxy(10, 5);
    EXPECT_TRUE(kbd::push_key(kbd::plain('7')));
    EXPECT_EQ(getche(), '7');
    EXPECT_EQ(char_at(0, 9, 4), '7');
    EXPECT_EQ(wherex(), 11);
}

TEST_F(Console, LineInputEditsAndStaysWithinItsBuffer) {
    gotoxy(1, 3);
    // Backspace removes the "b", "c" follows, and the left arrow has no effect, so "d" lands after
    // "c". That makes three characters, all that a buffer of four holds beside the terminator, so
    // "e" and "f" are refused.
    kbd::script_keys({kbd::plain('a'), kbd::plain('b'), kbd::kBackspace, kbd::plain('c'), kbd::kLeft,
                      kbd::plain('d'), kbd::plain('e'), kbd::plain('f'), kbd::kEnter});
    char buf[4];
    EXPECT_EQ(cgets_bounded(buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "acd");
    EXPECT_EQ(row_bytes(0, 2, 0, 4), "acd ");
}

TEST_F(Console, TimeComesFromThePumpClock) {
    // The start time is 47,107,420 ms after midnight: 13:05:07 and 420 ms, which reads as 42
    // hundredths.
    screen_testing::VirtualPc at(DisplayProfile::kVga, (13 * 3600 + 5 * 60 + 7) * 1000 + 420);
    dostime_t t{};
    get_time(&t);
    EXPECT_EQ(t.hour, 13);
    EXPECT_EQ(t.minute, 5);
    EXPECT_EQ(t.second, 7);
    EXPECT_EQ(t.hundredths, 42);
    dosdate_t d{};
    get_date(&d);
    // The date has no fixed value in this test, so it is checked for plausible bounds and not for
    // an exact day.
    EXPECT_GE(d.year, 2024);
    EXPECT_GE(d.month, 1);
    EXPECT_LE(d.month, 12);
}

}  // namespace
