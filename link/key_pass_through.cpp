// The key pass-through.
#include "link/key_pass_through.h"

#include "link/commands.h"
#include "link/receive_queue.h"
#include "link/record_reader.h"
#include "pc/keyboard.h"

namespace r8 {

namespace {
bool line_end(int c) { return c == kCr || c == kLf; }

// The byte to throw away.  While a network client may wait for a record, a
// record's bytes are left to the record reader (which takes whole lines at
// once) and only a line end, an acknowledgement, goes.
bool drop_byte() {
    if (!records_read_in_pump()) return rx_take() >= 0;
    read_records();
    if (!line_end(rx_peek())) return false;
    rx_take();
    return true;
}
}  // namespace

void key_pass_through() {
    if (rx_waiting() == 0) return;
    if (!drop_byte()) return;
    if (kbd::key_ready()) send_char(static_cast<char>(kbd::read_key() & 0xFF));
}

}  // namespace r8
