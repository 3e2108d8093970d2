// The port table's state and opening a port of it.
#include "link/port_table.h"

#include "link/own_terminal.h"
#include "serial/cport.h"
#include "serial/line_settings.h"

namespace r8 {

PortIndex indx;

int open_port(std::uint8_t index, bool handshake) {
    if (index >= kPortCount) index = 0;
    if (const auto device = cport::device_path(com[index]); device && is_own_terminal(device->c_str())) {
        ComClose();
        return -1;
    }
    const int rc = ComOpen(com[index], baud, mode, kRxQueueSize, kTxQueueSize);
    if (rc == 0 && handshake && ComHandshake(hndshk, kHandshakeThreshold) != 0) {
        // A device that refuses flow control still carries the line at the
        // receiver's pace: it is used without.
    }
    return rc;
}

}  // namespace r8
