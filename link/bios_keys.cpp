// The old key calls, through interrupt 16h.
#include "link/bios_keys.h"

#include "pc/pc.h"

namespace r8 {

bool bios_key_waiting() {
    Regs r;
    r.ah() = 0x01;
    int16(r);
    return !r.zf;
}

std::uint16_t bios_read_key() {
    Regs r;
    r.ah() = 0x00;
    int16(r);
    return r.ax;
}

}  // namespace r8
