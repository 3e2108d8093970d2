// The substitute video adapter: the BIOS video service (interrupt 10h), the
// video part of the BIOS data area, the CRT controller, input-status,
// mode-control and attribute-controller ports, and the view a monitor
// would show.  Each display profile answers as that card and its BIOS do.
// Screen positions here are 0-based columns and rows of a display page.
#include <algorithm>
#include <array>
#include <cstring>

#include "pc/internal.h"
#include "pc/pc.h"
#include "pump/pump.h"

namespace {

// ---------------------------------------------------------------- tables

struct ModeInfo {
    std::uint32_t base;      // linear address of video memory
    std::uint8_t cols;
    std::uint16_t page_len;  // bytes of one display page
    bool text;
    bool mono;
    std::uint8_t mode_ctl;   // CGA/MDA mode-control value the BIOS sets (BDA 65h)
};

// BIOS modes 00h-13h; modes 08h-0Ch do not exist (cols 0).
constexpr std::array<ModeInfo, 0x14> kModes = {{
    {0xB8000, 40, 0x0800, true, false, 0x2C},  {0xB8000, 40, 0x0800, true, false, 0x28},
    {0xB8000, 80, 0x1000, true, false, 0x2D},  {0xB8000, 80, 0x1000, true, false, 0x29},
    {0xB8000, 40, 0x4000, false, false, 0x2A}, {0xB8000, 40, 0x4000, false, false, 0x2E},
    {0xB8000, 80, 0x4000, false, false, 0x1E}, {0xB0000, 80, 0x1000, true, true, 0x29},
    {}, {}, {}, {}, {},
    {0xA0000, 40, 0x2000, false, false, 0},    {0xA0000, 80, 0x4000, false, false, 0},
    {0xA0000, 80, 0x8000, false, true, 0},     {0xA0000, 80, 0x8000, false, false, 0},
    {0xA0000, 80, 0xA000, false, false, 0},    {0xA0000, 80, 0xA000, false, false, 0},
    {0xA0000, 40, 0xFA00, false, false, 0},
}};

constexpr std::uint32_t kTextMemory = 0x8000;  // 32 KB of text pages per adapter

// The EGA/VGA palette registers as the BIOS loads them.
constexpr std::array<std::uint8_t, 16> kPaletteColour = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr std::array<std::uint8_t, 16> kPaletteCga = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                                      0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr std::array<std::uint8_t, 16> kPaletteMono = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                                       0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};

// Where the BIOS ROM tables live (the EGA/VGA BIOS is at C000h).
constexpr std::uint16_t kRomSeg = 0xC000;
constexpr std::uint16_t kSavePointerOff = 0x0100;   // 7 far pointers
constexpr std::uint16_t kParamTableOff = 0x0200;    // 23 entries of 64 bytes
constexpr int kParamEntries = 23;
constexpr int kParamEntrySize = 64;
constexpr int kParamPaletteAt = 35;

// The virtual frame of the input-status port: 70 Hz, vertical retrace
// during the last 1/14 of each frame.
constexpr std::int64_t kFramesPerSecond = 70;
constexpr std::int64_t kRetraceStart = 1'000'000 - 1'000'000 / 14;  // position in frame, 1/1e6 units
// Reads of the status port from one place in the caller with vertical
// retrace unchanged before a read sleeps in the pump until it changes.
// Large on monochrome cards, whose status port is also read 32768 times by
// a Hercules card detection.  Reads that move between places (the per-cell waits of
// retrace-synchronised output: bit 0 clear, then set, then a store) are a
// caller making progress and are only stopped by the larger bound, which
// also catches a loop that reads the port from more than one place.
constexpr int kIdleReadsColour = 1024;
constexpr int kIdleReadsMono = 65536;
constexpr int kIdleReadsInRetrace = 8;
constexpr int kIdleReadsAnyPlace = 32768;
constexpr int kIdleReadsAnyPlaceInRetrace = 256;
// After sleeping for a retrace, it is seen for at least this long.
constexpr std::int64_t kRetraceLatchUs = 300;

// ---------------------------------------------------------------- state

struct Adapter {
    std::uint8_t crtc[64] = {};
    std::uint8_t crtc_index = 0;
    std::array<std::uint8_t, 16> palette = kPaletteColour;
    std::uint8_t overscan = 0;
    bool blink = true;
    bool refresh_on = true;        // VGA 12h/36h
    bool mode_ctl_enable = true;   // bit 3 of the CGA/MDA mode-control port
    bool attr_data_next = false;   // attribute controller flip-flop
    std::uint8_t attr_index = 0;
    std::uint8_t pel_pan = 0;
    std::uint8_t herc_config = 0;
    // status port model
    bool hsync = false;
    bool herc_vsync = false;
    int same_reads = 0;      // from one place in the caller
    int same_reads_any = 0;  // from anywhere
    const void* last_reader = nullptr;
    bool last_in_retrace = false;
    std::int64_t latch_until_us = -1;
};

Adapter g;

std::uint8_t* mem() { return pc_memory(); }

std::uint8_t bda8(std::uint16_t off) { return mem()[0x400 + off]; }
std::uint16_t bda16(std::uint16_t off) { return std::uint16_t(mem()[0x400 + off] | mem()[0x401 + off] << 8); }
void set_bda8(std::uint16_t off, std::uint8_t v) { mem()[0x400 + off] = v; }
void set_bda16(std::uint16_t off, std::uint16_t v) {
    mem()[0x400 + off] = std::uint8_t(v);
    mem()[0x401 + off] = std::uint8_t(v >> 8);
}

// What sets the display profiles apart.
struct ProfileTraits {
    DisplayProfile profile;
    bool dcc_service;         // the VGA BIOS's display combination (1A00h) and switches 12h/34h, 36h
    bool ega_bios;            // EGA information, palette and font services
    bool mono_card;           // MDA or Hercules: mode 7 only, mode control at 3B8h
    bool cga_mode_control;    // mode control at 3D8h
    bool hercules;            // 3BAh bit 7 toggles, ID bits, configuration port 3BFh
    std::uint8_t char_height; // scan lines of the text character cell
    std::uint32_t modes;      // bit m: BIOS mode m is offered
    std::uint8_t status_fixed;  // bits of the input-status port that always read set
};

constexpr std::uint32_t kVgaModes = 0x000FE0FF;  // 00h-07h, 0Dh-13h
constexpr std::uint32_t kEgaModes = 0x0001607F;  // 00h-06h, 0Dh, 0Eh, 10h
constexpr std::uint32_t kCgaModes = 0x0000007F;  // 00h-06h
constexpr std::uint32_t kMonoModes = 0x00000080; // 07h

constexpr ProfileTraits kProfiles[] = {
    {DisplayProfile::kVga, true, true, false, false, false, 16, kVgaModes, 0x00},
    {DisplayProfile::kEga, false, true, false, false, false, 14, kEgaModes, 0x00},
    {DisplayProfile::kCga, false, false, false, true, false, 8, kCgaModes, 0x00},
    {DisplayProfile::kMda, false, false, true, false, false, 14, kMonoModes, 0xF0},
    {DisplayProfile::kHercules, false, false, true, false, true, 14, kMonoModes, 0x10},  // ID 001: HGC+
};

const ProfileTraits& traits() {
    const DisplayProfile p = pc_profile();
    for (const ProfileTraits& pt : kProfiles)
        if (pt.profile == p) return pt;
    return kProfiles[0];
}

bool is_vga() { return traits().dcc_service; }
bool is_ev() { return traits().ega_bios; }
bool is_mono_card() { return traits().mono_card; }

int current_mode() { return bda8(bda::kVideoMode) & 0x7F; }
const ModeInfo& mode_info() {
    int m = current_mode();
    return kModes[m < int(kModes.size()) ? m : 3];
}
bool mono_mode() { return mode_info().mono; }

bool mode_supported(int m) { return m >= 0 && m < int(kModes.size()) && (traits().modes >> m & 1) != 0; }

int char_height() { return traits().char_height; }

// The CRT controller answers at 3D4h in colour modes, at 3B4h in mode 7.
std::uint16_t crtc_port() { return mono_mode() ? 0x3B4 : 0x3D4; }

int rows() { return 25; }
int cols() { return bda16(bda::kColumns); }
int page_len() { return bda16(bda::kPageLength); }
int pages() { return std::max(1, int(kTextMemory / std::max(1, page_len()))); }

std::uint16_t start_address() { return std::uint16_t(g.crtc[0x0C] << 8 | g.crtc[0x0D]); }
void set_start_address(std::uint16_t a) {
    g.crtc[0x0C] = std::uint8_t(a >> 8);
    g.crtc[0x0D] = std::uint8_t(a);
}

std::uint8_t* page_cells(int page) { return mem() + mode_info().base + std::uint32_t(page) * page_len(); }

void update_cursor_register() {
    int page = bda8(bda::kActivePage);
    int col = bda8(std::uint16_t(bda::kCursorPos + 2 * page));
    int row = bda8(std::uint16_t(bda::kCursorPos + 2 * page + 1));
    std::uint16_t addr = std::uint16_t(bda16(bda::kPageOffset) / 2 + row * cols() + col);
    g.crtc[0x0E] = std::uint8_t(addr >> 8);
    g.crtc[0x0F] = std::uint8_t(addr);
}

void write_rom_tables() {
    if (!is_ev()) return;
    // Video parameter table: per entry cols, rows - 1, char height, page
    // length, and the 16 palette registers at byte 35.
    for (int i = 0; i < kParamEntries; ++i) {
        std::uint8_t* e = MK_FP(kRomSeg, std::uint16_t(kParamTableOff + i * kParamEntrySize));
        int mode = i < 0x13 ? i : i - 0x13;
        const ModeInfo& mi = kModes[mode];
        e[0] = mi.cols;
        e[1] = 24;
        e[2] = std::uint8_t(i >= 0x13 || mode == 7 ? 14 : 8);
        e[3] = std::uint8_t(mi.page_len);
        e[4] = std::uint8_t(mi.page_len >> 8);
        const auto& pal = (mode == 7 || mode == 0x0F) ? kPaletteMono
                          : (i >= 0x13 || mode == 0x10) ? kPaletteColour
                                                        : kPaletteCga;
        std::memcpy(e + kParamPaletteAt, pal.data(), 16);
    }
    // Save-pointer table: its first entry points at the parameter table.
    poke(kRomSeg, kSavePointerOff, kParamTableOff);
    poke(kRomSeg, kSavePointerOff + 2, kRomSeg);
    poke(bda::kSeg, bda::kSavePointer, kSavePointerOff);
    poke(bda::kSeg, bda::kSavePointer + 2, kRomSeg);
}

void set_mode(int m, bool clear) {
    if (!mode_supported(m)) return;
    const ModeInfo& mi = kModes[m];
    set_bda8(bda::kVideoMode, std::uint8_t(m));
    set_bda16(bda::kColumns, mi.cols);
    set_bda16(bda::kPageLength, mi.page_len);
    set_bda16(bda::kPageOffset, 0);
    set_bda8(bda::kActivePage, 0);
    for (int p = 0; p < 8; ++p) set_bda16(std::uint16_t(bda::kCursorPos + 2 * p), 0);
    set_bda8(bda::kCursorStart, mi.mono ? 0x0B : 0x06);
    set_bda8(bda::kCursorEnd, mi.mono ? 0x0C : 0x07);
    set_bda16(bda::kCrtcPort, mi.mono ? 0x3B4 : 0x3D4);
    set_bda8(0x65, mi.mode_ctl);
    set_bda8(0x66, 0x30);
    std::uint8_t eq = bda8(bda::kEquipment) & 0xCF;
    set_bda8(bda::kEquipment, std::uint8_t(eq | (mi.mono ? 0x30 : 0x20)));
    if (is_ev()) {
        set_bda8(bda::kRowsMinusOne, 24);
        set_bda16(bda::kCharHeight, std::uint16_t(char_height()));
    }
    if (clear) {
        if (mi.text) {
            std::uint8_t* p = mem() + mi.base;
            for (std::uint32_t i = 0; i < kTextMemory; i += 2) {
                p[i] = 0x20;
                p[i + 1] = 0x07;
            }
        } else {
            std::memset(mem() + mi.base, 0, mi.base == 0xA0000 ? 0x10000 : 0x8000);
        }
    }
    std::memset(g.crtc, 0, sizeof g.crtc);
    g.crtc[0x09] = std::uint8_t(char_height() - 1);
    g.crtc[0x0A] = bda8(bda::kCursorStart);
    g.crtc[0x0B] = bda8(bda::kCursorEnd);
    g.crtc[0x13] = std::uint8_t(mi.cols / 2);
    g.crtc[0x18] = 0xFF;
    g.palette = mi.mono ? kPaletteMono : kPaletteColour;
    g.overscan = 0;
    g.blink = true;
    g.mode_ctl_enable = true;
    g.pel_pan = 0;
    update_cursor_register();
}

void select_page(int page) {
    if (page < 0 || page >= pages()) return;
    set_bda8(bda::kActivePage, std::uint8_t(page));
    set_bda16(bda::kPageOffset, std::uint16_t(page * page_len()));
    set_start_address(std::uint16_t(page * page_len() / 2));
    update_cursor_register();
}

// 06h / 07h: scroll the rectangle of the shown page up or down by n rows
// (0: clear it), filling with blanks of attribute attr.
void scroll(bool up, int n, int top, int left, int bottom, int right, std::uint8_t attr) {
    bottom = std::min(bottom, rows() - 1);
    right = std::min(right, cols() - 1);
    if (top > bottom || left > right) return;
    const int height = bottom - top + 1;
    if (n == 0 || n > height) n = height;
    std::uint8_t* page = mem() + mode_info().base + bda16(bda::kPageOffset);
    auto cell = [&](int c, int r) { return page + (r * cols() + c) * 2; };
    const int width = right - left + 1;
    if (up) {
        for (int r = top; r + n <= bottom; ++r) std::memmove(cell(left, r), cell(left, r + n), width * 2);
        for (int r = bottom - n + 1; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) cell(c, r)[0] = ' ', cell(c, r)[1] = attr;
    } else {
        for (int r = bottom; r - n >= top; --r) std::memmove(cell(left, r), cell(left, r - n), width * 2);
        for (int r = top; r < top + n; ++r)
            for (int c = left; c <= right; ++c) cell(c, r)[0] = ' ', cell(c, r)[1] = attr;
    }
}

std::uint8_t* cursor_cell(int page) {
    int col = bda8(std::uint16_t(bda::kCursorPos + 2 * page));
    int row = bda8(std::uint16_t(bda::kCursorPos + 2 * page + 1));
    return page_cells(page) + (row * cols() + col) * 2;
}

void set_cursor(int page, int col, int row) {
    set_bda8(std::uint16_t(bda::kCursorPos + 2 * page), std::uint8_t(col));
    set_bda8(std::uint16_t(bda::kCursorPos + 2 * page + 1), std::uint8_t(row));
    if (page == bda8(bda::kActivePage)) update_cursor_register();
}

// 0Eh: teletype output on the shown page.
void teletype(std::uint8_t ch) {
    int page = bda8(bda::kActivePage);
    int col = bda8(std::uint16_t(bda::kCursorPos + 2 * page));
    int row = bda8(std::uint16_t(bda::kCursorPos + 2 * page + 1));
    switch (ch) {
    case 7: return;
    case 8: if (col > 0) --col; break;
    case 10: ++row; break;
    case 13: col = 0; break;
    default:
        cursor_cell(page)[0] = ch;
        if (++col >= cols()) col = 0, ++row;
    }
    if (row >= rows()) {
        std::uint8_t attr = page_cells(page)[((rows() - 1) * cols() + col) * 2 + 1];
        scroll(true, 1, 0, 0, rows() - 1, cols() - 1, attr);
        row = rows() - 1;
    }
    set_cursor(page, col, row);
}

void video_palette(Regs& r) {
    if (!is_ev()) return;
    switch (r.al()) {
    case 0x00: if (r.bl() < 16) g.palette[r.bl()] = r.bh(); else if (r.bl() == 0x11) g.overscan = r.bh(); break;
    case 0x01: g.overscan = r.bh(); break;
    case 0x02: {
        const std::uint8_t* src = MK_FP(r.es, r.dx);
        std::copy(src, src + 16, g.palette.begin());
        g.overscan = src[16];
        break;
    }
    case 0x03: g.blink = r.bl() != 0; break;
    case 0x07: if (r.bl() < 16) r.bh() = g.palette[r.bl()]; break;
    case 0x09: {
        std::uint8_t* dst = MK_FP(r.es, r.dx);
        std::copy(g.palette.begin(), g.palette.end(), dst);
        dst[16] = g.overscan;
        break;
    }
    default: break;
    }
}

void video_alternate(Regs& r) {
    switch (r.bl()) {
    case 0x10:
        if (!is_ev()) return;  // no EGA BIOS: BL stays 10h
        r.bh() = mono_mode() ? 1 : 0;
        r.bl() = 3;            // 256 KB
        r.ch() = 0;
        r.cl() = 9;            // switches: enhanced colour display, 350 lines
        return;
    case 0x34:
        if (!is_vga()) return;
        if (r.al() == 0) set_bda8(bda::kEgaInfo, bda8(bda::kEgaInfo) & 0xFE);
        else if (r.al() == 1) set_bda8(bda::kEgaInfo, bda8(bda::kEgaInfo) | 0x01);
        r.al() = 0x12;
        return;
    case 0x36:
        if (!is_vga()) return;
        if (r.al() <= 1) g.refresh_on = r.al() == 0;
        r.al() = 0x12;
        return;
    default: return;
    }
}

// ---------------------------------------------------------------- status port

std::int64_t frame_pos(std::int64_t t) { return (t * kFramesPerSecond) % 1'000'000; }
bool real_retrace(std::int64_t t) { return frame_pos(t) >= kRetraceStart; }
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }
std::int64_t next_retrace_start(std::int64_t t) {
    std::int64_t frame = t * kFramesPerSecond / 1'000'000;
    if (frame_pos(t) >= kRetraceStart) ++frame;
    return ceil_div(frame * 1'000'000 + kRetraceStart, kFramesPerSecond);
}
std::int64_t retrace_end(std::int64_t t) {
    std::int64_t frame = t * kFramesPerSecond / 1'000'000;
    return ceil_div((frame + 1) * 1'000'000, kFramesPerSecond);
}

bool in_retrace(std::int64_t t) { return real_retrace(t) || t < g.latch_until_us; }

// reader: where in the caller the read comes from.
std::uint8_t read_status(const void* reader) {
    std::int64_t t = pump::now_us();
    bool vr = in_retrace(t);
    if (vr == g.last_in_retrace) {
        ++g.same_reads;
        ++g.same_reads_any;
    } else {
        g.same_reads = g.same_reads_any = 0;
        g.last_in_retrace = vr;
    }
    if (reader != g.last_reader) {
        g.same_reads = 0;
        g.last_reader = reader;
    }
    const int limit = vr ? kIdleReadsInRetrace : (is_mono_card() ? kIdleReadsMono : kIdleReadsColour);
    const int limit_any = vr ? kIdleReadsAnyPlaceInRetrace : std::max(limit, kIdleReadsAnyPlace);
    if (g.same_reads >= limit || g.same_reads_any >= limit_any) {
        // The caller is waiting for the retrace to change: sleep until it does.
        g.same_reads = g.same_reads_any = 0;
        if (vr) {
            std::int64_t end = std::max(real_retrace(t) ? retrace_end(t) : t, g.latch_until_us);
            g.latch_until_us = -1;
            pump::sleep_until_us(end);
        } else {
            std::int64_t start = next_retrace_start(t);
            pump::sleep_until_us(start);
            std::int64_t woke = pump::now_us();
            g.latch_until_us = std::max(retrace_end(start), woke + kRetraceLatchUs);
        }
        t = pump::now_us();
        vr = in_retrace(t);
        g.last_in_retrace = vr;
    }
    std::uint8_t v = 0;
    if (vr) {
        v = 0x09;  // vertical retrace; display disabled meanwhile
    } else {
        g.hsync = !g.hsync;  // horizontal retrace on alternate reads
        v = g.hsync ? 0x00 : 0x01;
    }
    v |= traits().status_fixed;
    if (traits().hercules) {
        g.herc_vsync = !g.herc_vsync;
        if (g.herc_vsync) v |= 0x80;
    }
    return v;
}

void write_mode_control(std::uint8_t value) {
    g.mode_ctl_enable = (value & 0x08) != 0;
    g.blink = (value & 0x20) != 0;
}

// The colour a 6-bit (or CGA-style 4-bit) palette value shows as.
std::uint8_t colour_of_palette_value(std::uint8_t v) {
    for (int i = 0; i < 16; ++i)
        if (kPaletteColour[i] == v) return std::uint8_t(i);
    if ((v & 0x28) == 0 && (v & 0x10)) return std::uint8_t((v & 7) + 8);  // CGA-style intensity bit
    std::uint8_t primary = v & 7;
    return std::uint8_t(primary | ((v & 0x38) ? 8 : 0));
}

}  // namespace

// ---------------------------------------------------------------- reset

namespace pcdetail {
void adapter_reset() {
    g = Adapter{};
    if (is_ev()) {
        set_bda8(bda::kEgaInfo, 0x60);      // EGA active, 256 KB, emulation on
        set_bda8(bda::kEgaSwitches, 0xF9);  // enhanced colour display
        if (is_vga()) set_bda8(0x89, 0x11);
        write_rom_tables();
    }
    set_bda8(bda::kEquipment, 0x21);
    set_mode(is_mono_card() ? 7 : 3, true);
}
}  // namespace pcdetail

// ---------------------------------------------------------------- interrupt 10h

void int10(Regs& r) {
    pc_memory();
    const int page_arg = r.bh() & 7;
    switch (r.ah()) {
    case 0x00: set_mode(r.al() & 0x7F, (r.al() & 0x80) == 0); break;
    case 0x01:
        set_bda8(bda::kCursorStart, r.ch());
        set_bda8(bda::kCursorEnd, r.cl());
        g.crtc[0x0A] = r.ch();
        g.crtc[0x0B] = r.cl();
        break;
    case 0x02: if (page_arg < pages()) set_cursor(page_arg, r.dl(), r.dh()); break;
    case 0x03:
        r.dl() = bda8(std::uint16_t(bda::kCursorPos + 2 * page_arg));
        r.dh() = bda8(std::uint16_t(bda::kCursorPos + 2 * page_arg + 1));
        r.ch() = bda8(bda::kCursorStart);
        r.cl() = bda8(bda::kCursorEnd);
        break;
    case 0x05: select_page(r.al()); break;
    case 0x06: scroll(true, r.al(), r.ch(), r.cl(), r.dh(), r.dl(), r.bh()); break;
    case 0x07: scroll(false, r.al(), r.ch(), r.cl(), r.dh(), r.dl(), r.bh()); break;
    case 0x08:
        if (page_arg < pages()) {
            const std::uint8_t* c = cursor_cell(page_arg);
            r.al() = c[0];
            r.ah() = c[1];
        }
        break;
    case 0x09:
    case 0x0A:
        if (page_arg < pages()) {
            std::uint8_t* c = cursor_cell(page_arg);
            std::uint8_t* end = page_cells(page_arg) + rows() * cols() * 2;
            for (int i = 0; i < r.cx && c < end; ++i, c += 2) {
                c[0] = r.al();
                if (r.ah() == 0x09) c[1] = r.bl();
            }
        }
        break;
    case 0x0E: teletype(r.al()); break;
    case 0x0F:
        r.al() = bda8(bda::kVideoMode);
        r.ah() = std::uint8_t(cols());
        r.bh() = bda8(bda::kActivePage);
        break;
    case 0x10: video_palette(r); break;
    case 0x11:
        if (r.al() == 0x30 && is_ev()) {
            r.cx = bda16(bda::kCharHeight);
            r.dl() = bda8(bda::kRowsMinusOne);
            r.es = 0;
            r.bp = 0;
        }
        break;
    case 0x12: video_alternate(r); break;
    case 0x1A:
        if (r.al() == 0x00 && is_vga()) {
            r.al() = 0x1A;
            r.bl() = 0x08;  // VGA with analog colour display
            r.bh() = 0x00;  // no alternate display
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- ports

std::uint8_t inp(std::uint16_t port) {
    pc_memory();
    const std::uint16_t crtc = crtc_port();
    if (port == crtc) return g.crtc_index;
    if (port == crtc + 1) return g.crtc[g.crtc_index & 0x3F];
    if (port == crtc + 6) {
        g.attr_data_next = false;
        return read_status(__builtin_return_address(0));
    }
    if (port == 0x3C0 && is_ev()) return g.attr_index;
    return 0xFF;  // nothing answers there
}

void outp(std::uint16_t port, std::uint8_t value) {
    pc_memory();
    const std::uint16_t crtc = crtc_port();
    if (port == crtc) {
        g.crtc_index = value;
    } else if (port == crtc + 1) {
        g.crtc[g.crtc_index & 0x3F] = value;
    } else if (port == 0x3D8 && traits().cga_mode_control) {
        write_mode_control(value);
    } else if (port == 0x3B8 && is_mono_card()) {
        write_mode_control(value);
    } else if (port == 0x3BF && traits().hercules) {
        g.herc_config = value;
    } else if (port == 0x3C0 && is_ev()) {
        if (!g.attr_data_next) {
            g.attr_index = value;
        } else {
            std::uint8_t idx = g.attr_index & 0x1F;
            if (idx < 16) g.palette[idx] = value;
            else if (idx == 0x10) g.blink = (value & 0x08) != 0;
            else if (idx == 0x11) g.overscan = value;
            else if (idx == 0x13) g.pel_pan = value;
        }
        g.attr_data_next = !g.attr_data_next;
    }
}

void outpw(std::uint16_t port, std::uint16_t value) {
    outp(port, std::uint8_t(value));
    outp(std::uint16_t(port + 1), std::uint8_t(value >> 8));
}

// ---------------------------------------------------------------- view

DisplayView pc_display() {
    pc_memory();
    DisplayView v{};
    const ModeInfo& mi = mode_info();
    v.cols = cols();
    v.rows = rows();
    const int ch = char_height();
    v.row_offset = ((g.crtc[0x08] & 0x1F) + ch / 2) / ch;
    std::uint32_t first = std::uint32_t(start_address()) + std::uint32_t(v.row_offset * v.cols);
    // Never past the end of the address space, whatever the start address.
    const std::uint32_t span = std::uint32_t(v.cols * v.rows * 2);
    std::uint32_t at = std::min<std::uint32_t>(mi.base + first * 2, kPcMemorySize - span);
    v.cells = mem() + at;
    v.enabled = mi.text && g.refresh_on && g.mode_ctl_enable;
    v.blink = g.blink;
    v.mono = mi.mono;
    const int cursor_addr = g.crtc[0x0E] << 8 | g.crtc[0x0F];
    const int diff = cursor_addr - int(first);
    v.cursor_visible = g.crtc[0x0A] < 0x20 && diff >= 0 && diff < v.cols * v.rows;
    v.cursor_col = diff >= 0 ? diff % v.cols : 0;
    v.cursor_row = diff >= 0 ? diff / v.cols : 0;
    for (int i = 0; i < 16; ++i)
        v.colours[i] = is_ev() ? colour_of_palette_value(g.palette[i]) : std::uint8_t(i);
    return v;
}

std::uint8_t pc_crtc_register(int index) {
    pc_memory();
    return g.crtc[index & 0x3F];
}
std::uint16_t pc_crt_start_address() {
    pc_memory();
    return start_address();
}
std::uint8_t pc_pel_panning() {
    pc_memory();
    return g.pel_pan;
}
const std::uint8_t* pc_palette() {
    pc_memory();
    return g.palette.data();
}
