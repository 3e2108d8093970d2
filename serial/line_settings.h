// Pure parts of the serial kit: which device a port word names, and the
// terminal settings built from a UART's divisor and line-control byte.
// Nothing here touches a descriptor, so the settings can be checked where
// they are built (a pseudo-terminal reads back 8 data bits and no parity
// whatever it was given).
#pragma once

#include <termios.h>

#include <optional>
#include <string>

namespace cport {

// The device of a port word (low 12 bits 3F8h, 2F8h, 3E8h, 2E8h): the
// environment's KORVANE_COMn when set and non-empty, else /dev/ttyS(n-1).
// Empty for any other port word.
std::optional<std::string> device_path(unsigned port);

// The speed of a UART divisor (115200 / divisor), for the standard rates.
std::optional<speed_t> speed_for_divisor(int divisor);

// Characters a second the line carries: start bit, data, parity, stop bits.
unsigned chars_per_second(int divisor, unsigned char mode);

// The settings for the line: raw mode first (it resets size and parity),
// then data bits, parity and stop bits from the line-control byte, the
// speed, receiver on, modem lines ignored for opening, characters with a
// parity or framing error dropped, CRTSCTS when cts.  Empty when the divisor
// gives no standard speed.
std::optional<termios> line_termios(const termios& original, int divisor, unsigned char mode, bool cts);

// Whether settings read back from a device are those asked for.  A
// pseudo-terminal's forced 8 data bits without parity is accepted in place
// of the format asked for; speed, raw mode and flow control must match.
bool settings_took(const termios& asked, const termios& got);

// The UART's modem-status byte from TIOCMGET lines: CTS 10h, DSR 20h, RI
// 40h, DCD 80h, and the deltas against the previous lines (DCTS 01h, DDSR
// 02h, trailing edge of RI 04h, DDCD 08h).
unsigned char modem_status(int lines, int previous_lines);

}  // namespace cport
