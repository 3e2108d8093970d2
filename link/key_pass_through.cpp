// The key pass-through.
#include "link/key_pass_through.h"

#include "link/commands.h"
#include "link/receive_queue.h"
#include "pc/keyboard.h"

namespace r8 {

void key_pass_through() {
    if (rx_waiting() == 0) return;
    rx_take();
    if (kbd::key_ready()) send_char(static_cast<char>(kbd::read_key() & 0xFF));
}

}  // namespace r8
