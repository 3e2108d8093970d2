// Key words through the BIOS keyboard service (interrupt 16h): reading,
// peeking, the shift state.
#include "winlib/key_service.h"

#include "pc/pc.h"

namespace winlib {

namespace {

constexpr int kNoKeyWord = 0xFFFF;  // a key word of 0 (Ctrl+Break) as reported

}  // namespace

int bios_kbd(int fn) {
    Regs r;
    r.ah() = static_cast<std::uint8_t>(fn);
    int16(r);
    switch (fn) {
        case 0x00:
        case 0x10: return r.ax == 0 ? kNoKeyWord : r.ax;
        case 0x01:
        case 0x11:
            if (r.zf) return 0;
            return r.ax == 0 ? kNoKeyWord : r.ax;
        default: return r.ax;
    }
}

int bios_key(int fn) {
    const int r = bios_kbd(fn);
    // A waiting key word of 0 is taken out of the buffer, so it cannot
    // stay there and be peeked at for ever.
    if (r == kNoKeyWord && (fn == 0x01 || fn == 0x11)) return bios_key(fn - 1);
    return r;
}

int kbd_state_(int fn, int mask) { return bios_key(fn) & mask; }

int key_ready_or_sleep() { return bios_key(1) != 0 ? 1 : 0; }

int clear_kbd() {
    while (key_ready_or_sleep()) bios_key(0);
    return 0;
}

// The terminal's keys reach the BIOS type-ahead buffer (pc/keyboard.h), so
// the test for a waiting key is the BIOS peek.
int inkey() {
    if (!key_ready_or_sleep()) return -1;
    return bios_key(0);
}

int return_keyinfo() { return bios_kbd(0x00); }

int get_key(int* scan, int* ch) {
    const int word = return_keyinfo();
    if (scan) *scan = (word >> 8) & 0xFF;
    if (ch) *ch = word & 0xFF;
    return word;
}

}  // namespace winlib
