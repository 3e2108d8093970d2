// The settings the kit builds for a line, where they are built (a pty would
// read back 8 data bits and no parity whatever it is given), the read-back
// check, the port-to-device map and the modem-status byte.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <cstdlib>

#include "serial/line_settings.h"

namespace {

// Calls the settings functions on termios values in memory, so no case opens a device. The
// line_termios cases start from this cooked terminal, which has on the processing a raw line must
// not have, so a flag left untouched makes a check fail. Two tables hold the bits expected for
// line-control bytes and for pairs of modem-line readings. Only the device-path case touches
// shared state, the process environment.
termios cooked() {
    termios t{};
    t.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | BRKINT;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD | HUPCL;
    t.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
    cfsetispeed(&t, B38400);
    cfsetospeed(&t, B38400);
    return t;
}

TEST(LineTermios, SevenEvenOneAt9600InRawMode) {
    // Divisor 12 means 115200 / 12 = 9600 bit/s. Mode 0x1A is binary 0001 1010: low bits 10 for 7
    // data bits, bit 2 clear for one stop bit, bit 3 for parity and bit 4 for even.
    const auto t = cport::line_termios(cooked(), 12, 0x1A, false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->c_cflag & CSIZE, static_cast<tcflag_t>(CS7));  // raw mode first would have left CS8
    EXPECT_TRUE(t->c_cflag & PARENB);
    EXPECT_FALSE(t->c_cflag & PARODD);
    EXPECT_FALSE(t->c_cflag & CSTOPB);
    EXPECT_FALSE(t->c_cflag & CRTSCTS);
    // cooked() has CREAD but not CLOCAL, so the builder must add CLOCAL, which makes the terminal
    // ignore the carrier line.
    EXPECT_EQ(t->c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    EXPECT_EQ(cfgetispeed(&*t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetospeed(&*t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t->c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t->c_iflag & (ICRNL | IXON | IXOFF | ISTRIP | BRKINT), 0u);
    EXPECT_EQ(t->c_iflag & (INPCK | IGNPAR), static_cast<tcflag_t>(INPCK | IGNPAR));  // bad characters dropped
    EXPECT_EQ(t->c_oflag & OPOST, 0u);
    // cooked() leaves both at 0, where a read may return with nothing; 1 and 0 make a blocking
    // read wait for one byte, with no timer.
    EXPECT_EQ(t->c_cc[VMIN], 1);
    EXPECT_EQ(t->c_cc[VTIME], 0);
}

TEST(LineTermios, CtsFlowControlOnlyWhenAsked) {
    EXPECT_TRUE(cport::line_termios(cooked(), 12, 0x1A, true)->c_cflag & CRTSCTS);
    termios with_cts = cooked();
    // Starting with the flag on shows that false clears it and does not just leave it alone.
    with_cts.c_cflag |= CRTSCTS;
    EXPECT_FALSE(cport::line_termios(with_cts, 12, 0x1A, false)->c_cflag & CRTSCTS);
}

struct Format {
    unsigned char mode;
    tcflag_t size;
    tcflag_t parity;  // PARENB, PARODD, CMSPAR as set
    bool two_stop;
};

// Bits 0-1 give 5 to 8 data bits, bit 2 the second stop bit, bit 3 parity, bit 4 even, bit 5
// stick. 0x9A is 0x80 + 0x1A, so it gives the format of 0x1A.
const Format kFormats[] = {
    {0x03, CS8, 0, false},
    {0x1A, CS7, PARENB, false},
    {0x0A, CS7, PARENB | PARODD, false},
    {0x07, CS8, 0, true},
    {0x00, CS5, 0, false},
    {0x01, CS6, 0, false},
    {0x1B, CS8, PARENB, false},
    {0x3A, CS7, PARENB | CMSPAR, false},           // stick parity, even: space
    {0x2A, CS7, PARENB | PARODD | CMSPAR, false},  // stick parity, odd: mark
    {0x9A, CS7, PARENB, false},                    // divisor latch and break bits are not line format
};

TEST(LineTermios, LineControlByteGivesTheFormat) {
    for (const Format& f : kFormats) {
        const auto t = cport::line_termios(cooked(), 12, f.mode, false);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->c_cflag & CSIZE, f.size) << std::hex << int(f.mode);
        EXPECT_EQ(t->c_cflag & (PARENB | PARODD | CMSPAR), f.parity) << std::hex << int(f.mode);
        EXPECT_EQ((t->c_cflag & CSTOPB) != 0, f.two_stop) << std::hex << int(f.mode);
    }
}

TEST(LineTermios, DivisorGivesStandardSpeedsOnly) {
    EXPECT_EQ(cport::speed_for_divisor(1), static_cast<speed_t>(B115200));
    EXPECT_EQ(cport::speed_for_divisor(12), static_cast<speed_t>(B9600));
    EXPECT_EQ(cport::speed_for_divisor(384), static_cast<speed_t>(B300));
    // 5 would need 23040 bit/s and 13 about 8862, neither a standard speed.
    for (int bad : {0, -12, 5, 13, 100000}) {
        EXPECT_FALSE(cport::speed_for_divisor(bad)) << bad;
        EXPECT_FALSE(cport::line_termios(cooked(), bad, 0x1A, false)) << bad;
    }
    // Both formats take 10 bits a character: start, 7 data, parity and stop, or start, 8 data and
    // stop. So 9600 / 10 = 960.
    EXPECT_EQ(cport::chars_per_second(12, 0x1A), 960u);
    EXPECT_EQ(cport::chars_per_second(12, 0x03), 960u);
    EXPECT_EQ(cport::chars_per_second(1, 0x03), 11520u);
}

TEST(SettingsTook, AcceptsWhatAPtyForcesAndNothingElse) {
    const termios asked = *cport::line_termios(cooked(), 12, 0x1A, true);
    EXPECT_TRUE(cport::settings_took(asked, asked));

    termios pty = asked;  // 8 data bits, no parity
    pty.c_cflag = (pty.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    EXPECT_TRUE(cport::settings_took(asked, pty));

    termios six = asked;
    // CSIZE covers several bits, so it is cleared before CS6 goes in; parity stays as asked and
    // only the size is wrong.
    six.c_cflag = (six.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS6;
    EXPECT_FALSE(cport::settings_took(asked, six));

    termios slow = asked;
    cfsetispeed(&slow, B4800);
    cfsetospeed(&slow, B4800);
    EXPECT_FALSE(cport::settings_took(asked, slow));

    termios no_cts = asked;
    no_cts.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    EXPECT_FALSE(cport::settings_took(asked, no_cts));

    termios echo = asked;
    echo.c_lflag |= ECHO;
    EXPECT_FALSE(cport::settings_took(asked, echo));

    termios xon = asked;
    xon.c_iflag |= IXON;
    EXPECT_FALSE(cport::settings_took(asked, xon));
}

struct Lines {
    int now;
    int before;
    unsigned char msr;
};

// The high half holds the levels now (CTS 0x10, DSR 0x20, ring 0x40, carrier 0x80), the low half
// the changes in the same order. DSR rising gives 0x20 + 0x02 = 0x22.
const Lines kLines[] = {
    {0, 0, 0x00},
    {TIOCM_CTS, TIOCM_CTS, 0x10},
    {TIOCM_CTS | TIOCM_DSR | TIOCM_CAR, TIOCM_CTS | TIOCM_DSR | TIOCM_CAR, 0xB0},
    {TIOCM_CTS, 0, 0x11},                   // CTS rose
    {0, TIOCM_CTS, 0x01},                   // CTS fell
    {TIOCM_DSR, 0, 0x22},
    {TIOCM_CAR, 0, 0x88},
    {0, TIOCM_CAR, 0x08},
    {TIOCM_RNG, 0, 0x40},                   // ringing starts: no trailing edge yet
    {0, TIOCM_RNG, 0x04},                   // ringing ends
    {TIOCM_RTS | TIOCM_DTR, 0, 0x00},       // our own lines are not modem status
};

TEST(ModemStatus, BitsAndDeltasAsAUartsMsr) {
    for (const Lines& l : kLines)
        EXPECT_EQ(cport::modem_status(l.now, l.before), l.msr) << std::hex << l.now << " after " << l.before;
}

TEST(DevicePath, PortWordsMapToEnvironmentOrTtyS) {
    // Values inherited from the shell would replace the ttyS defaults expected next.
    unsetenv("KORVANE_COM1");
    unsetenv("KORVANE_COM4");
    EXPECT_EQ(cport::device_path(0xC3F8), "/dev/ttyS0");  // the vector nibble is ignored
    EXPECT_EQ(cport::device_path(0x2F8), "/dev/ttyS1");
    EXPECT_EQ(cport::device_path(0xC3E8), "/dev/ttyS2");
    EXPECT_EQ(cport::device_path(0xB2E8), "/dev/ttyS3");
    setenv("KORVANE_COM1", "/dev/ttyUSB0", 1);
    EXPECT_EQ(cport::device_path(0xC3F8), "/dev/ttyUSB0");
    setenv("KORVANE_COM4", "", 1);  // empty: not set
    EXPECT_EQ(cport::device_path(0xB2E8), "/dev/ttyS3");
    EXPECT_FALSE(cport::device_path(0x3F9));
    EXPECT_FALSE(cport::device_path(0));
    // The environment outlives this test, so later tests in the process would see the values.
    unsetenv("KORVANE_COM1");
    unsetenv("KORVANE_COM4");
}

}  // namespace
