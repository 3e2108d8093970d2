// Opening a port of the table with the line settings.
#include "link/port_table.h"
#include "serial/cport.h"

namespace r8 {

int open_port(std::uint8_t index, bool handshake) {
    if (index >= kPortCount) index = 0;
    int rc = ComOpen(com[index], baud, mode, kRxQueueSize, kTxQueueSize);
    if (handshake) ComHandshake(hndshk, kHandshakeThreshold);
    return rc;
}

}  // namespace r8
