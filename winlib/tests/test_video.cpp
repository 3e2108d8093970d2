// Screen and video layer: detection per display, the start-up snapshot,
// colours, cursor, pages, blanking and direct output.
#include <cstring>

#include "winlib_fixture.h"

using namespace winlib;

namespace winlib_test {
namespace {

// Adds nothing to the base fixture. A test that goes through several displays calls start(profile)
// and then init_video() for each, because the records checked here are filled in by init_video().
class VideoTest : public PcTest {};

// One display with the values init_video() must leave in the global records. The rows of
// kDetections are positional, so a new field has to go into the same place in each row.
struct Detection {
    const char* name;
    DisplayProfile profile;
    // adapter flags: present/active
    int vga_present, vga_active, ega_present, ega_active, cga_present, cga_active;
    int mda_present, mda_active, hga_present, hga_active;
    unsigned ev_active, mono, analog;
    // The CRTC port has no field of its own, because the test derives it from isr.
    unsigned end_of_buffer, isr;
    int mode, char_ht, char_wi;
    std::uint8_t base_seg_hi;  // 0xB8 or 0xB0
};

// Each row sets the present/active pair of one adapter. The two monochrome rows agree in mode,
// segment, ports and buffer end, so only the adapter flags tell them apart.
const Detection kDetections[] = {
    {"vga", DisplayProfile::kVga, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0x8000, 0x3DA, 3, 16, 9, 0xB8},
    {"ega", DisplayProfile::kEga, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x8000, 0x3DA, 3, 14, 8, 0xB8},
    {"cga", DisplayProfile::kCga, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0x4000, 0x3DA, 3, 8, 8, 0xB8},
    {"mda", DisplayProfile::kMda, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0x1000, 0x3BA, 7, 14, 9, 0xB0},
    {"hercules", DisplayProfile::kHercules, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0x1000, 0x3BA, 7, 14, 9, 0xB0},
};

TEST_F(VideoTest, DetectionGivesTheAdapterRecordsOfEachDisplay) {
    for (const Detection& d : kDetections) {
        SCOPED_TRACE(d.name);
        start(d.profile);
        EXPECT_EQ(init_video(), d.mode);
        EXPECT_EQ(vga.present, d.vga_present);
        EXPECT_EQ(vga.active, d.vga_active);
        EXPECT_EQ(ega.present, d.ega_present);
        EXPECT_EQ(ega.active, d.ega_active);
        EXPECT_EQ(cga.present, d.cga_present);
        EXPECT_EQ(cga.active, d.cga_active);
        EXPECT_EQ(mda.present, d.mda_present);
        EXPECT_EQ(mda.active, d.mda_active);
        EXPECT_EQ(hga.present, d.hga_present);
        EXPECT_EQ(hga.active, d.hga_active);
        EXPECT_EQ(video.ev_active, d.ev_active);
        EXPECT_EQ(video.mono, d.mono);
        EXPECT_EQ(video.analog, d.analog);
        EXPECT_EQ(video.end_of_buffer, d.end_of_buffer);
        EXPECT_EQ(video.isr, d.isr);
        // The CRTC index port lies six below the status port: 0x3DA gives 0x3D4 and 0x3BA gives
        // 0x3B4.
        EXPECT_EQ(video.crtc, d.isr - 6);
        EXPECT_EQ(video.mode, d.mode);
        EXPECT_EQ(video.char_ht, d.char_ht);
        EXPECT_EQ(video.char_wi, d.char_wi);
        // The table holds only the high byte of the segment, so 0xB8 shifted by 8 becomes segment
        // 0xB800.
        EXPECT_EQ(video.base, MK_FP(static_cast<std::uint16_t>(d.base_seg_hi << 8), 0));
        // Right after start-up, writing and showing both happen on page 0, so both page addresses
        // equal the base.
        EXPECT_EQ(video.w_addr, video.base);
        EXPECT_EQ(video.a_addr, video.base);
        EXPECT_EQ(video.on, 1u);
        EXPECT_EQ(video.blink, 1u);
        EXPECT_EQ(screen.cols, 80);
        EXPECT_EQ(screen.rows, 25);
        EXPECT_EQ(screen.logical_width, 80);
        // A page takes 4096 bytes although 80 x 25 cells of two bytes fill only 4000. Page
        // addresses step by this length, not by the visible size.
        EXPECT_EQ(screen.regen_len, 4096);
        EXPECT_EQ(screen.left_edge, 1);
        EXPECT_EQ(screen.right_edge, 0);
        EXPECT_EQ(startup.rows, 25);
        EXPECT_EQ(startup.cols, 80);
        EXPECT_EQ(startup.page, 0);
        EXPECT_EQ(startup.mode, d.mode);
        // The parameter table pointer stays null on the EGA as well, until get_egaparms() is
        // called.
        EXPECT_EQ(ega.p_egaparms, nullptr);
    }
}

// MDA and Hercules give the same mode, ports and buffer end, so both are run here to show that
// ramfont and hercules_present() separate them.
TEST_F(VideoTest, HerculesCardIdentifiesItself) {
    start(DisplayProfile::kHercules);
    init_video();
    EXPECT_EQ(hga.ramfont, 1);  // the card's identification bits say RAM font
    start(DisplayProfile::kMda);
    init_video();
    EXPECT_EQ(hga.ramfont, 0);
    EXPECT_EQ(hercules_present(), 0);
}

TEST_F(VideoTest, EgaAndVgaReportTheirDisplayAndMemory) {
    start(DisplayProfile::kEga);
    init_video();
    EXPECT_EQ(video.color, 1u);
    EXPECT_EQ(video.ecd, 1u);
    // Only a lower bound, so the test does not depend on how much memory the EGA has beyond 64.
    EXPECT_GE(video.ram, 64u);
    start(DisplayProfile::kVga);
    init_video();
    EXPECT_EQ(video.color, 1u);
    EXPECT_EQ(vga.ps2, 1);
    EXPECT_EQ(video.display, 1u);
}

// A switch of the active display must not keep the EGA/VGA's flag.
TEST_F(VideoTest, DetectionAfterAnotherDisplayStartsAfresh) {
    start(DisplayProfile::kVga);
    init_video();
    // The second init_video() has to replace the VGA's values: ev_active goes from 1 to 0, the
    // buffer end from 0x8000 to 0x4000 and the character height from 16 to 8.
    pc_reset(DisplayProfile::kCga);
    init_video();
    EXPECT_EQ(video.ev_active, 0u);
    EXPECT_EQ(cga.active, 1);
    EXPECT_EQ(video.end_of_buffer, 0x4000u);
    EXPECT_EQ(video.char_ht, 8);
}

// Holds the address of a library variable, so one table can be read again after each init_video().
struct ColourRow {
    std::uint8_t* var;
    int colour, mono;  // mono -1: keeps its value
};

TEST_F(VideoTest, ColourVariablesFollowTheDisplay) {
    // On a monochrome display colours 1 to 6 become 0 and 8 to 14 become 7, while 15 and the two
    // attribute bits bright and blink stay. The entry blink is the colour variable, not the state
    // in video.blink.
    const ColourRow rows[] = {
        {&black, 0, 0},    {&blue, 1, 0},      {&green, 2, 0},   {&cyan, 3, 0},   {&red, 4, 0},
        {&magenta, 5, 0},  {&brown, 6, 0},     {&white, 7, 7},   {&grey, 8, 7},   {&lblue, 9, 7},
        {&lgreen, 10, 7},  {&lcyan, 11, 7},    {&lred, 12, 7},   {&lmagenta, 13, 7}, {&yellow, 14, 7},
        {&light, 8, -1},   {&lwhite, 15, 15},  {&bright, 8, 8},  {&blink, 128, 128},
    };
    for (DisplayProfile p : {DisplayProfile::kVga, DisplayProfile::kEga, DisplayProfile::kCga}) {
        start(p);
        init_video();
        for (const ColourRow& r : rows) EXPECT_EQ(*r.var, r.colour);
    }
    for (DisplayProfile p : {DisplayProfile::kMda, DisplayProfile::kHercules}) {
        start(p);
        // A marker that differs from the colour value 8. It is set after start() and just before
        // init_video(), so finding 5 afterwards shows that monochrome detection leaves light
        // alone.
        light = 5;
        init_video();
        for (const ColourRow& r : rows) EXPECT_EQ(*r.var, r.mono == -1 ? 5 : r.mono);
    }
}

// Page and cursor are set through the BIOS before init_video(), because that call takes the
// start-up snapshot.
TEST_F(VideoTest, ProgramStartedOnPageOneRecordsAndGetsBackPageOne) {
    for (DisplayProfile p : {DisplayProfile::kVga, DisplayProfile::kEga, DisplayProfile::kCga}) {
        start(p);
        Regs r;
        // INT 10h function 05h makes page 1 active. Function 02h below then places the cursor,
        // with the page in BH, the row in DH and the column in DL.
        r.ax = 0x0501;
        int10(r);
        r.ax = 0x0200;
        r.bx = 0x0100;
        r.dx = 0x0A05;  // row 10, column 5 on page 1
        int10(r);
        init_video();
        EXPECT_EQ(startup.page, 1);
        EXPECT_EQ(startup.cursor_col, 5);
        EXPECT_EQ(startup.cursor_row, 10);
        restore_video();
        // Page 1 begins one page length into video memory, so the BIOS offset word must read 1 *
        // 4096.
        EXPECT_EQ(peek(bda::kSeg, bda::kPageOffset), 4096);
        EXPECT_EQ(screen.active_page, 1);
    }
}

TEST_F(VideoTest, HidingTheCursorTwice) {
    init_video();
    const int shape = get_cursor_size();
    // With a start shape of 0 the checks below could not tell a restored cursor from a hidden one,
    // so the test stops here.
    ASSERT_NE(shape, 0);
    EXPECT_EQ(curs(0), 0);
    EXPECT_EQ(video.csize, 0);
    EXPECT_FALSE(pc_display().cursor_visible);
    // The second hide must be refused without saving anything. If it saved the current shape,
    // which is 0, curs(1) would bring back an invisible cursor.
    EXPECT_EQ(curs(0), -1);
    EXPECT_EQ(curs(1), 0);
    EXPECT_EQ(get_cursor_size(), shape);  // the shape saved by the first call
    EXPECT_TRUE(pc_display().cursor_visible);
    EXPECT_EQ(video.csize, shape);
}

// The saved shape is private and set once; a fresh process shows the
// start-up shape coming back.
TEST_F(VideoTest, ShowingTheCursorBeforeItWasHiddenGivesTheStartupShape) {
    // The threadsafe style runs the test binary again for the child, so its static data is fresh.
    // A plain fork would inherit a shape saved by an earlier test in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            start(DisplayProfile::kVga);
            init_video();
            set_absolute_cursor_size(2, 12, 1);
            curs(1);
            std::exit(get_cursor_size() == (startup.cursor_top << 8 | startup.cursor_bot) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(VideoTest, ZeroShapeHidesTheCursorWhateverAbsoluteSays) {
    for (DisplayProfile p : {DisplayProfile::kVga, DisplayProfile::kEga, DisplayProfile::kCga}) {
        for (int absolute : {0, 1}) {
            start(p);
            init_video();
            set_absolute_cursor_size(0, 0, absolute);
            EXPECT_EQ(video.csize, 0);
            EXPECT_FALSE(pc_display().cursor_visible);
        }
    }
}

// With cursor emulation on, an EGA BIOS may alter the lines it is asked for. Getting exactly 11
// and 12 back shows the request went through unaltered, and the info byte must read the same
// afterwards.
TEST_F(VideoTest, EgaShapeIsSetWithEmulationOffAndTheInfoByteGivenBack) {
    start(DisplayProfile::kEga);
    init_video();
    const std::uint8_t info = peekb(bda::kSeg, bda::kEgaInfo);
    set_absolute_cursor_size(11, 12, 1);
    EXPECT_EQ(peekb(bda::kSeg, bda::kEgaInfo), info);
    // The top line goes into the high byte and the bottom line into the low one, so 11 and 12 give
    // 0x0B0C.
    EXPECT_EQ(video.csize, 11 << 8 | 12);
    EXPECT_EQ(get_cursor_size(), 11 << 8 | 12);
}

TEST_F(VideoTest, ClsClearsExactlyTheActivePage) {
    init_video();
    // Fills the 2000 cells of page 1, which starts 4096 bytes after the base, with a marker cell,
    // so that a clear running past page 0 would be noticed.
    for (int i = 0; i < 80 * 25; ++i) store_cell_(video.base + 4096 + 2 * i, 0x4E58);
    cls(7, 1);
    for (int row = 0; row < 25; ++row) {
        for (int col = 0; col < 80; ++col) {
            // Background 1 and foreground 7 give attribute 0x17, followed by the blank 0x20.
            // ASSERT stops at the first wrong cell instead of reporting thousands.
            ASSERT_EQ(cell_at(col, row, 0), 0x1720);
            ASSERT_EQ(cell_at(col, row, 1), 0x4E58);
        }
    }
}

TEST_F(VideoTest, BlankingTwiceChangesNothingTheSecondTime) {
    for (DisplayProfile p : {DisplayProfile::kVga, DisplayProfile::kEga, DisplayProfile::kCga, DisplayProfile::kMda,
                             DisplayProfile::kHercules}) {
        start(p);
        init_video();
        // The EGA is blanked by a black palette, the others by switching off.
        const auto blank = [p] {
            const DisplayView v = pc_display();
            // On the other displays the enable flag alone decides. The EGA counts as blank only
            // when each colour of the view is 0.
            if (p != DisplayProfile::kEga) return !v.enabled;
            for (std::uint8_t c : v.colours) {
                if (c) return false;
            }
            return true;
        };
        // Entry 22, the mode number 3 plus 19, is the one blanking overwrites on the EGA. It is
        // copied here while it still holds the real colours.
        const ega_palette before = ega.a_palette[3 + 19];
        EXPECT_FALSE(blank());
        EXPECT_EQ(video_off(), 0);
        EXPECT_TRUE(blank());
        // The repeated call reports -1 and leaves the state off, just as a second video_on() does
        // in the other direction.
        EXPECT_EQ(video_off(), -1);
        EXPECT_EQ(video.on, 0u);
        EXPECT_EQ(video_on(), 0);
        EXPECT_FALSE(blank());
        EXPECT_TRUE(pc_display().enabled);
        EXPECT_EQ(video_on(), -1);
        if (p == DisplayProfile::kEga) {
            // After off, off, on, on, both the table entry and the start-up snapshot must hold the
            // sixteen original colours. A snapshot renewed while the screen was blank would hold
            // black.
            EXPECT_EQ(std::memcmp(ega.a_palette[3 + 19].color, before.color, 16), 0);
            EXPECT_EQ(std::memcmp(startup.palette, before.color, 16), 0);
        }
    }
}

TEST_F(VideoTest, EgaBlankingLoadsBlackIntoThePaletteEntryOfTheMode) {
    start(DisplayProfile::kEga);
    init_video();
    const ega_palette before = ega.a_palette[3 + 19];
    video_off();
    // Looks between off and on, which the test before does not: the entry in use equals the black
    // palette szero, while the start-up snapshot still has the real colours.
    EXPECT_EQ(std::memcmp(ega.a_palette[3 + 19].color, ega.szero.color, 16), 0);
    EXPECT_EQ(std::memcmp(startup.palette, before.color, 16), 0);
}

TEST_F(VideoTest, BlinkSwitchOnEachDisplay) {
    for (DisplayProfile p : {DisplayProfile::kVga, DisplayProfile::kEga, DisplayProfile::kCga, DisplayProfile::kMda}) {
        start(p);
        init_video();
        blink_state(0);
        EXPECT_FALSE(pc_display().blink);
        // On the CGA and MDA the blink bit shares a mode control register with the video enable
        // bit, so changing one must not switch the picture off.
        EXPECT_TRUE(pc_display().enabled);
        EXPECT_EQ(video.blink, 0u);
        blink_state(1);
        EXPECT_TRUE(pc_display().blink);
        EXPECT_EQ(video.blink, 1u);
    }
}

TEST_F(VideoTest, PagesAddressVideoMemory) {
    init_video();
    set_write_page(2);
    // Addresses count bytes, so page 2 starts 8192 bytes after the base.
    EXPECT_EQ(video.w_addr, video.base + 2 * 4096);
    EXPECT_EQ(screen.write_page, 2);
    prints(0, 0, 7, 0, "page two");
    EXPECT_EQ(text_at(0, 0, 8, 2), "page two");
    // Page 0 must still be blank, which shows that prints() follows the write page.
    EXPECT_EQ(text_at(0, 0, 8, 0), std::string(8, ' '));
    // The visible page is a setting of its own. It moves a_addr and the BIOS page offset, here to
    // 8192.
    set_active_page(2);
    EXPECT_EQ(video.a_addr, video.base + 2 * 4096);
    EXPECT_EQ(peek(bda::kSeg, bda::kPageOffset), 2 * 4096);
}

TEST_F(VideoTest, CursorOfPagesAndOfTheWritePage) {
    init_video();
    cursorx(10, 4, 3);
    // Values no cursor can have, so an output that was not written shows up.
    int col = -1, row = -1;
    get_cursorx_position(&col, &row, 3);
    EXPECT_EQ(col, 10);
    EXPECT_EQ(row, 4);
    set_write_page(1);
    cursor(7, 8);  // write page, BIOS clear
    get_cursorx_position(&col, &row, 1);
    EXPECT_EQ(col, 7);
    EXPECT_EQ(row, 8);
    // With BIOS set, cursor() follows the active page instead of the write page, which is still 1.
    // The position is therefore read back with the call that takes no page.
    BIOS = 1;
    cursor(5, 6);  // active page
    get_cursor_position(&col, &row);
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 6);
}

TEST_F(VideoTest, SmallHelpers) {
    // The list ends at the 0, so 0 can never be a member and searching for it must give 0.
    const int set[] = {3, 5, 0};
    EXPECT_EQ(isinset_(set, 5), 1);
    EXPECT_EQ(isinset_(set, 3), 1);
    EXPECT_EQ(isinset_(set, 4), 0);
    EXPECT_EQ(isinset_(set, 0), 0);
    char buf[4] = {'x', 'x', 'x', 'x'};
    // Two decimal digits are written and no terminator. 47 fills the first two bytes, and the x
    // after them must survive.
    cvrt_(buf, 47);
    EXPECT_EQ(buf[0], '4');
    EXPECT_EQ(buf[1], '7');
    EXPECT_EQ(buf[2], 'x');
    EXPECT_EQ(buf[3], 'x');
}

// The two global switches that choose how cells reach the screen. With both at 0 the library
// writes video memory directly.
struct PathCase {
    const char* name;
    int bios, snow;
};
const PathCase kPaths[] = {{"direct", 0, 0}, {"bios", 1, 0}, {"snow", 0, 1}};

TEST_F(VideoTest, PrintsCentresOnEveryPath) {
    for (const PathCase& path : kPaths) {
        SCOPED_TRACE(path.name);
        start(DisplayProfile::kVga);
        init_video();
        BIOS = path.bios;
        SNOW = path.snow;
        // Column -1 centres the text: (80 - 11) / 2 gives 34, so it covers columns 34 to 44.
        // Columns 33 and 45 are then checked to be untouched.
        prints(-1, 5, 14, 1, "eleven char");
        EXPECT_EQ(text_at(34, 5, 11), "eleven char");
        EXPECT_EQ(attr_at(34, 5), 0x1E);
        EXPECT_EQ(cell_at(33, 5), 0x0720);
        EXPECT_EQ(cell_at(45, 5), 0x0720);
    }
}

TEST_F(VideoTest, LongStringsOnTheBiosPathStopAt132) {
    const std::string long_text(140, 'L');
    start(DisplayProfile::kVga);
    init_video();
    BIOS = 1;
    prints(0, 0, 7, 0, long_text.c_str());
    // Of the 132 characters written, 80 fill row 0 and 52 go into row 1, so column 52 of that row
    // is the first blank one.
    EXPECT_EQ(text_at(0, 1, 52), std::string(52, 'L'));
    EXPECT_EQ(cell_at(52, 1), 0x0720);
    start(DisplayProfile::kVga);
    init_video();
    prints(0, 0, 7, 0, long_text.c_str());  // the direct path has no limit
    // All 140 characters arrive here, which leaves 60 for row 1.
    EXPECT_EQ(text_at(0, 1, 60), std::string(60, 'L'));
}

TEST_F(VideoTest, ClearBoxAndPrintcAgreeOnEveryPath) {
    std::string pages[3];
    for (int i = 0; i < 3; ++i) {
        start(DisplayProfile::kCga);
        init_video();
        BIOS = kPaths[i].bios;
        SNOW = kPaths[i].snow;
        // Both corners belong to the box, so it covers columns 3 to 40 and rows 2 to 9, and column
        // 41 stays blank. The attribute is 4 * 16 + 15 = 0x4F.
        clear_box(3, 2, 40, 9, 15, 4, 0xB1);
        // A single character is centred at (80 - 1) / 2 = 39.
        printc(-1, 12, 10, 0, '*');
        printsf(1, 20, 7, 1, "%05d|%s", 42, "x");
        // Keeps the 4000 visible bytes of page 0, so the comparison after the loop also covers
        // cells that no single check reads.
        pages[i].assign(reinterpret_cast<const char*>(video.base), 4000);
        EXPECT_EQ(cell_at(3, 2), 0x4FB1);
        EXPECT_EQ(cell_at(40, 9), 0x4FB1);
        EXPECT_EQ(cell_at(41, 9), 0x0720);
        EXPECT_EQ(cell_at(39, 12), 0x0A2A);
        EXPECT_EQ(text_at(1, 20, 7), "00042|x");
    }
    EXPECT_EQ(pages[1], pages[0]);
    EXPECT_EQ(pages[2], pages[0]);
}

// Every writer packs fc and bc alike: background * 16 + foreground in one
// byte, also where the two overlap (a blink bit on a bright background, a
// foreground past its nibble).
struct ColourCase {
    const char* name;
    int fc, bc;
    std::uint8_t attr;
};
// The sum is cut to a byte: 8 * 16 + 0x87 is 0x107, which leaves 0x07, and 1 * 16 + 0x1F is 0x2F.
// Joining the parts with a bitwise or would give 0x87 and 0x1F instead, so the last two rows tell
// the methods apart.
const ColourCase kColours[] = {
    {"yellow_on_blue", 14, 1, 0x1E},
    {"white_on_red", 15, 4, 0x4F},
    {"blinking_white_on_grey", 0x87, 8, 0x07},
    {"foreground_past_its_nibble", 0x1F, 1, 0x2F},
};

TEST_F(VideoTest, EveryWriterPacksTheAttributeAlike) {
    for (const PathCase& path : kPaths) {
        for (const ColourCase& k : kColours) {
            SCOPED_TRACE(std::string(path.name) + " " + k.name);
            start(DisplayProfile::kVga);
            init_video();
            BIOS = path.bios;
            SNOW = path.snow;
            cls(k.fc, k.bc);
            EXPECT_EQ(attr_at(79, 24), k.attr) << "cls";
            // Puts the screen back to 7 on 0, so the attributes left by the first cls() cannot
            // satisfy the checks below.
            cls(7, 0);
            prints(0, 0, k.fc, k.bc, "p");
            printc(1, 0, k.fc, k.bc, 'c');
            printsf(2, 0, k.fc, k.bc, "%c", 'f');
            clear_box(3, 0, 3, 0, k.fc, k.bc, 'b');
            for (int col = 0; col < 4; ++col) EXPECT_EQ(attr_at(col, 0), k.attr) << "column " << col;

            WINDOW* w = nullptr;
            ASSERT_GT(create_window(&w, 4, 1), 0);
            w_printc(w, 0, 0, k.fc, k.bc, 'w');
            w_prints(w, 1, 0, k.fc, k.bc, "s");
            // The two cells were written before the window was shown, so their attributes reach
            // row 1 of the screen through the window's own buffer.
            EXPECT_EQ(display_window(w, 0, 1, 1), 0);
            EXPECT_EQ(attr_at(0, 1), k.attr) << "w_printc";
            EXPECT_EQ(attr_at(1, 1), k.attr) << "w_prints";
            // The window is already on display, so the clear has to show on the screen without
            // another call.
            clear_window(w, nullptr, k.fc, k.bc, ' ');
            EXPECT_EQ(attr_at(3, 1), k.attr) << "clear_window";
            free_window_memory(&w);

            VSCREEN* vs = nullptr;
            ASSERT_GT(create_virtual_screen(&vs, 4, 1), 0);
            vs_printc(vs, 0, 0, k.fc, k.bc, 'v');
            // This virtual screen is in no window, so the cell is read from its buffer, where the
            // attribute is the high byte.
            EXPECT_EQ(vs->p_buf[0] >> 8, k.attr) << "vs_printc";
            free_virtual_screen(&vs);
        }
    }
}

TEST_F(VideoTest, WriteCellsRunsOnIntoTheNextRowOnEveryPath) {
    const cell_t cells[] = {0x1E41, 0x1E42, 0x1E43, 0x1E44};
    std::string pages[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kPaths[i].name);
        start(DisplayProfile::kCga);
        init_video();
        BIOS = kPaths[i].bios;
        SNOW = kPaths[i].snow;
        // Four cells from column 78 fill 78 and 79 of row 3 and then columns 0 and 1 of row 4.
        write_cells(78, 3, cells, 4);
        // A count of 0 and a null pointer must both write nothing, which the blank cell at (0, 0)
        // confirms below.
        write_cells(0, 0, cells, 0);
        write_cells(0, 0, nullptr, 4);
        EXPECT_EQ(cell_at(78, 3), 0x1E41);
        EXPECT_EQ(cell_at(79, 3), 0x1E42);
        EXPECT_EQ(cell_at(0, 4), 0x1E43);
        EXPECT_EQ(cell_at(1, 4), 0x1E44);
        EXPECT_EQ(cell_at(2, 4), 0x0720);
        EXPECT_EQ(cell_at(0, 0), 0x0720);
        pages[i].assign(reinterpret_cast<const char*>(video.base), 4000);
    }
    EXPECT_EQ(pages[1], pages[0]);
    EXPECT_EQ(pages[2], pages[0]);
}

TEST_F(VideoTest, BiosCellInputReadsWhatIsThere) {
    init_video();
    prints(0, 3, 7, 1, "abc");
    // bios_read() takes no position but starts at the cursor, so the cursor is put on the text
    // first.
    cursorx(0, 3, 0);
    char buf[4] = {};
    bios_read(buf, 3);
    EXPECT_STREQ(buf, "abc");
    cursorx(78, 24, 0);
    // Filled with 1 so that the 0 found in the third cell must come from bios_gets(). From column
    // 78 of the last row only two cells are left to read.
    cell_t cells[4] = {1, 1, 1, 1};
    bios_gets(cells);  // ends at the screen's end even without a 0 cell
    EXPECT_EQ(cells[0], 0x0720);
    EXPECT_EQ(cells[1], 0x0720);
    EXPECT_EQ(cells[2], 0);
    char snow_buf[4] = {};
    // A row takes 160 bytes, so the text of row 3 starts at byte 480. Only the characters are
    // stored, without their attributes.
    snow_read_(snow_buf, video.base + 3 * 160, 3);
    EXPECT_STREQ(snow_buf, "abc");
    const cell_t none[] = {0x0741};
    EXPECT_EQ(snow_write_(video.base, none, 0), -1);
    EXPECT_EQ(cell_at(0, 0), 0x0720);
}

TEST_F(VideoTest, PaletteEntriesComeFromTheParameterTable) {
    start(DisplayProfile::kEga);
    init_video();
    std::uint8_t direct[16];
    get_palette_(direct, 5);
    EXPECT_EQ(std::memcmp(direct, ega.a_palette[5].color, 16), 0);
    // The arguments are the colour value, the place within the palette and the palette entry.
    // Places run from 0 to 15, so 16 is refused below.
    EXPECT_EQ(set_color(0x3F, 2, 5), 0);
    EXPECT_EQ(ega.a_palette[5].color[2], 0x3F);
    EXPECT_EQ(load_color(0x01, 3, 5), 0);
    EXPECT_EQ(set_color(1, 16, 5), -1);
}

TEST_F(VideoTest, EgaParameterTableCopyAndGivingItBack) {
    start(DisplayProfile::kVga);
    init_video();
    EXPECT_EQ(get_egaparms(), -1);
    start(DisplayProfile::kEga);
    init_video();
    const std::uint16_t off = peek(bda::kSeg, bda::kSavePointer);
    const std::uint16_t seg = peek(bda::kSeg, bda::kSavePointer + 2);
    ASSERT_EQ(get_egaparms(), 0);
    ASSERT_NE(ega.p_egaparms, nullptr);
    // The copied table points into a_palette, so a colour changed there by set_color() is also
    // seen through the table.
    EXPECT_EQ(ega.p_egaparms[3].palette, &ega.a_palette[3]);
    EXPECT_EQ(ega.p_egaparms[3].cols, 80);
    EXPECT_NE(peek(bda::kSeg, bda::kSavePointer + 2), seg);
    // Asking again succeeds but must not save the pointer a second time. Otherwise reset_saveptr()
    // would give back the library's own table instead of the original offset and segment.
    EXPECT_EQ(get_egaparms(), 0);
    reset_saveptr();
    EXPECT_EQ(peek(bda::kSeg, bda::kSavePointer), off);
    EXPECT_EQ(peek(bda::kSeg, bda::kSavePointer + 2), seg);
    EXPECT_EQ(ega.old_save_ptr, nullptr);
}

TEST_F(VideoTest, ModeQueryAndModeChange) {
    init_video();
    const far_ptr base = video.base;
    // Puts a mode into the BIOS data byte that the library does not accept. The query must then
    // answer -1 and leave the video base as it was.
    pokeb(bda::kSeg, bda::kVideoMode, 0x20);
    EXPECT_EQ(video_mode(-1), -1);
    EXPECT_EQ(video.base, base);
    // Going to mode 7 moves the base to B000h and the ports to the 3Bxh range, and going back to
    // mode 3 must undo this.
    EXPECT_EQ(video_mode(7), 7);
    EXPECT_EQ(video.mono, 1u);
    EXPECT_EQ(video.base, MK_FP(0xB000, 0));
    EXPECT_EQ(video.isr, 0x3BAu);
    EXPECT_EQ(video.crtc, 0x3B4u);
    EXPECT_EQ(video_mode(3), 3);
    EXPECT_EQ(video.isr, 0x3DAu);
    EXPECT_EQ(screen.cols, 80);
    EXPECT_EQ(screen.rows, 25);
}

TEST_F(VideoTest, RestoreVideoGivesBackModeAndShape) {
    init_video();
    video_mode(1);
    EXPECT_EQ(video.mode, 1);
    // Hides the cursor too, so restore_video() has both a changed mode and a changed shape to put
    // right from the start-up snapshot.
    set_absolute_cursor_size(0, 0, 0);
    restore_video();
    EXPECT_EQ(video.mode, 3);
    EXPECT_EQ(get_cursor_size(), startup.cursor_top << 8 | startup.cursor_bot);
}

}  // namespace
}  // namespace winlib_test
