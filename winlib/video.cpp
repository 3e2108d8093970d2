// Screen and video layer: the screen and video records, initialisation,
// the start-up snapshot, the video mode, cursor, pages, capture of the
// screen into the background window, blanking and the blink switch.
// Screen coordinates, 0-based, column first.
#include "winlib/video.h"

#include <algorithm>
#include <cstring>

#include "pc/pc.h"
#include "winlib/adapter.h"
#include "winlib/cell_kit.h"
#include "winlib/cell_output.h"
#include "winlib/palette.h"
#include "winlib/window.h"
#include "winlib/window_stack.h"

namespace winlib {

// Keeps the shared records screen, video and startup in step with the display by way of BIOS int
// 10h, the BIOS data area and the adapter ports. init_video comes first: it detects the adapter,
// takes the start-up snapshot and derives page size, addresses, ports and colours that later calls
// rely on. video_mode is the hub, since its query form refreshes the mode fields and also
// reselects screen.active_page. Blanking and blinking share the mode-control tables, so each
// passes on the other's current state. restore_video goes back to the snapshot.
screen_descriptor screen{};
video_descriptor video{};
color_graphics_adapter cga{};
color_graphics_adapter mda{};
color_graphics_adapter pga{};
hercules_graphics_adapter hga{};
video_graphics_array vga{};
enhanced_graphics_adapter ega{};
startup_config startup{};

int BIOS = 0;
int SNOW = 0;

std::uint8_t black, blue, green, cyan, red, magenta, brown, white, grey;
std::uint8_t lblue, lgreen, lcyan, lred, lmagenta, yellow, light, lwhite;
std::uint8_t bright, blink;

namespace {

// The shape in force when curs(0) last hid the cursor; 0 until then.
int saved_cursor_shape = 0;

// The shown page's offset as init_video found it, before detection's mode
// query selected screen.active_page; -1 outside init_video.
int entry_page_offset = -1;

Regs video_call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    int10(r);
    return r;
}

far_ptr page_address(int page) {
    return video.base + static_cast<unsigned>(page) * screen.regen_len;
}

// Mode-control values of the CGA (port 3D8h) for modes 0-3, by
// [mode][blinking ? 0 : 2 + display on ? 0 : 1].
constexpr std::uint8_t kCgaModeControl[4][4] = {
    {0x2C, 0x24, 0x0C, 0x04},
    {0x28, 0x20, 0x08, 0x00},
    {0x2D, 0x25, 0x0D, 0x05},
    {0x29, 0x21, 0x09, 0x01},
};

// Monochrome mode control (port 3B8h), same order.  Blanked while blinking
// is 21h: the unblanking value 29h with the display-enable bit 3 cleared.
constexpr std::uint8_t kMonoModeControl[4] = {0x29, 0x21, 0x09, 0x01};

// Steady and on gives 2 + 0 = 2, so mode 3 on a CGA is written as 09h; blanking it moves to column
// 3, 01h.
int mode_control_column(bool blinking, bool display_on) {
    return (blinking ? 0 : 2) + (display_on ? 0 : 1);
}

void write_cga_mode_control(int mode, bool blinking, bool display_on) {
    // Guards the table index: graphics modes, and the -1 video_mode returns for a mode it does not
    // know, leave the port untouched.
    if (mode < 0 || mode > 3) return;
    outp(0x3D8, kCgaModeControl[mode][mode_control_column(blinking, display_on)]);
}

void write_mono_mode_control(bool blinking, bool display_on) {
    outp(0x3B8, kMonoModeControl[mode_control_column(blinking, display_on)]);
}

// The palette entry of the BIOS table that the EGA uses for mode m.
int ega_palette_entry(int m) {
    // With ecd set, text modes 0-3 use the last four entries: mode 3 becomes 3 + 19 = 22, the
    // highest index. The clamp also keeps an unknown mode's -1 inside the table.
    const int entry = (m < 4 && video.ecd) ? m + 19 : m;
    return std::clamp(entry, 0, kEgaModeEntries - 1);
}

int switch_display(bool on) {
    const int m = video_mode(-1);
    if (vga.active) {
        video_call(on ? 0x1200 : 0x1201, 0x0036);
    } else if (ega.active) {
        const int entry = ega_palette_entry(m);
        if (on) {
            std::memcpy(ega.a_palette[entry].color, startup.palette, sizeof startup.palette);
        } else {
            // The colours must be saved before the entry is zeroed. Blanking twice would save the
            // zeros over them, which the check in video_off prevents.
            std::memcpy(startup.palette, ega.a_palette[entry].color, sizeof startup.palette);
            ega.a_palette[entry] = ega.szero;
        }
        load_palette(entry);
    } else if (cga.active) {
        write_cga_mode_control(m, video.blink != 0, on);
    } else {
        write_mono_mode_control(video.blink != 0, on);
    }
    video.on = on ? 1 : 0;
    return 0;
}

}  // namespace

// A mode other than -1 is set and then queried by a recursive call, so the ports are chosen from
// the refreshed video.mono. The set form returns the requested mode even when the query ends in
// -1.
int video_mode(int mode) {
    if (mode != -1) {
        video_call(static_cast<std::uint16_t>(mode & 0xFF));
        video_mode(-1);
        video.isr = video.mono ? 0x3BA : 0x3DA;
        video.crtc = video.isr - 6;
        return mode;
    }
    Regs q = video_call(0x0F00);
    video.mode = q.al();
    screen.cols = q.ah();
    // DX goes in as 24, so a BIOS that leaves the registers alone for this font query still yields
    // 24 + 1 = 25 rows.
    Regs f = video_call(0x1130, 0x0000, 0, 24);
    screen.rows = static_cast<std::uint16_t>(f.dl() + 1);
    if (ega.active || vga.active) {
        video.char_ht = f.cl();
    } else {
        video.char_ht = video.mono ? 14 : 8;
    }
    if (video.mode <= 6) {
        video.base = MK_FP(0xB800, 0);
        video.mono = 0;
    } else if (video.mode <= 0x0A) {
        video.base = MK_FP(0xB000, 0);
        video.mono = 1;
    } else if (video.mode <= 0x13) {
        video.base = MK_FP(0xA000, 0);
        video.mono = 0;
    } else {
        // The mode, column, row and character-height fields are already updated here, but base,
        // mono and the page selection stay as they were.
        return -1;
    }
    // The base may have moved, so a_addr has to be worked out again; the call also makes the BIOS
    // show screen.active_page, so even a plain query can change the visible page.
    set_active_page(screen.active_page);
    return video.mode;
}

int get_startup_config_() {
    startup.equipment = static_cast<std::int8_t>(peekb(bda::kSeg, bda::kEquipment));
    // The shown page is taken before any mode query, which selects
    // screen.active_page and would otherwise always leave page 0 here.
    const std::uint16_t page_offset =
        entry_page_offset >= 0 ? static_cast<std::uint16_t>(entry_page_offset) : peek(bda::kSeg, bda::kPageOffset);
    startup.mode = video_mode(-1);
    startup.regen_len = peek(bda::kSeg, bda::kPageLength);
    // An offset of 1000h with 1000h-byte pages is page 1. A zero page length gives page 0 instead
    // of a division by zero.
    startup.page = startup.regen_len ? page_offset / startup.regen_len : 0;
    startup.cols = peek(bda::kSeg, bda::kColumns);
    // Whole rows that fit in a page, two bytes a cell: 4096 / (80 * 2) truncates to 25.
    startup.rows = startup.cols ? startup.regen_len / (startup.cols * 2) : 0;
    // The BIOS data area holds a column byte and a row byte for each of eight pages; the mask
    // keeps the offset inside that table.
    const auto cursor_at = static_cast<std::uint16_t>(bda::kCursorPos + 2 * (startup.page & 7));
    startup.cursor_col = peekb(bda::kSeg, cursor_at);
    startup.cursor_row = peekb(bda::kSeg, static_cast<std::uint16_t>(cursor_at + 1));
    startup.cursor_top = peekb(bda::kSeg, bda::kCursorStart);
    startup.cursor_bot = peekb(bda::kSeg, bda::kCursorEnd);
    return startup.mode;
}

int init_video() {
    // Has to precede get_video_adapter, and is set back to -1 below so that a later direct call of
    // get_startup_config_ reads the live offset.
    entry_page_offset = peek(bda::kSeg, bda::kPageOffset);
    get_video_adapter();
    video.old_mode = static_cast<unsigned>(get_startup_config_());
    entry_page_offset = -1;

    if (video.ev_active) {
        video.end_of_buffer = 0x8000;
    } else if (cga.active) {
        video.end_of_buffer = 0x4000;
    } else if (mda.active || hga.active) {
        video.end_of_buffer = 0x1000;
    }

    if (mda.active || hga.active || cga.active) {
        screen.regen_len = 0x1000;
    } else {
        screen.regen_len = peek(bda::kSeg, bda::kPageLength);
    }
    screen.cols = screen.logical_width = peek(bda::kSeg, bda::kColumns);
    screen.rows = startup.cols ? static_cast<std::uint16_t>(screen.regen_len / (startup.cols * 2)) : 0;
    screen.right_edge = 0;
    screen.left_edge = 1;

    video.w_addr = video.base;
    video.a_addr = video.base + peek(bda::kSeg, bda::kPageOffset);

    video.on = 1;
    video.blink = 1;
    video.csize = get_cursor_size();

    video.mono = (startup.mode == 7 || startup.mode == 15) ? 1 : 0;
    video.isr = video.mono ? 0x3BA : 0x3DA;
    video.crtc = video.isr - 6;

    // video.mono must be settled by now: get_char_ht falls back on it, and so do the cell width
    // and init_colors below.
    video.char_ht = get_char_ht();
    video.char_wi = (video.mono || vga.active) ? 9 : 8;

    if (ega.present || vga.present) init_palette();

    ega.p_egaparms = nullptr;
    init_colors();
    return static_cast<int>(video.old_mode);
}

// Follows video.mono as it stands at the call. video_mode does not call this, so a switch between
// colour and monochrome leaves the old values until it is run again.
int init_colors() {
    struct Entry {
        std::uint8_t* var;
        std::uint8_t colour;
        std::uint8_t mono;
    };
    // light keeps its value on a monochrome display (marked 0xFF).
    const Entry table[] = {
        {&black, 0, 0},     {&blue, 1, 0},     {&green, 2, 0},   {&cyan, 3, 0},
        {&red, 4, 0},       {&magenta, 5, 0},  {&brown, 6, 0},   {&white, 7, 7},
        {&grey, 8, 7},      {&lblue, 9, 7},    {&lgreen, 10, 7}, {&lcyan, 11, 7},
        {&lred, 12, 7},     {&lmagenta, 13, 7}, {&yellow, 14, 7}, {&light, 8, 0xFF},
        {&lwhite, 15, 15},  {&bright, 8, 8},   {&blink, 128, 128},
    };
    for (const Entry& e : table) {
        if (!video.mono) {
            *e.var = e.colour;
        } else if (e.mono != 0xFF) {
            *e.var = e.mono;
        }
    }
    return 0;
}

int cls(int fc, int bc) {
    const auto attribute = static_cast<std::uint16_t>(cell_kit::attribute(fc, bc));
    // Row in the high byte, column in the low: 80 by 25 gives 184Fh. The zero checks keep an unset
    // size from becoming -1.
    const auto bottom_right =
        static_cast<std::uint16_t>(((screen.rows ? screen.rows - 1 : 0) << 8) | (screen.cols ? screen.cols - 1 : 0));
    // Scrolling by 0 lines makes the BIOS blank the whole rectangle with the attribute in BH.
    // Window buffers are not touched.
    video_call(0x0600, static_cast<std::uint16_t>(attribute << 8), 0x0000, bottom_right);
    return 0;
}

int set_absolute_cursor_size(int top, int bot, int absolute) {
    const auto shape = static_cast<std::uint16_t>(((top & 0xFF) << 8) | (bot & 0xFF));
    if (top == 0 && bot == 0) {
        // Bit 5 of the start line, the 20h in 21h, switches the cursor off.
        video_call(0x0100, 0, 0x2100);
    } else {
        // Turns the VGA BIOS's cursor emulation off so the scan lines are taken literally; it is
        // turned on again after the shape is set.
        if (vga.active && absolute) video_call(0x1201, 0x0034);
        if (ega.active && (absolute || screen.rows != 25)) {
            const std::uint8_t info = peekb(bda::kSeg, bda::kEgaInfo);
            // Bit 0 is set just for this one call, and the saved byte is then put back.
            pokeb(bda::kSeg, bda::kEgaInfo, info | 0x01);
            video_call(0x0100, 0, shape);
            pokeb(bda::kSeg, bda::kEgaInfo, info);
        } else {
            video_call(0x0100, 0, shape);
        }
        if (vga.active && absolute) video_call(0x1200, 0x0034);
    }
    video.csize = (top << 8) + bot;
    return 0;
}

int get_cursor_size() {
    return video_call(0x0300, static_cast<std::uint16_t>((screen.active_page & 0xFF) << 8)).cx;
}

int get_cursorx_position(int* col, int* row, int page) {
    Regs r = video_call(0x0300, static_cast<std::uint16_t>((page & 0xFF) << 8));
    if (col) *col = r.dl();
    if (row) *row = r.dh();
    return 0;
}

int get_cursor_position(int* col, int* row) { return get_cursorx_position(col, row, screen.active_page); }

int cursorx(int col, int row, int page) {
    video_call(0x0200, static_cast<std::uint16_t>((page & 0xFF) << 8), 0,
               static_cast<std::uint16_t>(((row & 0xFF) << 8) | (col & 0xFF)));
    return 0;
}

int cursor(int col, int row) { return cursorx(col, row, BIOS ? screen.active_page : screen.write_page); }

int curs(int on) {
    if (!on) {
        // A second hide would overwrite the saved shape with that of the hidden cursor, so it is
        // refused.
        if (video.csize == 0) return -1;
        saved_cursor_shape = get_cursor_size();
        set_absolute_cursor_size(0, 0, 0);
        return 0;
    }
    if (saved_cursor_shape == 0) {
        set_absolute_cursor_size(startup.cursor_top, startup.cursor_bot, 0);
    } else {
        set_absolute_cursor_size((saved_cursor_shape >> 8) & 0xFF, saved_cursor_shape & 0xFF, 0);
    }
    return 0;
}

int set_write_page(int page) {
    video.w_addr = page_address(page);
    screen.write_page = static_cast<std::uint16_t>(page & 0xFF);
    // Pages 16 apart share a slot: page 17 uses slot 1. Each listed window takes the priority it
    // holds on the new page.
    const int slot = page & 15;
    for (int level = 1; level <= kMaxWindows; ++level) {
        if (WINDOW* w = w_priority[level]) w->priority = w->on_page[slot];
    }
    return 0;
}

int set_active_page(int page) {
    video_call(static_cast<std::uint16_t>(0x0500 | (page & 0xFF)));
    screen.active_page = static_cast<std::uint16_t>(page & 0xFF);
    video.a_addr = page_address(page);
    return 0;
}

// Cells are copied as one unbroken run from the write page, so the rows of W0 match the screen's
// only when width equals its column count. An earlier W0 is freed first; if display_window fails,
// the new one stays in W0 until the next call.
int preserve_screen(int width, int height) {
    if (W0) free_window_memory(&W0);
    const int id = create_window(&W0, width, height);
    if (id <= 0) return id;
    if (SNOW == 1) video_off();
    const std::uint8_t* src = video.w_addr;
    const std::uint8_t* end = pc_memory() + kPcMemorySize;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The bound keeps both bytes of a cell inside PC memory; cells past it keep what create_window
    // left there.
    for (std::size_t i = 0; i < cells && src + 1 < end; ++i, src += 2) W0->ptr[i] = load_cell_(src);
    if (SNOW == 1) video_on();
    if (display_window(W0, 0, 0, kBackgroundLevel) != 0) return -1;
    return id;
}

int restore_video() {
    // Comes before the mode set because the query inside video_mode reselects screen.active_page,
    // which must already be the start-up page.
    set_active_page(startup.page);
    // The BIOS consults the save-pointer table during a mode set, so the old table has to be back
    // before the next call.
    if (ega.old_save_ptr) reset_saveptr();
    video_mode(startup.mode);
    // Last, because setting the mode gives the cursor its default shape.
    set_absolute_cursor_size(startup.cursor_top, startup.cursor_bot, 0);
    return 0;
}

int video_off() {
    if (video.on == 0) return -1;
    return switch_display(false);
}

int video_on() {
    if (video.on == 1) return -1;
    return switch_display(true);
}

void blink_state(int on) {
    if (video.ev_active) {
        video_call(0x1003, on ? 1 : 0);
    } else if (cga.active) {
        // The port value carries both blink and display-enable, so the current video.on is passed
        // along and a blanked screen stays blank.
        write_cga_mode_control(video_mode(-1), on != 0, video.on != 0);
    } else {
        write_mono_mode_control(on != 0, video.on != 0);
    }
    video.blink = on ? 1 : 0;
}

int get_char_ht() {
    if (video.ev_active) return peek(bda::kSeg, bda::kCharHeight);
    return video.mono ? 14 : 8;
}

}  // namespace winlib
