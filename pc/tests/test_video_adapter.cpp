// The substitute video adapter: interrupt 10h contracts, the BIOS data
// area they keep, the ports, and what each display profile answers.
#include <gtest/gtest.h>

#include <cstring>

#include "pc/pc.h"
#include "pump/pump.h"
#include "tests/pc_testing.h"

namespace {

using screen_testing::VirtualPc;

// Runs one interrupt 10h call, with the function in AH and its argument usually in AL, and returns
// the registers as the service left them. Tests can thus check results as well as registers that
// must stay unchanged, which is how an unsupported service shows itself.
Regs call10(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    int10(r);
    return r;
}

std::uint8_t bda8(std::uint16_t off) { return peekb(bda::kSeg, off); }
std::uint16_t bda16(std::uint16_t off) { return peek(bda::kSeg, off); }

class Vga : public ::testing::Test {
  protected:
    VirtualPc pc{DisplayProfile::kVga};
};

TEST_F(Vga, PowerOnIsMode3Page0WithBlankMemoryAndBdaFilled) {
    Regs r = call10(0x0F00);
    EXPECT_EQ(r.al(), 3);
    // Function 0Fh returns the mode in AL, the number of columns in AH and the shown page in BH.
    EXPECT_EQ(r.ah(), 80);
    EXPECT_EQ(r.bh(), 0);
    EXPECT_EQ(bda8(bda::kVideoMode), 3);
    EXPECT_EQ(bda16(bda::kColumns), 80);
    EXPECT_EQ(bda16(bda::kPageLength), 4096);
    EXPECT_EQ(bda16(bda::kPageOffset), 0);
    EXPECT_EQ(bda16(bda::kCrtcPort), 0x3D4);
    EXPECT_EQ(bda8(bda::kCursorStart), 6);
    EXPECT_EQ(bda8(bda::kCursorEnd), 7);
    EXPECT_EQ(bda8(bda::kRowsMinusOne), 24);
    EXPECT_EQ(bda16(bda::kCharHeight), 16);
    EXPECT_EQ(bda8(bda::kEgaInfo) & 0x08, 0);  // EGA/VGA active
    // Samples six cells on each of the eight pages. A cell is a word with the attribute in the
    // high byte, so 0720h is a blank in the normal attribute.
    for (int p = 0; p < 8; ++p)
        for (int i = 0; i < 2000; i += 397) EXPECT_EQ(screen_testing::cell(p, i % 80, i / 80), 0x0720);
}

TEST_F(Vga, SetModeClearsMemoryAndResetsStartAddressPageAndCursors) {
    // Offset 1234h lies beyond the first 4096 bytes, so it belongs to page 1: setting the mode has
    // to clear more than the page it shows.
    pokeb(0xB800, 0x1234, 'X');
    call10(0x0501);  // page 1
    call10(0x0200, 0x0100, 0, 0x0A05);
    // The start address counts characters, not bytes: page 1 begins at byte 4096, which is
    // character 2048.
    EXPECT_EQ(pc_crt_start_address(), 2048);
    call10(0x0003);
    EXPECT_EQ(peekb(0xB800, 0x1234), ' ');
    EXPECT_EQ(pc_crt_start_address(), 0);
    EXPECT_EQ(bda8(bda::kActivePage), 0);
    EXPECT_EQ(bda16(bda::kPageOffset), 0);
    // The cursor table has one word per page, so this is the entry of page 1, set above to row 10,
    // column 5.
    EXPECT_EQ(bda16(bda::kCursorPos + 2), 0);
}

TEST_F(Vga, SetModeWithBit7KeepsMemory) {
    pokeb(0xB800, 0x10, 'K');
    // 83h is mode 3 with bit 7 set, which asks for the mode without clearing memory.
    call10(0x0083);
    EXPECT_EQ(peekb(0xB800, 0x10), 'K');
}

TEST_F(Vga, CursorShapeIsKeptInBdaAndHidesFrom20h) {
    // CH holds the first scan line and CL the last. In the second call CH is 21h, which has bit 5
    // set, and that hides the cursor.
    call10(0x0100, 0, 0x0B0C);
    EXPECT_EQ(bda8(bda::kCursorStart), 0x0B);
    EXPECT_EQ(bda8(bda::kCursorEnd), 0x0C);
    EXPECT_TRUE(pc_display().cursor_visible);
    Regs r = call10(0x0300);
    EXPECT_EQ(r.cx, 0x0B0C);
    call10(0x0100, 0, 0x2100);
    EXPECT_FALSE(pc_display().cursor_visible);
}

TEST_F(Vga, CursorPositionIsPerPage) {
    struct Case {
        int page, col, row;
    };
    const Case cases[] = {{0, 5, 3}, {1, 79, 24}, {7, 0, 12}};
    // Positions are all set before the first is read back; a single position shared by the pages
    // would then show row 12, column 0 for all three.
    for (const Case& c : cases) call10(0x0200, std::uint16_t(c.page << 8), 0, std::uint16_t(c.row << 8 | c.col));
    for (const Case& c : cases) {
        Regs r = call10(0x0300, std::uint16_t(c.page << 8));
        EXPECT_EQ(r.dl(), c.col) << c.page;
        EXPECT_EQ(r.dh(), c.row) << c.page;
        // In each page's word the column is the low byte and the row the high byte.
        EXPECT_EQ(bda8(std::uint16_t(bda::kCursorPos + 2 * c.page)), c.col);
        EXPECT_EQ(bda8(std::uint16_t(bda::kCursorPos + 2 * c.page + 1)), c.row);
    }
}

TEST_F(Vga, SelectPageSetsBdaAndStartAddressAndShowsThatPage) {
    call10(0x0200, 0x0200, 0, 0x0407);
    // The byte offset is the page base 8192 plus 2 times cell 327 (row 4, column 7), 8846 in all.
    // It is written before the page is shown, so the switch must reveal memory and not clear it.
    pokeb(0xB800, 2 * 4096 + (4 * 80 + 7) * 2, 'P');
    call10(0x0502);
    EXPECT_EQ(bda8(bda::kActivePage), 2);
    EXPECT_EQ(bda16(bda::kPageOffset), 2 * 4096);
    EXPECT_EQ(pc_crt_start_address(), 2 * 4096 / 2);
    DisplayView v = pc_display();
    // The view's cells begin at the shown page, so the index has no page part.
    EXPECT_EQ(v.cells[(4 * 80 + 7) * 2], 'P');
    EXPECT_EQ(v.cursor_col, 7);
    EXPECT_EQ(v.cursor_row, 4);
    call10(0x0508);  // no page 8: nothing changes
    EXPECT_EQ(bda8(bda::kActivePage), 2);
}

TEST_F(Vga, ReadAndWriteCellAtCursorOfAPage) {
    call10(0x0200, 0x0300, 0, 0x0102);
    // AL is the character 'A', BH the page, BL the attribute and CX the repeat count. Page 3 is
    // not the shown page, so the service must go by BH and not by the active page.
    Regs w = call10(0x0941, 0x031E, 1);
    (void)w;
    EXPECT_EQ(screen_testing::cell(3, 2, 1), 0x1E41);
    EXPECT_EQ(screen_testing::cell(3, 3, 1), 0x0720);  // CX = 1: once
    Regs r = call10(0x0800, 0x0300);
    EXPECT_EQ(r.al(), 'A');
    EXPECT_EQ(r.ah(), 0x1E);
    Regs c = call10(0x0300, 0x0300);
    EXPECT_EQ(c.dx, 0x0102);  // the cursor did not move
}

TEST_F(Vga, ScrollUpAsClearFillsTheRectangleOfTheShownPageOnly) {
    // Values beyond the screen are its last row and column.
    call10(0x0600, 0x1F00, 0x0203, 0xFFFF);
    EXPECT_EQ(screen_testing::attr_at(0, 3, 2), 0x1F);
    EXPECT_EQ(screen_testing::attr_at(0, 79, 24), 0x1F);
    // The cells just left of and just above the corner show that the rectangle does not spill
    // over.
    EXPECT_EQ(screen_testing::attr_at(0, 2, 2), 0x07);
    EXPECT_EQ(screen_testing::attr_at(0, 3, 1), 0x07);
    EXPECT_EQ(screen_testing::attr_at(1, 3, 2), 0x07);
}

TEST_F(Vga, ScrollUpByRowsMovesTheRectangle) {
    pokeb(0xB800, (3 * 80 + 1) * 2, 'Z');
    // Scrolls rows 1 to 4, columns 0 to 9, up by two. The 'Z' goes from row 3 to row 1, and the
    // vacated rows 3 and 4 take attribute 47h.
    call10(0x0602, 0x4700, 0x0100, 0x0409);
    EXPECT_EQ(screen_testing::char_at(0, 1, 1), 'Z');
    EXPECT_EQ(screen_testing::attr_at(0, 1, 4), 0x47);
    EXPECT_EQ(screen_testing::attr_at(0, 1, 3), 0x47);
}

TEST_F(Vga, TeletypeWrapsScrollsAndObeysControlCharacters) {
    call10(0x0200, 0, 0, 0x184E);  // row 24, column 78
    for (char c : std::string_view("ab\rc\bd\ne")) call10(std::uint16_t(0x0E00 | std::uint8_t(c)));
    // "a" at 78, "b" at 79 and the wrap scroll the screen up a row; CR back
    // to column 0 of the new last row, "c", BS, "d" over it, LF scrolls, "e".
    EXPECT_EQ(screen_testing::row_bytes(0, 22, 78, 2), "ab");
    // The line feed at the last row scrolls once more, which takes "ab" from row 23 to 22 and "d"
    // from 24 to 23. It keeps the column, so "e" lands in column 1 and the cursor ends in column
    // 2.
    EXPECT_EQ(screen_testing::char_at(0, 0, 23), 'd');
    EXPECT_EQ(screen_testing::char_at(0, 1, 24), 'e');
    Regs r = call10(0x0300);
    EXPECT_EQ(r.dh(), 24);
    EXPECT_EQ(r.dl(), 2);
}

TEST_F(Vga, ScrollDownMovesRowsDownAndBlanksTheTop) {
    pokeb(0xB800, (2 * 80 + 5) * 2, 'D');
    // Scrolls rows 2 to 10 over the full width down by one: the 'D' moves to row 3, and row 2
    // becomes blanks in attribute 30h.
    call10(0x0701, 0x3000, 0x0200, 0x0A4F);
    EXPECT_EQ(screen_testing::char_at(0, 5, 3), 'D');
    EXPECT_EQ(screen_testing::cell(0, 5, 2), 0x3020);
}

TEST_F(Vga, PaletteBlinkAndFontInformation) {
    // Function 1002h takes 17 bytes at ES:DX, sixteen palette registers and the border colour. All
    // zero makes every colour black, which the view's colours must then show.
    std::uint8_t regs17[17];
    for (int i = 0; i < 17; ++i) regs17[i] = 0;
    std::memcpy(MK_FP(0x2000, 0), regs17, 17);
    Regs r;
    r.ax = 0x1002;
    r.es = 0x2000;
    r.dx = 0;
    int10(r);
    DisplayView v = pc_display();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(v.colours[i], 0) << i;

    EXPECT_TRUE(pc_display().blink);
    // BL = 0 gives up blinking so that attribute bit 7 selects a bright background; BL = 1 brings
    // blinking back.
    call10(0x1003, 0x0000);
    EXPECT_FALSE(pc_display().blink);
    call10(0x1003, 0x0001);
    EXPECT_TRUE(pc_display().blink);

    Regs f = call10(0x1130, 0x0000, 0, 24);
    // CX went in as 0, so the height of 16 must come from the service.
    EXPECT_EQ(f.cx, 16);
    EXPECT_EQ(f.dl(), 24);
}

TEST_F(Vga, CursorEmulationAndRefreshSwitches) {
    // With BL = 34h, AL = 1 switches cursor emulation off, and bit 0 of the EGA information byte
    // is set while it is off.
    call10(0x1201, 0x0034);
    EXPECT_EQ(bda8(bda::kEgaInfo) & 1, 1);
    call10(0x1200, 0x0034);
    EXPECT_EQ(bda8(bda::kEgaInfo) & 1, 0);
    Regs r = call10(0x1201, 0x0036);
    // AL = 12h is the service's answer that it is supported. With BL = 36h, AL = 1 turns the
    // screen refresh off and AL = 0 turns it on.
    EXPECT_EQ(r.al(), 0x12);
    EXPECT_FALSE(pc_display().enabled);
    call10(0x1200, 0x0036);
    EXPECT_TRUE(pc_display().enabled);
}

TEST_F(Vga, SavePointerLeadsToTheParameterTablePalettes) {
    // Two far pointers are followed, each stored offset first and then segment: the save pointer
    // leads to a table, whose first entry points to the video parameter table.
    std::uint16_t off = peek(bda::kSeg, bda::kSavePointer);
    std::uint16_t seg = peek(bda::kSeg, bda::kSavePointer + 2);
    ASSERT_NE(seg, 0);
    std::uint16_t poff = peek(seg, off);
    std::uint16_t pseg = peek(seg, std::uint16_t(off + 2));
    // Entry 3 (mode 3) and entry 7 (mode 7): palette at byte 35.
    const std::uint8_t* e3 = MK_FP(pseg, std::uint16_t(poff + 3 * 64 + 35));
    const std::uint8_t* e7 = MK_FP(pseg, std::uint16_t(poff + 7 * 64 + 35));
    EXPECT_EQ(e3[7], 0x07);
    EXPECT_EQ(e7[1], 0x08);
    const std::uint8_t* e22 = MK_FP(pseg, std::uint16_t(poff + 22 * 64 + 35));  // mode 3, 350 lines
    EXPECT_EQ(e22[6], 0x14);
    EXPECT_EQ(e22[15], 0x3F);
}

TEST_F(Vga, Mode7MovesToMonochromeMemoryAndPorts) {
    call10(0x0007);
    EXPECT_EQ(bda16(bda::kCrtcPort), 0x3B4);
    EXPECT_TRUE(pc_display().mono);
    pokeb(0xB000, 0, 'M');
    EXPECT_EQ(pc_display().cells[0], 'M');
    // A word written to the index port serves both ports: the low byte 0Fh selects the register,
    // the high byte 64h goes to the data port.
    outpw(0x3B4, 0x640F);
    EXPECT_EQ(pc_crtc_register(0x0F), 0x64);
}

TEST_F(Vga, CrtcRegistersReadBackAndStartAddressMovesTheView) {
    outp(0x3D4, 0x0F);
    outp(0x3D5, 0x64);
    EXPECT_EQ(inp(0x3D5), 0x64);
    pokeb(0xB800, (80 * 3) * 2, 'R');
    // Register 0Ch takes the high byte of the start address, 00h, and 0Dh the low byte, F0h,
    // together 240.
    outpw(0x3D4, 0x000C);
    outpw(0x3D4, 0xF00D);  // start 240 characters: row 3 at the top
    EXPECT_EQ(pc_crt_start_address(), 240);
    EXPECT_EQ(pc_display().cells[0], 'R');
}

TEST_F(Vga, PresetRowScanShiftsTheViewByRoundedRows) {
    pokeb(0xB800, 80 * 2, 'S');  // row 1
    struct Case {
        int scan, rows;
    };
    // With 16 scan lines to a row, the shift is rounded to the nearest row: 7 lines stay at 0, 8
    // lines already count as 1.
    for (Case c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{15, 1}}) {
        outpw(0x3D4, std::uint16_t(c.scan << 8 | 0x08));
        EXPECT_EQ(pc_display().row_offset, c.rows) << c.scan;
    }
    // The last case leaves a row scan of 15, so the view begins one row down, at row 1.
    EXPECT_EQ(pc_display().cells[0], 'S');
}

TEST(HardwareScroll, RowScanRoundsSoAScrolledPageComesToRestInPlace) {
    // The closing screen's scroll from start address 48 (350 lines on an
    // EGA, 400 on a VGA, steps of 6) ends at 1968 with row scan 12: rounded,
    // one whole row more, so page 1 stands exactly in place.
    struct Case {
        DisplayProfile profile;
        int start, scan;
    };
    // Row scan 12 is more than half a row at 14 lines (EGA) as well as at 16 (VGA), so both round
    // to one row of 80 characters, and 1968 + 80 = 2048.
    for (Case c : {Case{DisplayProfile::kEga, 1968, 12}, Case{DisplayProfile::kVga, 1968, 12}}) {
        VirtualPc pc(c.profile);
        pokeb(0xB800, 4096, 'T');  // first cell of page 1 = start address 2048
        // 1968 is 07B0h, so 07h goes to register 0Ch and B0h to 0Dh.
        outpw(0x3D4, std::uint16_t((c.start >> 8) << 8 | 0x0C));
        outpw(0x3D4, std::uint16_t((c.start & 0xFF) << 8 | 0x0D));
        outpw(0x3D4, std::uint16_t(c.scan << 8 | 0x08));
        DisplayView v = pc_display();
        EXPECT_EQ(v.row_offset, 1);
        EXPECT_EQ(v.cells[(48 - 48) * 2], 'T') << "page 1 shown from its first cell";
        // Compares addresses: the view has to point into screen memory itself, at the first cell
        // of page 1.
        EXPECT_EQ(v.cells, pc_memory() + 0xB8000 + 4096);
    }
}

TEST_F(Vga, DisplayViewFollowsTheCursorOfTheShownPageOnly) {
    // DH is the row and DL the column, so page 0 has its cursor at row 3, column 4, and page 1 at
    // row 5, column 6.
    call10(0x0200, 0x0000, 0, 0x0304);
    call10(0x0200, 0x0100, 0, 0x0506);
    DisplayView v = pc_display();
    EXPECT_EQ(v.cursor_col, 4);
    EXPECT_EQ(v.cursor_row, 3);
    call10(0x0501);
    v = pc_display();
    EXPECT_EQ(v.cursor_col, 6);
    EXPECT_EQ(v.cursor_row, 5);
    EXPECT_TRUE(v.cursor_visible);
    outpw(0x3D4, 0x500C);  // start address far away: the cursor is off the view
    EXPECT_FALSE(pc_display().cursor_visible);
}

TEST_F(Vga, AttributeControllerKeepsPelPanning) {
    inp(0x3DA);  // resets the flip-flop
    // The port takes an index and a value in turn, so the order matters, and the status read
    // before it makes this write the index. 33h is register 13h, pel panning, with bit 5 set,
    // which keeps the palette in use for the display.
    outp(0x3C0, 0x33);
    outp(0x3C0, 5);
    EXPECT_EQ(pc_pel_panning(), 5);
}

// ---------------------------------------------------------------- profiles

struct ProfileCase {
    DisplayProfile profile;
    const char* name;
    bool has_1a00;
    bool has_ega_bios;
    int mode;
    bool mono_crtc;    // a register at 3B4h reads back
    bool colour_crtc;  // a register at 3D4h reads back
    bool bit7_toggles;
    // Read only where mono_crtc is true; the colour profiles hold -1, which is never compared.
    int ramfont_bits;  // 3BAh AND 30h
    int font_height;   // 1130h CX; 0: no such service
};

const ProfileCase kProfiles[] = {
    {DisplayProfile::kVga, "vga", true, true, 3, false, true, false, -1, 16},
    {DisplayProfile::kEga, "ega", false, true, 3, false, true, false, -1, 14},
    {DisplayProfile::kCga, "cga", false, false, 3, false, true, false, -1, 0},
    {DisplayProfile::kMda, "mda", false, false, 7, true, false, false, 0x30, 0},
    {DisplayProfile::kHercules, "hercules", false, false, 7, true, false, true, 0x10, 0},
};

class Profiles : public ::testing::TestWithParam<ProfileCase> {};

// Tells whether a CRT controller answers at this port pair: it writes 64h to register 0Fh and
// looks whether the value is kept. The old value is put back if a register was found, so the probe
// leaves the low byte of the cursor address as it was.
bool register_reads_back(std::uint16_t index_port) {
    outp(index_port, 0x0F);
    std::uint8_t kept = inp(std::uint16_t(index_port + 1));
    outp(std::uint16_t(index_port + 1), 0x64);
    bool ok = inp(std::uint16_t(index_port + 1)) == 0x64;
    if (ok) outp(std::uint16_t(index_port + 1), kept);
    return ok;
}

TEST_P(Profiles, AnswerAsTheHardwareWould) {
    const ProfileCase& c = GetParam();
    VirtualPc pc(c.profile);
    Regs dcc = call10(0x1A00);
    // A BIOS that knows the display combination call returns 1Ah in AL; the others leave AL as it
    // was, 0.
    EXPECT_EQ(dcc.al() == 0x1A, c.has_1a00);
    if (c.has_1a00) {
        // Code 8 stands for a VGA with a colour display.
        EXPECT_EQ(dcc.bl(), 8);
    }

    Regs ega = call10(0x1200, 0x0010);
    if (c.has_ega_bios) {
        EXPECT_EQ(ega.bh(), 0);
        EXPECT_EQ(ega.bl(), 3);
        EXPECT_EQ(ega.cl(), 9);
        EXPECT_EQ(bda8(bda::kEgaInfo) & 0x08, 0);
    } else {
        // Without an EGA BIOS the call changes nothing, so BL still holds the 10h passed in.
        // Programs of the time detect an EGA by this.
        EXPECT_EQ(ega.bl(), 0x10);
    }
    EXPECT_EQ(call10(0x0F00).al(), c.mode);
    EXPECT_EQ(register_reads_back(0x3B4), c.mono_crtc);
    EXPECT_EQ(register_reads_back(0x3D4), c.colour_crtc);
    if (c.mono_crtc) {
        std::uint8_t first = inp(0x3BA) & 0x80;
        bool changed = false;
        // Bit 7 of the status port tells a Hercules from a plain monochrome adapter: it changes on
        // the former and stands still on the latter. The loop stops at the first change, so the
        // full 32,768 reads are spent only when the bit is still.
        for (int i = 0; i < 32768 && !changed; ++i) changed = (inp(0x3BA) & 0x80) != first;
        EXPECT_EQ(changed, c.bit7_toggles);
        EXPECT_EQ(inp(0x3BA) & 0x30, c.ramfont_bits);
    }
    EXPECT_EQ(pc_display().mono, c.mode == 7);
    // 1234h marks CX, so an adapter without the service is recognised by the marker coming back.
    Regs font = call10(0x1130, 0x0000, 0x1234, 24);
    EXPECT_EQ(font.dl(), 24);  // 25 rows, asked or not
    EXPECT_EQ(font.cx, c.font_height ? c.font_height : 0x1234);
    EXPECT_EQ(bda16(bda::kCrtcPort), c.mode == 7 ? 0x3B4 : 0x3D4);
    // Bits 4 and 5 of the equipment byte give the initial display: 30h for monochrome, 20h for
    // colour with 80 columns.
    EXPECT_EQ(bda8(bda::kEquipment) & 0x30, c.mode == 7 ? 0x30 : 0x20);
}

// The profile name becomes the last part of the test's name, so a failure shows its adapter and
// one profile can be run by a filter.
INSTANTIATE_TEST_SUITE_P(All, Profiles, ::testing::ValuesIn(kProfiles),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ProfileFromEnv, NamesAndNoColor) {
    struct Case {
        const char* display;
        const char* no_color;
        DisplayProfile want;
    };
    // Names match in capitals too, and an unknown name gives the VGA. A NO_COLOR that is not empty
    // wins over the display name and gives the monochrome adapter; an empty one counts as unset.
    const Case cases[] = {
        {nullptr, nullptr, DisplayProfile::kVga}, {"ega", nullptr, DisplayProfile::kEga},
        {"CGA", nullptr, DisplayProfile::kCga},   {"mda", nullptr, DisplayProfile::kMda},
        {"hercules", nullptr, DisplayProfile::kHercules}, {"vga", "1", DisplayProfile::kMda},
        {"cga", "", DisplayProfile::kCga},        {"bogus", nullptr, DisplayProfile::kVga},
    };
    for (const Case& c : cases) {
        // Each case sets or removes both variables, so nothing carries over from the case before.
        if (c.display) setenv("KORVANE_DISPLAY", c.display, 1); else unsetenv("KORVANE_DISPLAY");
        if (c.no_color) setenv("NO_COLOR", c.no_color, 1); else unsetenv("NO_COLOR");
        EXPECT_EQ(pc_profile_from_env(), c.want) << (c.display ? c.display : "(unset)");
    }
    // The environment belongs to the whole process, so the last case's values would otherwise
    // reach later tests in the same run.
    unsetenv("KORVANE_DISPLAY");
    unsetenv("NO_COLOR");
}

TEST(ModeControl, CgaBlinkAndEnableBitsTakeEffect) {
    VirtualPc pc(DisplayProfile::kCga);
    // Bit 0 selects 80 columns, bit 3 enables the picture and bit 5 blinking. So 09h has the
    // picture without blinking, 21h blinking without the picture, and 29h both.
    outp(0x3D8, 0x09);  // mode 3, blink off, display on
    EXPECT_FALSE(pc_display().blink);
    EXPECT_TRUE(pc_display().enabled);
    outp(0x3D8, 0x21);  // blink on, display off
    EXPECT_TRUE(pc_display().blink);
    EXPECT_FALSE(pc_display().enabled);
    outp(0x3D8, 0x29);
    EXPECT_TRUE(pc_display().enabled);
}

TEST(ModeControl, MdaPort3B8) {
    VirtualPc pc(DisplayProfile::kMda);
    // Bit 3 enables the picture here as well: clear in 01h, set in 29h.
    outp(0x3B8, 0x01);
    EXPECT_FALSE(pc_display().enabled);
    outp(0x3B8, 0x29);
    EXPECT_TRUE(pc_display().enabled);
}

// ---------------------------------------------------------------- memory

TEST(Memory, FarPointersAndPeekPoke) {
    VirtualPc pc;
    // The address is segment * 16 + offset. FFFFh:0010h gives 100000h, one past the megabyte, and
    // so comes round to 0.
    EXPECT_EQ(MK_FP(0xB800, 0x0010), pc_memory() + 0xB8010);
    EXPECT_EQ(MK_FP(0xFFFF, 0x0010), pc_memory());  // wraps at 1 MB
    // Many segment and offset pairs name the same byte. FP_SEG and FP_OFF must give back
    // B800h:1000h and not, say, B900h:0000h, because callers expect the segment of the memory
    // area.
    std::uint8_t* p = MK_FP(0xB800, 0x1000);
    EXPECT_EQ(FP_SEG(p), 0xB800);
    EXPECT_EQ(FP_OFF(p), 0x1000);
    EXPECT_EQ(FP_SEG(MK_FP(0x0040, 0x6C)), 0x0040);
    EXPECT_EQ(FP_OFF(MK_FP(0x0040, 0x6C)), 0x6C);
    poke(0x2000, 0x10, 0xBEEF);
    EXPECT_EQ(peekb(0x2000, 0x10), 0xEF);
    EXPECT_EQ(peekb(0x2000, 0x11), 0xBE);
    EXPECT_EQ(peek(0x2000, 0x10), 0xBEEF);
}

// The first power-on trusts the zeroed static memory; every later reset
// must still clear what a program left anywhere in the megabyte.
TEST(Memory, EveryResetClearsWhatWasWritten) {
    for (int reset = 0; reset < 2; ++reset) {
        VirtualPc pc;
        for (std::uint16_t seg : {0x0000, 0x2000, 0x9FFF, 0xE000})
            EXPECT_EQ(peekb(seg, 0x0F), 0) << "reset " << reset << ", segment " << seg;
        // The marks lie in low memory, in the program area, in the last byte below 640 KB (9FFFFh)
        // and above the screen memory; the second round must find them gone.
        for (std::uint16_t seg : {0x0000, 0x2000, 0x9FFF, 0xE000}) pokeb(seg, 0x0F, 0x5A);
    }
}

TEST(Vectors, GetAndSet) {
    VirtualPc pc;
    EXPECT_EQ(getvect(0x1C), nullptr);
    static int calls = 0;
    // A lambda converts to a plain function pointer only if it captures nothing, so the counter it
    // uses has to be static.
    InterruptHandler h = [] { ++calls; };
    setvect(0x1C, h);
    EXPECT_EQ(getvect(0x1C), h);
    setvect(0x1C, nullptr);
}

}  // namespace
