// The serial-port kit: the operations both programs call, over a POSIX
// serial device.  The receive and transmit queues are filled and drained by
// the event pump (screen/pump.h), as the UART interrupt handler would.
//
// The port word selects the port by its I/O base in the low 12 bits (3F8h
// COM1, 2F8h COM2, 3E8h COM3, 2E8h COM4); the top 4 bits (interrupt vector)
// are ignored.  COMn is the device named by $KORVANE_COMn, else /dev/ttyS(n-1).
//
// With $KORVANE_COM_PACED set (and not "0") when the port is opened, bytes
// go to the device no faster than the line's character rate, as from a
// UART's shift register: a simulator on a pseudo-terminal (which would
// absorb tens of kilobytes at once) then shows the line's timing and the
// transmit queue fills as it would on the real line.
#pragma once

// Handshake flags for ComHandshake.
inline constexpr unsigned char kHandshakeRts = 0x02;  // receive flow control (drop RTS near full)
inline constexpr unsigned char kHandshakeCts = 0x10;  // transmit flow control (CRTSCTS)

// Opens the port (closing any open one first).  divisor: 115200 / bit rate;
// mode: UART line-control bits (1Ah: 7 data bits, even parity, 1 stop bit).
// Returns 0, or -1 when the device cannot be opened or set up (every later
// operation is then harmless).  Flow control is reset to none.
int ComOpen(unsigned port, int divisor, unsigned char mode, unsigned rx_size, unsigned tx_size);
// Closes the port and gives the device its original settings back.
void ComClose();
// Sets flow control for the open port; threshold applies to kHandshakeRts.
int ComHandshake(unsigned char type, unsigned threshold);
// Queues one byte for sending: 0, or -1 when the queue is full or no port.
int ComPutc(int c);
// Takes one received byte; 0 when none is waiting.
int ComGetc();
// Takes at most count characters, up to and including end, stopping early
// when the queue runs empty; ends them with NUL and returns buf.  buf must
// hold count + 1 bytes.
char* ComGets(char* buf, int count, int end);
// Number of bytes waiting in the receive / transmit queue.
unsigned ComLenRx();
unsigned ComLenTx();
void ComFlushRx();
void ComFlushTx();
// The modem-status byte as a UART's MSR (CTS 10h, DSR 20h, RI 40h, DCD 80h
// and their delta bits 01h-08h, cleared by the read); 0 without modem lines.
unsigned char ComStatus();
// True while a port is open and working (for the loader's drain wait).
bool ComIsOpen();
