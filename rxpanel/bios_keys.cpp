// The BIOS keyboard service as the program's loops use it: the peek sleeps
// in the event pump when no key waits, so waiting loops cost no CPU.
#include "rxpanel.h"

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
