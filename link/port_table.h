// The serial port table shared by the panel and the loader, and opening a
// port of it.  The line is 9600 bit/s, 7 data bits, even parity, 1 stop
// bit, with RTS/CTS flow control.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The saved port choice goes with the table: every user of one reads the other.
#include "link/config_file.h"

namespace r8 {

// Port words as the serial kit takes them: I/O base in the low 12 bits,
// interrupt vector in the top 4 bits.
inline constexpr std::array<std::uint16_t, 4> com{0xC3F8, 0xB2F8, 0xC3E8, 0xB2E8};
inline constexpr std::int16_t baud = 12;           // divisor: 115200 / 12 = 9600 bit/s
// The UART's line-control byte (the design's `mode`, not the receiver's
// r8::Mode): 7 data bits, even parity, 1 stop bit.
inline constexpr std::uint8_t kLineControl = 0x1A;
inline constexpr std::uint8_t hndshk = 0x12;       // RTS receive + CTS transmit flow control
// What the line carries: 9600 bit/s, 7E1.
inline constexpr unsigned kLineCharsPerSecond = 960;
// How long that many characters take on the line, in whole milliseconds.
constexpr std::int64_t line_ms(std::size_t chars) {
    return static_cast<std::int64_t>((chars * 1000 + kLineCharsPerSecond - 1) / kLineCharsPerSecond);
}

inline constexpr unsigned kRxQueueSize = 4096;
inline constexpr unsigned kTxQueueSize = 4096;
inline constexpr unsigned kHandshakeThreshold = 3072;  // RTS drops at this fill, rises below half

inline constexpr int kPortCount = 4;

struct PortIndex {
    std::uint8_t com = 0;  // 0 = COM1 ... 3 = COM4
};
extern PortIndex indx;

struct PortNames {
    std::array<const char*, 4> com;
};
inline constexpr PortNames msg{{"COM1", "COM2", "COM3", "COM4"}};

// ComOpen of port `index` with the line settings and queue sizes above;
// with `handshake`, ComHandshake(hndshk, kHandshakeThreshold) follows.
// Returns ComOpen's result.  A device that is the program's own terminal
// (see own_terminal.h) is refused like a missing one: the open port is
// closed and -1 returned, so no command byte is drawn into the screen.  A
// port that cannot be opened is simply not used: every later operation on
// it does nothing.
[[nodiscard]] int open_port(std::uint8_t index, bool handshake);

// Lets pending output go, then ComClose.  The wait (in the pump) follows
// the bytes: it lasts while ComLenTx keeps falling, however long the load,
// and ends once it has not fallen for 2 s (no CTS, a dead line); what is
// left then is dropped.  ComFlushTx first to close at once.
void close_port();

// Why a port could not be opened, in the words the operator acts on.
enum class PortProblem : std::uint8_t {
    kNone,
    kNoSuchDevice,      // nothing at the path, or no hardware behind it
    kPermissionDenied,  // the user may not use the device (the dialout group)
    kBusy,              // another program holds it
    kNotSerialPort,     // a file, or a device that is not a terminal
    kOwnTerminal,       // the terminal the program itself runs on
    kSetupRefused,      // the line's settings were not taken
};

// Why the last open_port failed; kNone after one that succeeded.
PortProblem last_port_problem();
// The problem as the panel's frame line says it ("NO SUCH DEVICE"), and as
// a note on standard error says it ("no such device"); both empty for kNone.
std::string_view port_problem_word(PortProblem p);
std::string_view port_problem_sentence(PortProblem p);
// What errno value a failed open leaves means to the operator.
PortProblem port_problem_of_errno(int err);

}  // namespace r8
