// ALT-C: the next COM port.  COM1 reached this way runs without flow
// control; the choice is saved only at exit.
#include "port_switch.h"
#include "startup.h"
#include "link/port_table.h"

using namespace winlib;

namespace rxpanel {

void switch_port(Panel& panel) {
    panel.port = static_cast<std::uint8_t>((panel.port + 1) % r8::kPortCount);
    open_chosen_port(panel, panel.port != 0);
    draw_port_status(panel);
}

}  // namespace rxpanel
