// ALT-C: the next COM port.  COM1 reached this way runs without flow
// control; the choice is saved only at exit.
#include "port_switch.h"
#include "startup.h"
#include "link/port_table.h"

using namespace winlib;

namespace rxpanel {

void switch_port() {
    r8::indx.com = static_cast<std::uint8_t>((r8::indx.com + 1) % r8::kPortCount);
    open_chosen_port(r8::indx.com != 0);
    NewParam();
}

}  // namespace rxpanel
