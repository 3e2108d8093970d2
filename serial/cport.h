// The serial-port kit: the operations both programs call, over a POSIX
// serial device.  The receive and transmit queues are filled and drained by
// the event pump (pump/pump.h) while the program waits, as the UART
// interrupt handler would.  No operation runs the pump: each only reads
// what the device has now and hands over what it takes now (paced as
// below), so a loop that waits for the line must wait in the pump.
//
// The port word selects the port by its I/O base in the low 12 bits (3F8h
// COM1, 2F8h COM2, 3E8h COM3, 2E8h COM4); the top 4 bits (interrupt vector)
// are ignored.  COMn is the device named by $KORVANE_COMn, else /dev/ttyS(n-1).
//
// KORVANE_COM_PACED: when it is set (and not "0") at ComOpen, the kit hands
// bytes to the device no faster than the line's character rate (115200 /
// divisor bit/s over the character's start, data, parity and stop bits:
// 960 a second at 9600 bit/s 7E1), a FIFO's worth at a time, as a UART's
// shift register takes them.  A pseudo-terminal absorbs tens of kilobytes
// at once and reports none of them as pending, so without pacing the
// transmit queue empties at once and the line's timing cannot be seen;
// paced, the queue fills and drains as on the real line.  `r8sim --paced`
// sets it for the command it runs.  Unset (the default) the kit hands
// bytes over as fast as the device takes them, which is right for a real
// UART: its driver paces them, and ComLenTx counts what it holds.
#pragma once

#include <cstddef>
#include <cstdint>

// Handshake flags for ComHandshake.
inline constexpr unsigned char kHandshakeRts = 0x02;  // receive flow control (drop RTS near full)
inline constexpr unsigned char kHandshakeCts = 0x10;  // transmit flow control (CRTSCTS)

// Opens the port (closing any open one first).  divisor: 115200 / bit rate;
// mode: UART line-control bits (1Ah: 7 data bits, even parity, 1 stop bit).
// Returns 0, or -1 when the device cannot be opened or set up (every later
// operation is then harmless).  Flow control is reset to none.
[[nodiscard]] int ComOpen(unsigned port, int divisor, unsigned char mode, unsigned rx_size, unsigned tx_size);
// Why the last ComOpen failed, as an errno value (0 after a success):
// the device's open error (ENOENT, EACCES, ...), ENOTTY for a device that is
// not a terminal, EBUSY when another program holds it, EINVAL when the line
// settings were refused, ENODEV for a port without a device.
int ComOpenError();
// Closes the port at once and gives the device its original settings back.
// What the device takes now is handed over; what is still pending then
// (ComLenTx) is dropped.  To let pending output go first, wait in the pump
// while ComLenTx falls (r8::close_port in link/port_table.h does).
void ComClose();
// Sets flow control for the open port; threshold applies to kHandshakeRts.
[[nodiscard]] int ComHandshake(unsigned char type, unsigned threshold);

// Lets received bytes gather in the driver for up to ms after each read
// before the kit takes them (0, the default: at once), so a program that
// only sends, and reads what comes back later, is not woken for every
// acknowledgement.  The driver's buffer and the flow control hold them.
void ComGatherRx(unsigned ms);
// Queues one byte for sending: 0, or -1 when the queue is full or no port.
[[nodiscard]] int ComPutc(int c);
// With KORVANE_COM_PACED, what the kit hands the device at once, and how
// much line time it waits for before it hands over more: a burst of this
// many characters, the line's rate on average.
inline constexpr unsigned kPacedBurstChars = 40;

// Queues as many of the n bytes as there is room for, and hands the device
// what it takes now, once for all of them (ComPutc does it per byte);
// returns how many.
[[nodiscard]] std::size_t ComWrite(const void* data, std::size_t n);
// Room left in the transmit queue, in bytes; 0 without a port.
std::size_t ComTxRoom();
// Takes one received byte; 0 when none is waiting.
int ComGetc();
// Takes at most count characters, up to and including end, stopping early
// when the queue runs empty; ends them with NUL and returns buf.  buf must
// hold count + 1 bytes.
char* ComGets(char* buf, int count, int end);
// Number of bytes waiting in the receive queue.
unsigned ComLenRx();
// Number of bytes not yet sent: the transmit queue and what the device
// driver still holds (TIOCOUTQ; a UART's driver keeps kilobytes, also while
// CTS holds them back).  0 means the bytes have left, bar a UART's FIFO.
// A pseudo-terminal's driver reports nothing held.
unsigned ComLenTx();
// The pump time (ms, rounded up) at which the last byte handed to the
// device will have left the line: each character 1/cps s after the one
// before it, from its hand-over, or later when the driver still holds
// bytes (TIOCOUTQ, at the same rate from now); whichever comes later.  A
// past moment once all has gone; the pump time without a port.  What is
// still in the kit's own queue is not counted (ComLenTx counts it).  Only
// asks the driver: hands nothing over.
std::int64_t ComTxDoneMs();
void ComFlushRx();
void ComFlushTx();
// The modem-status byte as a UART's MSR (CTS 10h, DSR 20h, RI 40h, DCD 80h
// and their delta bits 01h-08h, cleared by the read); 0 without modem lines.
unsigned char ComStatus();
// True while a port is open and working (for the loader's drain wait).
bool ComIsOpen();
