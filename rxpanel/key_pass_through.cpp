// The key pass-through.
#include "key_pass_through.h"

#include "link/check_status.h"
#include "link/commands.h"
#include "link/line_turns.h"
#include "link/record_stream.h"
#include "pc/keyboard.h"

namespace rxpanel {

namespace {

// The byte to throw away.  While a network client may wait for a record, a
// record's bytes are left to the record reader (which takes whole lines at
// once) and only a line end, an acknowledgement, goes.
bool drop_byte() {
    if (!r8::records_read_in_pump()) return r8::rx_take() >= 0;
    r8::read_records();
    return r8::rx_take_line_end();
}
}  // namespace

namespace {
void pass_one_key() {
    if (r8::rx_waiting() == 0) return;
    if (!drop_byte()) return;
    // A key's byte sent while a client is served would join the front of
    // the client's next command and spoil it: with clients the key stays
    // for the dialog.
    if (r8::line_shared()) return;
    if (kbd::key_ready()) r8::send_char(static_cast<char>(kbd::read_key() & 0xFF));
}
}  // namespace

void key_pass_through() {
    pass_one_key();
    CheckStatus();  // between commands, as the port's modem status was always sampled
}

}  // namespace rxpanel
