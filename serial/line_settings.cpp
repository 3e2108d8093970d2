// Port words to devices, UART line settings to termios, modem lines to MSR.
#include "serial/line_settings.h"

#include <sys/ioctl.h>

#include <cstdlib>

namespace cport {
namespace {

// Turns a UART-style description of a port into what a POSIX terminal needs, and back. A port word
// and a divisor are looked up in fixed tables; an unknown one gives an empty result, so the caller
// can refuse it before touching the device. The termios built here is meant to be applied, read
// back and compared with what was asked. No state is kept: callers pass in the original settings
// and the previous modem lines.
struct PortEntry {
    unsigned base;
    const char* env;
    const char* fallback;
};

constexpr PortEntry kPorts[] = {
    {0x3F8, "KORVANE_COM1", "/dev/ttyS0"},
    {0x2F8, "KORVANE_COM2", "/dev/ttyS1"},
    {0x3E8, "KORVANE_COM3", "/dev/ttyS2"},
    {0x2E8, "KORVANE_COM4", "/dev/ttyS3"},
};

struct SpeedEntry {
    int divisor;
    speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {1, B115200}, {2, B57600}, {3, B38400}, {6, B19200}, {12, B9600},  {24, B4800},  {48, B2400},
    {96, B1200},  {192, B600}, {384, B300}, {768, B150}, {1047, B110}, {1536, B75}, {2304, B50},
};

// Line-control byte of the UART.
constexpr unsigned kWordLength = 0x03;  // 00: 5 bits ... 11: 8 bits
constexpr unsigned kTwoStopBits = 0x04;
constexpr unsigned kParityOn = 0x08;
constexpr unsigned kEvenParity = 0x10;
constexpr unsigned kStickParity = 0x20;

constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};

constexpr tcflag_t kRawLocal = ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
constexpr tcflag_t kRawInput = IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK;

}  // namespace

std::optional<std::string> device_path(unsigned port) {
    for (const PortEntry& p : kPorts) {
        // The interrupt nibble is masked off first: C3F8h and 3F8h both select COM1.
        if (p.base != (port & 0xFFF)) continue;
        const char* env = std::getenv(p.env);
        return std::string(env && *env ? env : p.fallback);
    }
    return std::nullopt;
}

std::optional<speed_t> speed_for_divisor(int divisor) {
    for (const SpeedEntry& s : kSpeeds)
        if (s.divisor == divisor) return s.speed;
    return std::nullopt;
}

unsigned chars_per_second(int divisor, unsigned char mode) {
    if (divisor <= 0) return 0;
    // Two length bits add 0 to 3 to the 5-bit minimum. Divisor 12 with mode 1Ah: 1 + 7 + 1 + 1 =
    // 10 bits, and 115200 / 12 / 10 = 960. Integer division makes very slow lines come out as 0.
    const unsigned bits = 1 + 5 + (mode & kWordLength) + ((mode & kParityOn) ? 1 : 0) + ((mode & kTwoStopBits) ? 2 : 1);
    return 115200u / static_cast<unsigned>(divisor) / bits;
}

std::optional<termios> line_termios(const termios& original, int divisor, unsigned char mode, bool cts) {
    const auto speed = speed_for_divisor(divisor);
    if (!speed) return std::nullopt;
    termios t = original;
    cfmakeraw(&t);
    // cfmakeraw clears IXON but not these two, and it clears IGNBRK, so the next line has to
    // follow it.
    t.c_iflag &= ~(IXOFF | IXANY);
    t.c_iflag |= INPCK | IGNPAR | IGNBRK;
    t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CMSPAR);
    t.c_cflag |= kSizes[mode & kWordLength] | CREAD | CLOCAL;
    if (mode & kTwoStopBits) t.c_cflag |= CSTOPB;
    if (mode & kParityOn) {
        t.c_cflag |= PARENB;
        // PARENB alone means even parity, so odd needs the extra flag.
        if (!(mode & kEvenParity)) t.c_cflag |= PARODD;
        if (mode & kStickParity) t.c_cflag |= CMSPAR;  // mark (odd) or space (even)
    }
    if (cts) t.c_cflag |= CRTSCTS;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, *speed);
    cfsetospeed(&t, *speed);
    return t;
}

// tcsetattr reports success when any one of the changes was made, so the settings read back have
// to be compared group by group.
bool settings_took(const termios& asked, const termios& got) {
    if (cfgetispeed(&got) != cfgetispeed(&asked) || cfgetospeed(&got) != cfgetospeed(&asked)) return false;
    if ((got.c_lflag & kRawLocal) != (asked.c_lflag & kRawLocal)) return false;
    if ((got.c_iflag & (kRawInput | INPCK | IGNPAR | IGNBRK)) != (asked.c_iflag & (kRawInput | INPCK | IGNPAR | IGNBRK)))
        return false;
    if ((got.c_oflag & OPOST) != (asked.c_oflag & OPOST)) return false;
    constexpr tcflag_t kControl = CREAD | CLOCAL | CRTSCTS;
    if ((got.c_cflag & kControl) != (asked.c_cflag & kControl)) return false;
    if (got.c_cc[VMIN] != asked.c_cc[VMIN] || got.c_cc[VTIME] != asked.c_cc[VTIME]) return false;
    constexpr tcflag_t kFormat = CSIZE | PARENB | PARODD | CSTOPB | CMSPAR;
    if ((got.c_cflag & kFormat) == (asked.c_cflag & kFormat)) return true;
    // A pseudo-terminal keeps 8 data bits and no parity whatever it is given.
    return (got.c_cflag & CSIZE) == CS8 && !(got.c_cflag & PARENB);
}

unsigned char modem_status(int lines, int previous_lines) {
    unsigned char msr = 0;
    if (lines & TIOCM_CTS) msr |= 0x10;
    if (lines & TIOCM_DSR) msr |= 0x20;
    if (lines & TIOCM_RNG) msr |= 0x40;
    if (lines & TIOCM_CAR) msr |= 0x80;
    // XOR marks a change in either direction; RI is tested apart because its delta bit reports the
    // falling edge alone. CTS going from on to off gives 01h with 10h clear.
    const int changed = lines ^ previous_lines;
    if (changed & TIOCM_CTS) msr |= 0x01;
    if (changed & TIOCM_DSR) msr |= 0x02;
    if ((previous_lines & TIOCM_RNG) && !(lines & TIOCM_RNG)) msr |= 0x04;
    if (changed & TIOCM_CAR) msr |= 0x08;
    return msr;
}

}  // namespace cport
