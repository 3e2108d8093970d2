// EGA/VGA palette registers and the BIOS video parameter table, reached
// through the save-pointer table at 0040:00A8.
#include "winlib/palette.h"

#include <cstring>

#include "pc/pc.h"
#include "winlib/video.h"

namespace winlib {

namespace {

// Real-mode memory the library keeps for itself: the palette block handed
// to the BIOS, and the save-pointer and parameter tables of get_egaparms.
constexpr std::uint16_t kLibrarySeg = 0x9000;
constexpr std::uint16_t kPaletteBlockOff = 0x0000;   // 17 bytes
constexpr std::uint16_t kSavePtrTableOff = 0x0020;   // 7 far pointers
constexpr std::uint16_t kParmTableOff = 0x0100;      // 23 entries of 64 bytes

constexpr int kParmEntryBytes = 64;
constexpr int kPaletteOffset = 35;

// Byte layout of one 64-byte entry of the BIOS video parameter table.
constexpr int kOffPageLen = 3;
constexpr int kOffSeq = 5;
constexpr int kOffMisc = 9;
constexpr int kOffCrt = 10;
constexpr int kOffModeCtl = kPaletteOffset + 16;
constexpr int kOffGraph = kOffModeCtl + 4;

std::uint8_t* far_pointer_at(std::uint16_t seg, std::uint16_t off) {
    const std::uint16_t o = peek(seg, off);
    const std::uint16_t s = peek(seg, static_cast<std::uint16_t>(off + 2));
    if (o == 0 && s == 0) return nullptr;
    return MK_FP(s, o);
}

void put_far_pointer(std::uint16_t seg, std::uint16_t off, const std::uint8_t* p) {
    poke(seg, off, p ? FP_OFF(p) : 0);
    poke(seg, static_cast<std::uint16_t>(off + 2), p ? FP_SEG(p) : 0);
}

// The video parameter table: the first entry of the save-pointer table.
std::uint8_t* parameter_table() {
    std::uint8_t* save = far_pointer_at(bda::kSeg, bda::kSavePointer);
    if (!save) return nullptr;
    return far_pointer_at(FP_SEG(save), FP_OFF(save));
}

bool valid_entry(int entry) { return entry >= 0 && entry < kEgaModeEntries; }

ega_parmtable ram_parmtable[kEgaModeEntries];

}  // namespace

int get_palette_(far_ptr dst, int entry) {
    if (!dst || !valid_entry(entry)) return -1;
    const std::uint8_t* table = parameter_table();
    if (!table) {
        std::memset(dst, 0, 16);
        return -1;
    }
    std::memcpy(dst, table + entry * kParmEntryBytes + kPaletteOffset, 16);
    return 0;
}

int init_palette() {
    for (int i = 0; i < kEgaModeEntries; ++i) get_palette_(ega.a_palette[i].color, i);
    return 0;
}

int load_palette(int entry) {
    if (!valid_entry(entry)) return -1;
    for (int i = 0; i < 16; ++i) {
        pokeb(kLibrarySeg, static_cast<std::uint16_t>(kPaletteBlockOff + i), ega.a_palette[entry].color[i]);
    }
    pokeb(kLibrarySeg, kPaletteBlockOff + 16, 0);  // overscan
    Regs r;
    r.ax = 0x1002;
    r.es = kLibrarySeg;
    r.dx = kPaletteBlockOff;
    int10(r);
    return 0;
}

int set_color(int value, int index, int entry) {
    if (!valid_entry(entry) || index < 0 || index > 15) return -1;
    ega.a_palette[entry].color[index] = static_cast<std::uint8_t>(value);
    return 0;
}

int load_color(int value, int index, int entry) {
    if (set_color(value, index, entry) != 0) return -1;
    return load_palette(entry);
}

int get_egaparms() {
    if (!ega.active) return -1;
    std::uint8_t* bios_save = far_pointer_at(bda::kSeg, bda::kSavePointer);
    const std::uint8_t* table = parameter_table();
    if (!bios_save || !table) return -1;

    for (int i = 0; i < kEgaModeEntries; ++i) {
        const std::uint8_t* e = table + i * kParmEntryBytes;
        ega_parmtable& p = ram_parmtable[i];
        p.cols = e[0];
        p.rows = e[1];
        p.pels = e[2];
        p.page_len = static_cast<std::uint16_t>(e[kOffPageLen] | (e[kOffPageLen + 1] << 8));
        std::memcpy(p.seq, e + kOffSeq, sizeof p.seq);
        p.misc = e[kOffMisc];
        std::memcpy(p.crt, e + kOffCrt, sizeof p.crt);
        std::memcpy(ega.a_palette[i].color, e + kPaletteOffset, 16);
        p.palette = &ega.a_palette[i];
        p.mode_ctl = e[kOffModeCtl];
        p.overscan = e[kOffModeCtl + 1];
        p.color_plane = e[kOffModeCtl + 2];
        p.hrz_panning = e[kOffModeCtl + 3];
        std::memcpy(p.graph_parms, e + kOffGraph, sizeof p.graph_parms);
    }
    ega.p_egaparms = ram_parmtable;

    // The BIOS reads the table from real-mode memory, so the RAM copy is
    // also laid out there in the BIOS's own format.
    std::uint8_t* image = MK_FP(kLibrarySeg, kParmTableOff);
    std::memcpy(image, table, kEgaModeEntries * kParmEntryBytes);
    for (int i = 0; i < 7; ++i) {
        ega.a_egaptrs[i] = far_pointer_at(FP_SEG(bios_save), static_cast<std::uint16_t>(FP_OFF(bios_save) + 4 * i));
    }
    ega.a_egaptrs[0] = image;
    for (int i = 0; i < 7; ++i) {
        put_far_pointer(kLibrarySeg, static_cast<std::uint16_t>(kSavePtrTableOff + 4 * i), ega.a_egaptrs[i]);
    }
    disable();
    // A second call keeps the BIOS's own table as the one to give back.
    if (!ega.old_save_ptr) ega.old_save_ptr = bios_save;
    put_far_pointer(bda::kSeg, bda::kSavePointer, MK_FP(kLibrarySeg, kSavePtrTableOff));
    enable();
    return 0;
}

int reset_saveptr() {
    if (ega.old_save_ptr) {
        disable();
        put_far_pointer(bda::kSeg, bda::kSavePointer, ega.old_save_ptr);
        ega.old_save_ptr = nullptr;
        enable();
    }
    return 0;
}

}  // namespace winlib
