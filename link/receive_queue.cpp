// The receive queue's head byte and line taking.
#include "link/receive_queue.h"

#include <cstring>

#include "link/commands.h"
#include "serial/cport.h"

namespace r8 {

namespace {
int held = -1;          // first byte of a line, taken while skipping line ends
unsigned flushes = 0;

bool line_end(int c) { return c == kCr || c == kLf; }

}  // namespace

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

bool rx_take_line_end() {
    if (held >= 0 || ComLenRx() == 0) return false;  // a held byte is never a line end
    const int c = ComGetc() & 0xFF;
    if (line_end(c)) return true;
    held = c;
    return false;
}

void rx_flush() {
    held = -1;
    ++flushes;
    ComFlushRx();
}

unsigned rx_flushes() { return flushes; }

bool take_line(char* line) {
    while (held < 0 && ComLenRx() > 0) {
        int c = ComGetc() & 0xFF;
        if (!line_end(c)) held = c;
    }
    if (held < 0 || rx_waiting() < static_cast<unsigned>(kRecordLength)) return false;

    std::memset(line, 0, kStatusBufferSize);
    line[0] = static_cast<char>(held);
    held = -1;
    ComGets(line + 1, kRecordLength - 1, kLf);
    return true;
}

}  // namespace r8
