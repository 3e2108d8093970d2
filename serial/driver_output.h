// What the device driver still holds for sending.  The kit hands bytes to
// the driver as soon as it takes them; a UART's driver may keep kilobytes
// (and keep them for good while CTS is down) that have left the kit's
// queue but not the line.
#pragma once

namespace cport {

// Bytes the driver still holds for the descriptor (TIOCOUTQ); 0 when it
// cannot say.  A pseudo-terminal says 0 whatever the other side has not
// read yet.
unsigned driver_output(int fd);

// Stands in for the driver's answer, with the contract of the ioctl:
// 0 with *queued set, or -1.  For devices that cannot be asked (a pty
// standing in for a UART); nullptr puts the ioctl back.
using DriverOutputQuery = int (*)(int fd, int* queued);
void set_driver_output_query(DriverOutputQuery query);

}  // namespace cport
