#include "link/receive_queue.h"

#include <cstring>

#include "link/commands.h"
#include "link/status_record.h"
#include "pc/pc.h"
#include "serial/cport.h"

namespace r8 {

namespace {
int held = -1;  // first byte of a record taken while skipping line ends

bool line_end(int c) { return c == kCr || c == kLf; }

// Length of a line without its trailing line end.
int text_length(const char* s) {
    int n = static_cast<int>(std::strlen(s));
    while (n > 0 && line_end(static_cast<unsigned char>(s[n - 1]))) --n;
    return n;
}

}  // namespace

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

unsigned rx_waiting() { return ComLenRx() + (held >= 0 ? 1u : 0u); }

int rx_take() {
    if (held >= 0) {
        int c = held;
        held = -1;
        return c;
    }
    if (ComLenRx() == 0) return -1;
    return ComGetc() & 0xFF;
}

void rx_flush() {
    held = -1;
    ComFlushRx();
}

LineTaken take_status_line(char* buf) {
    while (held < 0 && ComLenRx() > 0) {
        int c = ComGetc() & 0xFF;
        if (!line_end(c)) held = c;
    }
    if (held < 0 || rx_waiting() < static_cast<unsigned>(kRecordLength)) return LineTaken::kNothing;

    char line[kStatusBufferSize] = {};
    line[0] = static_cast<char>(held);
    held = -1;
    ComGets(line + 1, kRecordLength - 1, kLf);
    if (text_length(line) < kMinRecordLength) return LineTaken::kShortLine;
    std::memcpy(buf, line, sizeof line);
    return LineTaken::kRecord;
}

void key_pass_through() {
    if (rx_waiting() == 0) return;
    rx_take();
    if (bios_key_waiting()) send_char(static_cast<char>(bios_read_key() & 0xFF));
}

}  // namespace r8
