// The substitute PC: the parts of an IBM PC that the window library and the
// programs talk to, kept in software so that the library's logic stays that
// of a DOS program while it runs on Linux.
//
// Real-mode memory is one flat 1 MB array addressed by segment:offset; the
// BIOS data area lives at 0040:0000, video memory at B800:0000 and
// B000:0000, the video parameter table in the ROM area.  Writes into video
// memory are plain stores: the presenter notices them by comparing.
//
// Everything here runs in the program's one thread.  The "interrupts" (the
// tick hook, the serial queues, terminal input, presentation) run from the
// event pump (pump.h) whenever the program waits, peeks or halts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---------------------------------------------------------------- memory

inline constexpr std::size_t kPcMemorySize = 0x100000;  // 1 MB real-mode space

// The whole address space; a segment:offset lands at seg * 16 + off (wrapped
// into the megabyte, as on an 8086 without A20).
std::uint8_t* pc_memory();

// Far pointers of the library are plain pointers into pc_memory().
std::uint8_t* MK_FP(std::uint16_t seg, std::uint16_t off);
std::uint16_t FP_SEG(const void* p);   // segment of a pointer into pc_memory()
std::uint16_t FP_OFF(const void* p);   // offset (pointer - seg * 16)

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off);
std::uint16_t peek(std::uint16_t seg, std::uint16_t off);   // little-endian word
void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t value);
void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t value);

// BIOS data area offsets used by the library (segment 0040h).
namespace bda {
inline constexpr std::uint16_t kSeg = 0x0040;
inline constexpr std::uint16_t kEquipment = 0x10;
inline constexpr std::uint16_t kShiftFlags = 0x17;      // bit 7: Insert toggle
inline constexpr std::uint16_t kVideoMode = 0x49;
inline constexpr std::uint16_t kColumns = 0x4A;         // word
inline constexpr std::uint16_t kPageLength = 0x4C;      // word, bytes
inline constexpr std::uint16_t kPageOffset = 0x4E;      // word, offset of the shown page
inline constexpr std::uint16_t kCursorPos = 0x50;       // 8 pages x (col, row)
inline constexpr std::uint16_t kCursorEnd = 0x60;
inline constexpr std::uint16_t kCursorStart = 0x61;
inline constexpr std::uint16_t kActivePage = 0x62;
inline constexpr std::uint16_t kCrtcPort = 0x63;        // word, 3D4h or 3B4h
inline constexpr std::uint16_t kTickCount = 0x6C;       // dword, ticks since midnight
inline constexpr std::uint16_t kMidnight = 0x70;
inline constexpr std::uint16_t kRowsMinusOne = 0x84;
inline constexpr std::uint16_t kCharHeight = 0x85;      // word
inline constexpr std::uint16_t kEgaInfo = 0x87;         // bit 3: EGA not active; bit 0: emulation off
inline constexpr std::uint16_t kEgaSwitches = 0x88;
inline constexpr std::uint16_t kSavePointer = 0xA8;     // far pointer (offset, segment)
}  // namespace bda

// ---------------------------------------------------------------- registers

// A registers record as the BIOS services take and give them.  The byte
// halves are views of the words (x86 is little-endian; so is every Linux
// machine we build for).
struct Regs {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    std::uint16_t si = 0, di = 0, bp = 0;
    std::uint16_t ds = 0, es = 0;
    bool zf = false;  // zero flag (keyboard peek: set when no key waits)
    bool cf = false;  // carry flag

    std::uint8_t& al() { return lo(ax); }
    std::uint8_t& ah() { return hi(ax); }
    std::uint8_t& bl() { return lo(bx); }
    std::uint8_t& bh() { return hi(bx); }
    std::uint8_t& cl() { return lo(cx); }
    std::uint8_t& ch() { return hi(cx); }
    std::uint8_t& dl() { return lo(dx); }
    std::uint8_t& dh() { return hi(dx); }

  private:
    static std::uint8_t& lo(std::uint16_t& w) { return reinterpret_cast<std::uint8_t*>(&w)[0]; }
    static std::uint8_t& hi(std::uint16_t& w) { return reinterpret_cast<std::uint8_t*>(&w)[1]; }
};

// BIOS video service, interrupt 10h (functions 00h-0Fh, 1002h, 1003h, 1130h,
// 12h with BL 10h/34h/36h, 1A00h).
void int10(Regs& r);

// BIOS keyboard service, interrupt 16h (functions 00h-02h and 10h-12h).
// 00h/10h wait for a key (running the event pump meanwhile); 01h/11h peek
// and, when nothing waits, let the pump sleep until the next event or tick.
// On the virtual clock, a wait that passes an hour with no key and no
// scripted key to come ends the program ("virtual clock: waiting for a key
// that can never come") instead of hanging.
void int16(Regs& r);

// ---------------------------------------------------------------- ports

std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
// A 16-bit write: low byte to port, high byte to port + 1 (CRTC index/data).
void outpw(std::uint16_t port, std::uint16_t value);

// Interrupts are never really disabled: nothing runs concurrently.  These
// exist so the library reads as written for the PC.
inline void disable() {}
inline void enable() {}

// ---------------------------------------------------------------- vectors and ticks

using InterruptHandler = void (*)();

// Interrupt vector table, as DOS get-vector/set-vector give it.  Only 1Ch
// (the timer hook) is ever called: once per tick, from the event pump.
InterruptHandler getvect(int vector);
void setvect(int vector, InterruptHandler handler);

// The BIOS tick count (0040:006Ch) after bringing it up to date with the
// clock.  Also runs due events.  Loops that wait for it to change call
// pc_halt() in their body.
std::uint32_t bios_tick_count();

// Asked by a timer hook (1Ch) that needs to run at a given tick count (the
// clock, at the tick where its second changes).  A hook that asks nothing
// runs at every tick; ticks nobody needs are delivered in a batch when the
// pump wakes anyway, so an idle program does not wake for them.  Counting
// ticks (bios_tick_count, pc_halt) makes every tick exact again.
void pc_wake_at_tick(std::uint32_t tick);

// Like the HLT instruction: waits until the next "interrupt" (a tick, a
// key, serial data, a due timer) has been served.  Never spins.
void pc_halt();

// ---------------------------------------------------------------- display profiles

// What each profile answers:
//   VGA      1A00h: AL = 1Ah, BL = 08h, BH = 0.  12h/10h: BH = 0, BL = 3, CL = 9.
//            BDA 87h = 60h, 85h = 16.  CRTC at 3D4h (3B4h in mode 7).  Modes 0-13h.
//   EGA      no 1A00h.  12h/10h as the VGA.  BDA 87h = 60h (bit 3 clear), 85h = 14.
//            CRTC at 3D4h; nothing at 3B4h.  Modes 0-6, 0Dh, 0Eh, 10h.
//   CGA      no 1A00h, no EGA BIOS (BL stays 10h).  CRTC at 3D4h reads back;
//            nothing at 3B4h (reads FFh).  Mode control 3D8h.  Modes 0-6.
//   MDA      mode 7 only; CRTC at 3B4h reads back; 3BAh = F0h + retrace bits,
//            bit 7 never changes.  Mode control 3B8h.
//   Hercules as the MDA, but 3BAh bit 7 toggles on every read and bits 4-6
//            read 001 (a Hercules Graphics Card Plus, RAM font); 3BFh accepted.
// Input status (3DAh / 3BAh): bit 3 is the vertical retrace of a 70 Hz
// frame on the pump's clock (the last 1/14 of each frame), bit 0 is set
// during it and toggles on alternate reads otherwise.  A caller that keeps
// reading from one place with bit 3 unchanged (1024 reads; 65536 on MDA and
// Hercules, more than the 32768 reads of a Hercules card detection; 8 during
// a retrace) is put to sleep in the pump until bit 3 changes, so retrace waits
// cost no CPU.  Reads that move between places, as the per-cell waits of
// retrace-synchronised output do, sleep only after 32768 (256 during a
// retrace) with bit 3 unchanged.
enum class DisplayProfile {
    kVga,       // VGA with analog colour display (default)
    kEga,       // EGA with enhanced colour display
    kCga,       // CGA
    kMda,       // MDA, monochrome
    kHercules,  // Hercules, monochrome
};

// Resets the whole machine to power-on state with the given display in
// mode 3 (mode 7 on monochrome profiles), page 0, cursor shape 6/7, and the
// BIOS data area filled accordingly.  Video memory is blank (07h spaces).
void pc_reset(DisplayProfile profile);

// The profile from the environment: KORVANE_DISPLAY = vga | ega | cga | mda |
// hercules (default vga); a non-empty NO_COLOR selects mda.
DisplayProfile pc_profile_from_env();
// Empty when KORVANE_DISPLAY is unset or names a known display; otherwise
// the one line a program says before it refuses to start.
std::string pc_profile_env_problem();

DisplayProfile pc_profile();

// ---------------------------------------------------------------- what the adapter shows

// What the monitor would show: what the presenter draws.
struct DisplayView {
    const std::uint8_t* cells;  // first cell shown (character, attribute pairs), the row offset applied
    int cols, rows;             // 80 x 25
    bool enabled;               // false while blanked (video_off, mode control)
    bool blink;                 // attribute bit 7 blinks (else bright background)
    bool mono;                  // monochrome monitor
    int cursor_col, cursor_row; // cursor of the shown page
    bool cursor_visible;
    int row_offset;             // whole rows of preset row scan, rounded
    // The colour (0-15) each attribute colour shows as through the palette
    // registers (all 0 while an EGA's palette is zeroed to blank it).
    std::uint8_t colours[16];
};
DisplayView pc_display();

// CRT controller register as last written.
std::uint8_t pc_crtc_register(int index);
std::uint16_t pc_crt_start_address();  // registers 0Ch/0Dh, in characters
// Horizontal pel panning as last written to the attribute controller.
std::uint8_t pc_pel_panning();
// The 16 palette registers as last set (EGA/VGA).
const std::uint8_t* pc_palette();
