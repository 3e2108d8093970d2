// The serial kit over pseudo-terminals with the real termios path.  The
// test holds the master side (the "far end of the line") and points
// KORVANE_COM1 / KORVANE_COM2 at the slaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "link/port_table.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "serial/driver_output.h"

namespace {

// Drives the serial kit from both ends in one process: the kit opens a pseudo-terminal's slave
// while the test reads and writes the master. Bytes move when the event pump runs, so tests
// alternate between pumping and looking at the far end. The kit's single open port, the
// environment variables, the pump's clock and the driver query are shared by all tests, which is
// why the fixtures set them up and put them back around each one. Timing tests run on the pump's
// virtual clock, and a simulated driver count stands in where a pseudo-terminal would report
// nothing pending.
constexpr unsigned kCom1 = 0xC3F8;
// The low 12 bits, 2F8h, select COM2; the Bh above them is the interrupt nibble, which the lookup
// masks off.
constexpr unsigned kCom2 = 0xB2F8;

// One pty: the test writes and reads the master; the kit opens the slave.
struct Pty {
    int master = -1;
    int slave = -1;  // held so the line stays up while the kit closes and reopens
    std::string path;

    Pty() {
        char name[128];
        // On failure the path stays empty, which SetUp checks for the first pair.
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        path = name;
        // The kit runs in this same thread, so a write blocking on a full pty would stop the pump
        // that has to empty it.
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty() { close_all(); }
    void close_all() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        // Resetting to -1 lets a test close the pair early and the destructor run again without
        // closing a reused descriptor number.
        master = slave = -1;
    }
    void write_all(const std::string& s) const {
        std::size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = ::write(master, s.data() + done, s.size() - done);
            // A short write is normal once the pty fills; pumping between attempts lets the kit
            // take bytes and make room.
            if (n > 0) done += static_cast<std::size_t>(n);
            else pump::wait(2);
        }
    }
    // What has reached the master within a short while.
    std::string read_some(int quiet_ms = 30) const {
        std::string got;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            // This poll waits in real time and does not run the pump, so bytes still in the kit's
            // own queue will not turn up here. The quiet period starts afresh after every chunk
            // read.
            if (::poll(&p, 1, quiet_ms) <= 0) return got;
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) return got;
            got.append(buf, static_cast<std::size_t>(n));
        }
    }
    termios settings() const {
        termios t{};
        // Terminal settings belong to the device and not to a descriptor, so the test's own slave
        // descriptor shows what the kit set through its own.
        tcgetattr(slave, &t);
        return t;
    }
};

// Runs the pump until pred holds or a second of real time has gone.
bool pump_until(const std::function<bool()>& pred) {
    // Taken from steady_clock and not from the pump, so the limit also holds in tests that put the
    // pump on virtual time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump::wait(2);
    }
    return true;
}

std::string take_all() {
    // The count is what ends the loop, because a 0 from ComGetc may also be a received NUL.
    std::string got;
    while (ComLenRx() > 0) got += static_cast<char>(ComGetc());
    return got;
}

class Kit : public ::testing::Test {
 protected:
    void SetUp() override {
        pump::use_real_clock();
        ASSERT_FALSE(a.path.empty());
        setenv("KORVANE_COM1", a.path.c_str(), 1);
        setenv("KORVANE_COM2", b.path.c_str(), 1);
        unsetenv("KORVANE_COM_PACED");
    }
    void TearDown() override {
        ComClose();
        unsetenv("KORVANE_COM1");
        unsetenv("KORVANE_COM2");
        unsetenv("KORVANE_COM_PACED");
        pump::use_real_clock();
    }
    int open_com1(unsigned rx = 4096, unsigned tx = 4096) { return ComOpen(kCom1, 12, 0x1A, rx, tx); }
    // COM1 paced on the virtual clock, the load queued whole.
    void write_paced(const std::string& load) {
        pump::use_virtual_clock(0);
        setenv("KORVANE_COM_PACED", "1", 1);
        ASSERT_EQ(open_com1(4096, 4096), 0);
        ASSERT_EQ(ComWrite(load.data(), load.size()), load.size());
    }
    Pty a, b;
};

TEST_F(Kit, LineSettingsAsReadBackFromTheDevice) {
    // Taken before the open, as the reference for what ComClose has to give back.
    const termios before = a.settings();
    ASSERT_EQ(open_com1(), 0);
    EXPECT_TRUE(ComIsOpen());
    termios t = a.settings();
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | INLCR | IGNCR), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (INPCK | IGNPAR), static_cast<tcflag_t>(INPCK | IGNPAR));
    EXPECT_EQ(t.c_cflag & (CREAD | CLOCAL), static_cast<tcflag_t>(CREAD | CLOCAL));
    // 7E1 where the device can do it; a pty forces 8 bits without parity.
    const bool seven_even = (t.c_cflag & CSIZE) == CS7 && (t.c_cflag & PARENB) && !(t.c_cflag & PARODD);
    const bool pty_forced = (t.c_cflag & CSIZE) == CS8 && !(t.c_cflag & PARENB);
    EXPECT_TRUE(seven_even || pty_forced);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_FALSE(t.c_cflag & CRTSCTS) << "opening resets flow control to none";

    // 12h is kHandshakeRts and kHandshakeCts together; CRTSCTS follows the CTS bit.
    ASSERT_EQ(ComHandshake(0x12, 3072), 0);
    EXPECT_TRUE(a.settings().c_cflag & CRTSCTS);
    // A second call replaces the flow control and does not add to it: without the CTS bit, CRTSCTS
    // has to go.
    ASSERT_EQ(ComHandshake(kHandshakeRts, 3072), 0);
    EXPECT_FALSE(a.settings().c_cflag & CRTSCTS);

    ComClose();
    EXPECT_FALSE(ComIsOpen());
    t = a.settings();
    EXPECT_EQ(t.c_lflag, before.c_lflag) << "original settings given back";
    EXPECT_EQ(t.c_iflag, before.c_iflag);
    EXPECT_EQ(cfgetospeed(&t), cfgetospeed(&before));
}

TEST_F(Kit, EveryByteValuePassesBothWaysUntranslated) {
    ASSERT_EQ(open_com1(), 0);
    std::string all;
    // The full range includes Ctrl-C, XON, XOFF, CR and NUL, which a terminal not in raw mode
    // would act on or translate.
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // Without the cast, bytes from 80h up would be passed as negative numbers where char is
    // signed.
    for (char c : all) ASSERT_EQ(ComPutc(static_cast<unsigned char>(c)), 0);
    std::string out;
    ASSERT_TRUE(pump_until([&] {
        out += a.read_some(1);
        return out.size() >= all.size();
    }));
    EXPECT_EQ(out, all);

    a.write_all(all);
    ASSERT_TRUE(pump_until([] { return ComLenRx() == 256; }));
    std::string in;
    for (int i = 0; i < 256; ++i) in += static_cast<char>(ComGetc());
    EXPECT_EQ(in, all);
    EXPECT_EQ(ComGetc(), 0) << "nothing waiting";
    EXPECT_EQ(ComLenRx(), 0u);
}

TEST_F(Kit, ReceiveQueueKeepsItsSizeAndLosesNothing) {
    // Queues far smaller than the 3000 bytes sent, so most of the data has to wait in the device
    // until the test makes room.
    ASSERT_EQ(open_com1(100, 100), 0);
    std::string flood;
    // The repeating alphabet makes a lost, doubled or swapped byte show up in the final
    // comparison, which a run of one letter would not.
    for (int i = 0; i < 3000; ++i) flood += static_cast<char>('A' + i % 26);
    a.write_all(flood);
    ASSERT_TRUE(pump_until([] { return ComLenRx() == 100; }));
    // More pumping while the queue is full: an overrun would appear here as a count above 100.
    pump::wait(10);
    EXPECT_EQ(ComLenRx(), 100u) << "never more than the queue holds";
    std::string got;
    ASSERT_TRUE(pump_until([&] {
        // Emptying the queue is what lets the next pump pass fetch more, so taking and pumping
        // must alternate.
        got += take_all();
        return got.size() >= flood.size();
    }));
    EXPECT_EQ(got, flood);
}

TEST_F(Kit, FullTransmitQueueRefusesBytes) {
    ASSERT_EQ(open_com1(4096, 64), 0);
    // Nobody reads the master: the pty absorbs its share, then the queue fills.
    int accepted = 0;
    while (ComPutc('x') == 0 && accepted < 1'000'000) ++accepted;
    // The cap of a million keeps the loop finite if the queue were to accept bytes without end.
    EXPECT_LT(accepted, 1'000'000);
    EXPECT_EQ(ComLenTx(), 64u);
    EXPECT_EQ(ComPutc('y'), -1);
    // The far end reads: room again, and every accepted byte arrives.
    std::size_t seen = a.read_some(5).size();
    ASSERT_TRUE(pump_until([&] {
        seen += a.read_some(1).size();
        return ComLenTx() == 0;
    }));
    EXPECT_EQ(ComPutc('z'), 0);
    pump_until([&] {
        seen += a.read_some(1).size();
        return seen >= static_cast<std::size_t>(accepted) + 1;
    });
    // The extra one is the 'z'; the refused 'y' must not arrive.
    EXPECT_EQ(seen, static_cast<std::size_t>(accepted) + 1);
}

TEST_F(Kit, PacedTransmitHandsBytesAtTheLineRate) {
    // Virtual time stands still unless the pump sleeps, so the 200 attempts below take no line
    // time at all.
    pump::use_virtual_clock(0);
    // Pacing is decided at ComOpen, so the variable has to be set before the open.
    setenv("KORVANE_COM_PACED", "1", 1);
    ASSERT_EQ(open_com1(4096, 64), 0);
    int accepted = 0;
    // With no time passing, 40 bytes go out as the first burst and 64 fill the queue: 104 are
    // accepted and 96 refused.
    for (int i = 0; i < 200; ++i) accepted += ComPutc('p') == 0;
    const int burst = static_cast<int>(kPacedBurstChars);
    EXPECT_EQ(accepted, 64 + burst) << "the queue, and a burst's worth already sent";
    EXPECT_EQ(ComLenTx(), 64u);
    pump::sleep_ms(33);  // 960 characters a second: 31 more
    const unsigned left = ComLenTx();
    // 33 ms at 960 a second is 31.68 characters, so about 33 of the 64 remain; the range allows a
    // couple either way.
    EXPECT_GE(left, 31u);
    EXPECT_LE(left, 35u);
    // Time for 96 more characters, well beyond the 33 or so still queued.
    pump::sleep_ms(100);
    EXPECT_EQ(ComLenTx(), 0u);
    EXPECT_EQ(a.read_some(20).size(), 64u + kPacedBurstChars);
}

// The moment the last byte handed over has left the line: each write's
// characters follow the ones before at 1/960 s each, or start at the
// hand-over on an idle line; a pty says nothing of it, so this is the
// kit's own count.
struct HandOver {
    const char* name;
    std::int64_t at_ms;  // virtual time of the step
    int bytes;           // written then (0: none)
    bool flush;          // ComFlushTx then
    std::int64_t done_ms;
};

TEST_F(Kit, TxDoneMsFollowsTheLinePaceFromEachHandOver) {
    pump::use_virtual_clock(0);
    ASSERT_EQ(open_com1(), 0);
    EXPECT_EQ(ComTxDoneMs(), 0) << "nothing handed over yet";
    const HandOver steps[] = {
        {"a frequency command", 0, 11, false, 12},       // 11.46 ms, rounded up
        {"a request straight after it", 0, 3, false, 15},  // 14.58 ms
        {"nothing more: the moment stays", 10, 0, false, 15},
        {"a byte on an idle line starts at once", 40, 1, false, 42},  // 41.04 ms
        {"a load", 50, 96, false, 150},
        {"the load flushed: nothing more leaves", 60, 0, true, 60},
    };
    for (const HandOver& s : steps) {
        pump::sleep_ms(s.at_ms - pump::now_ms());
        const std::string bytes(static_cast<std::size_t>(s.bytes), 'x');
        if (s.bytes > 0) {
            ASSERT_EQ(ComWrite(bytes.data(), bytes.size()), bytes.size()) << s.name;
        }
        if (s.flush) ComFlushTx();
        EXPECT_EQ(ComTxDoneMs(), s.done_ms) << s.name;
    }
    a.read_some(0);
}

// The line at 19200 bit/s carries 1920 characters a second.
TEST_F(Kit, TxDoneMsTakesTheLineRateOfThePort) {
    pump::use_virtual_clock(0);
    ASSERT_EQ(ComOpen(kCom1, 6, 0x1A, 4096, 4096), 0);
    const std::string bytes(96, 'x');
    ASSERT_EQ(ComWrite(bytes.data(), bytes.size()), bytes.size());
    EXPECT_EQ(ComTxDoneMs(), 50);
}

// Paced, the kit hands bytes over a burst at a time: the moment follows
// the last burst handed over, and comes after the whole load's line time.
TEST_F(Kit, TxDoneMsFollowsThePacedHandOver) {
    const std::string load(200, 'p');
    ASSERT_NO_FATAL_FAILURE(write_paced(load));
    EXPECT_EQ(ComTxDoneMs(), 42) << "the first burst of 40";
    while (ComLenTx() > 0) pump::sleep_ms(1);
    EXPECT_GE(ComTxDoneMs(), 209) << "200 characters at 960 a second";
    EXPECT_LE(ComTxDoneMs(), 216);
    EXPECT_EQ(a.read_some(20).size(), load.size());
}

// Asked from inside a pump pass (the network server asks while it serves),
// the kit must not start a pass of its own, nor hand anything over.
TEST_F(Kit, TxDoneMsRunsNoPumpPass) {
    ASSERT_NO_FATAL_FAILURE(write_paced(std::string(100, 'n')));
    int passes = 0;
    const pump::WatchId count = pump::every_pass([&] { ++passes; });
    pump::sleep_ms(50);  // the paced queue half sent
    const std::size_t room = ComTxRoom();
    ASSERT_LT(room, 4096u);
    passes = 0;
    for (int i = 0; i < 10; ++i) (void)ComTxDoneMs();
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(ComTxRoom(), room);
    pump::unwatch(count);
    a.read_some(0);
}

// One ComGets call: the bytes put on the line, the arguments, the expected text and how many bytes
// must remain.
struct GetsCase {
    const char* name;
    std::string queued;
    int count;
    int end;
    std::string taken;  // what ComGets returns (up to its NUL)
    std::size_t left;   // what stays queued
};

// The last row shows the count winning over the end character: the record has 23 characters before
// its CR and LF, so a count of 23 stops just short of them and leaves 2 queued.
const GetsCase kGets[] = {
    {"up to and including the end character", "ABC\nDEF", 23, '\n', "ABC\n", 3},
    {"at most the count", "ABCDEFGH", 3, '\n', "ABC", 5},
    {"count reached exactly at the end character", "ABC\nD", 4, '\n', "ABC\n", 1},
    {"stops early when the queue runs empty", "AB", 23, '\n', "AB", 0},
    {"end character first", "\nXY", 23, '\n', "\n", 2},
    {"count zero takes nothing", "AB", 0, '\n', "", 2},
    {"another end character", "12\r\n", 23, '\r', "12\r", 1},
    {"a 25-character record read as 23", " 00 302<8  15.00000 mHz\r\n", 23, '\n', " 00 302<8  15.00000 mHz", 2},
};

TEST_F(Kit, ComGetsTakesCountEndOrWhatIsThere) {
    ASSERT_EQ(open_com1(), 0);
    for (const GetsCase& c : kGets) {
        // Drops what the previous row left behind, such as the 3 bytes of "DEF", which would
        // otherwise spoil the count awaited below.
        ComFlushRx();
        a.write_all(c.queued);
        ASSERT_TRUE(pump_until([&] { return ComLenRx() == c.queued.size(); })) << c.name;
        char buf[40];
        // The filler makes a write beyond the terminating NUL visible. The longest result is 23
        // characters, so the byte checked after its NUL is at index 24, inside the buffer.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(ComGets(buf, c.count, c.end), buf);
        EXPECT_EQ(std::string(buf), c.taken) << c.name;
        EXPECT_EQ(buf[c.taken.size()], '\0') << c.name;
        EXPECT_EQ(buf[c.taken.size() + 1], '#') << c.name << ": nothing written past the NUL";
        EXPECT_EQ(ComLenRx(), c.left) << c.name;
    }
    // A NUL on the line is taken like any character.
    ComFlushRx();
    // The explicit length is needed because a plain literal would end at the embedded NUL; the
    // comparison below gives one for the same reason.
    a.write_all(std::string("A\0B\n", 4));
    ASSERT_TRUE(pump_until([] { return ComLenRx() == 4; }));
    char buf[8];
    ComGets(buf, 23, '\n');
    EXPECT_EQ(std::string(buf, 5), std::string("A\0B\n\0", 5));
    EXPECT_EQ(ComLenRx(), 0u);
}

TEST_F(Kit, RtsThresholdStopsTakingBytesUntilBelowHalf) {
    ASSERT_EQ(open_com1(4096, 4096), 0);
    // The threshold is three quarters of the 4096-byte queue, so receiving must stop with 1024
    // bytes of room left.
    ASSERT_EQ(ComHandshake(0x12, 3072), 0);
    std::string flood;
    for (int i = 0; i < 5000; ++i) flood += static_cast<char>('a' + i % 23);
    a.write_all(flood);
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 3072; }));
    pump::wait(10);
    EXPECT_EQ(ComLenRx(), 3072u) << "held at the threshold";

    std::string got(1536, '\0');
    // No received byte equals -1, so only the count or an empty queue can end this call. The NUL
    // after 1536 characters lands on the string's own terminator.
    ComGets(got.data(), 1536, -1);
    pump::wait(10);
    EXPECT_EQ(ComLenRx(), 1536u) << "half the threshold is not below half";
    got.resize(1536);
    // One more byte brings the queue to 1535, the first value below half of 3072. Of the 5000
    // bytes 3463 are then still to be read, enough to fill it to the threshold again.
    got += static_cast<char>(ComGetc());
    ASSERT_TRUE(pump_until([] { return ComLenRx() == 3072; })) << "taken again below half";
    ASSERT_TRUE(pump_until([&] {
        got += take_all();
        return got.size() >= flood.size();
    }));
    EXPECT_EQ(got, flood);
}

TEST_F(Kit, FlushingDiscardsBothDirections) {
    ASSERT_EQ(open_com1(), 0);
    a.write_all("stale answer\r\n");
    ASSERT_TRUE(pump_until([] { return ComLenRx() > 0; }));
    ComFlushRx();
    EXPECT_EQ(ComLenRx(), 0u);
    // Pumping on after the flush shows whether stale bytes waiting in the device can still slip
    // into the queue.
    pump::wait(10);
    EXPECT_EQ(ComLenRx(), 0u);

    ComFlushTx();  // an empty queue: harmless
    pump::use_virtual_clock(0);
    // The port has to be closed and opened again for the pacing variable to count.
    ComClose();
    setenv("KORVANE_COM_PACED", "1", 1);
    ASSERT_EQ(open_com1(), 0);
    for (char c : std::string(100, 'q')) ASSERT_EQ(ComPutc(c), 0);
    // Of the 100 bytes the first burst of 40 has gone and 60 are queued.
    EXPECT_EQ(ComLenTx(), 100u - kPacedBurstChars);
    ComFlushTx();
    EXPECT_EQ(ComLenTx(), 0u);
    // Half a second is line time for 480 characters, so the 60 flushed bytes would have reached
    // the far end by now had they survived.
    pump::sleep_ms(500);
    EXPECT_LE(a.read_some(20).size(), kPacedBurstChars) << "only what had already gone";
}

TEST_F(Kit, SecondOpenClosesTheFirstPort) {
    const termios before = a.settings();
    ASSERT_EQ(open_com1(), 0);
    ASSERT_EQ(ComOpen(kCom2, 12, 0x1A, 4096, 4096), 0);
    EXPECT_EQ(a.settings().c_lflag, before.c_lflag) << "COM1 given its settings back";
    // An flock belongs to one open of the file, so a fresh descriptor in the same process
    // conflicts with a lock the kit still held.
    const int fd = ::open(a.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << "COM1 released";
    ::close(fd);
    ASSERT_EQ(ComPutc('2'), 0);
    EXPECT_EQ(b.read_some(), "2");
    EXPECT_EQ(a.read_some(5), "");
}

// Runs ComOpen in a child process as an unprivileged user (root passes
// every permission check) and returns 0 when it opened, 1 when it failed.
int open_in_child() {
    const pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: once the user ID is dropped, the process may no longer change its
        // group. Exit code 3 keeps a failure here apart from a refused open.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        _exit(ComOpen(kCom1, 12, 0x1A, 4096, 4096) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // 4 stands for a child that did not exit normally, so a crash cannot pass for the expected 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 4;
}

void expect_harmless() {
    EXPECT_FALSE(ComIsOpen());
    EXPECT_EQ(ComPutc('x'), -1);
    EXPECT_EQ(ComGetc(), 0);
    EXPECT_EQ(ComLenRx(), 0u);
    EXPECT_EQ(ComLenTx(), 0u);
    EXPECT_EQ(ComStatus(), 0);
    EXPECT_EQ(ComHandshake(0x12, 3072), -1);
    // Starts non-empty so that the empty string expected next proves ComGets wrote its NUL even
    // without a port.
    char buf[4] = "abc";
    EXPECT_STREQ(ComGets(buf, 3, '\n'), "");
    ComFlushRx();
    ComFlushTx();
    ComClose();
}

TEST_F(Kit, OpenFailuresOfEachKind) {
    setenv("KORVANE_COM1", "/nonexistent/ttyX", 1);
    EXPECT_EQ(open_com1(), -1) << "missing";
    expect_harmless();

    // An ordinary file opens without trouble but has no terminal settings, so this failure comes
    // after the open itself.
    char file[] = "/tmp/korvane_not_a_ttyXXXXXX";
    const int ffd = mkstemp(file);
    ASSERT_GE(ffd, 0);
    ::close(ffd);
    setenv("KORVANE_COM1", file, 1);
    EXPECT_EQ(open_com1(), -1) << "not a terminal";
    expect_harmless();
    std::remove(file);

    setenv("KORVANE_COM1", a.path.c_str(), 1);
    const int held = ::open(a.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(held, 0);
    // Plays another program using the line; a lock taken through a separate open is enough,
    // without a second process.
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(open_com1(), -1) << "busy";
    expect_harmless();
    ::close(held);

    ASSERT_EQ(open_com1(), 0);
    const int other = ::open(a.path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0) << "the kit holds the line against other programs";
    ::close(other);
    ComClose();

    ASSERT_EQ(chmod(a.path.c_str(), 0600), 0);
    // Permission bits do not stop root, so the open is tried from an unprivileged child; other
    // users can take their own access away instead.
    if (geteuid() == 0) {
        EXPECT_EQ(open_in_child(), 1) << "no permission";
    } else {
        chmod(a.path.c_str(), 0);
        EXPECT_EQ(open_com1(), -1) << "no permission";
        chmod(a.path.c_str(), 0600);
    }

    const termios before = a.settings();
    // Divisor 5 would be 23040 bit/s, which is not in the speed table.
    EXPECT_EQ(ComOpen(kCom1, 5, 0x1A, 4096, 4096), -1) << "no such speed";
    EXPECT_EQ(a.settings().c_lflag, before.c_lflag) << "settings left as found";
    // The low 12 bits are 234h, which matches none of the four port bases.
    EXPECT_EQ(ComOpen(0x1234, 12, 0x1A, 4096, 4096), -1) << "no such port";
    EXPECT_EQ(ComOpen(kCom1, 12, 0x1A, 0, 4096), -1) << "no receive queue";
    EXPECT_EQ(ComOpen(kCom1, 12, 0x1A, 4096, 0), -1) << "no transmit queue";
    expect_harmless();
    EXPECT_EQ(open_com1(), 0) << "and the port itself is fine";
}

TEST_F(Kit, DeviceThatVanishesIsAFailedPort) {
    pump::use_virtual_clock(0);
    ASSERT_EQ(open_com1(), 0);
    ASSERT_EQ(ComPutc('R'), 0);
    a.close_all();  // the far side goes: hang-up, EIO
    EXPECT_TRUE(pump_until([] {
        // The first calls may still succeed, as the loss is noticed later; the test wants both the
        // refusal and the closed port.
        const bool refused = ComPutc('A') != 0;  // refused once the port is gone
        return refused && !ComIsOpen();
    }));
    expect_harmless();
    // A dead descriptor still being watched would report ready at once, and the sleep count would
    // stop rising.
    const auto slept = pump::sleeps();
    pump::wait(50);
    EXPECT_GT(pump::sleeps(), slept) << "the pump sleeps: nothing left spinning";

    Pty c;
    // The path is looked up at each open, so the variable can simply be pointed at the new pty.
    setenv("KORVANE_COM1", c.path.c_str(), 1);
    ASSERT_EQ(open_com1(), 0) << "the next open may succeed";
    ASSERT_EQ(ComPutc('!'), 0);
    EXPECT_EQ(c.read_some(), "!");
}

TEST_F(Kit, VanishingWhileIdleIsNoticed) {
    ASSERT_EQ(open_com1(), 0);
    a.close_all();
    // Nothing is sent here: the hang-up has to be noticed by the pump alone.
    EXPECT_TRUE(pump_until([] { return !ComIsOpen(); }));
    expect_harmless();
}

// Only waits run the pump: the kit's calls do their own I/O at once (the
// far side gets the byte, the kit sees the answer) without a pump pass,
// and a per-pass check that asks the kit runs once a pass.
TEST_F(Kit, CallsRunNoPumpPass) {
    ASSERT_EQ(open_com1(), 0);
    int calls = 0;
    const pump::WatchId check = pump::every_pass([&] {  // a per-pass check that asks the kit
        ++calls;
        (void)ComLenTx();
        (void)ComLenRx();
    });
    ASSERT_EQ(ComPutc('x'), 0);
    ASSERT_EQ(ComWrite("y", 1), 1u);
    EXPECT_EQ(ComLenTx(), 0u) << "handed over in the call";
    EXPECT_EQ(calls, 0) << "no pass ran inside the calls";
    EXPECT_EQ(a.read_some(), "xy");
    a.write_all("z");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (ComLenRx() == 0 && std::chrono::steady_clock::now() < end) ::poll(nullptr, 0, 1);  // not the pump
    EXPECT_EQ(ComGetc(), 'z') << "read in the call";
    EXPECT_EQ(calls, 0);
    pump::wait(5);
    pump::unwatch(check);
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 10) << "each pass runs the check once";
}

TEST_F(Kit, NoModemLinesOnAPty) {
    ASSERT_EQ(open_com1(), 0);
    EXPECT_EQ(ComStatus(), 0);
    // The second read shows that the first left no delta bits behind.
    EXPECT_EQ(ComStatus(), 0);
}

}  // namespace

namespace {

// A UART's driver, which a pty cannot show: it holds `held` bytes when the
// test starts and sends them at `cps` until CTS drops `cts_drop_ms` later
// (never when negative).  `rc` and `raw` force the query's answer instead.
struct FakeDriver {
    int held = 0;
    std::int64_t cps = 960;
    std::int64_t start_ms = 0;
    std::int64_t cts_drop_ms = -1;
    bool forced = false;
    int rc = 0;
    int raw = 0;

    int queued() const {
        std::int64_t sending = pump::now_ms() - start_ms;
        // Sending time stops counting when CTS drops. With 4000 held and a drop at 1000 ms, 960
        // leave and 3040 stay for good.
        if (cts_drop_ms >= 0) sending = std::min(sending, cts_drop_ms);
        return static_cast<int>(std::max<std::int64_t>(held - sending * cps / 1000, 0));
    }
};

FakeDriver g_driver;

int ask_fake_driver(int, int* queued) {
    if (g_driver.forced) {
        *queued = g_driver.raw;
        // Mimics a failing ioctl. The count has been filled in all the same, so code that ignored
        // the return value would be caught using it.
        if (g_driver.rc != 0) errno = ENOTTY;
        return g_driver.rc;
    }
    *queued = g_driver.queued();
    return 0;
}

class KitOverUart : public Kit {
 protected:
    void SetUp() override {
        Kit::SetUp();
        pump::use_virtual_clock(0);
        g_driver = FakeDriver{};
        g_driver.start_ms = pump::now_ms();
        cport::set_driver_output_query(ask_fake_driver);
    }
    void TearDown() override {
        Kit::TearDown();
        cport::set_driver_output_query(nullptr);
    }
    // Virtual milliseconds the waiting close (link's close_port, which
    // waits in the pump while ComLenTx falls) takes.
    static std::int64_t timed_close() {
        const std::int64_t t0 = pump::now_ms();
        r8::close_port();
        return pump::now_ms() - t0;
    }
};

struct DriverAnswer {
    const char* name;
    int rc;
    int raw;
    unsigned counted;
};

// ComLenTx adds what the driver holds to the kit's queue; an answer it
// cannot use counts as nothing held.
TEST_F(KitOverUart, ComLenTxCountsWhatTheDriverStillHolds) {
    const DriverAnswer answers[] = {
        {"holds 1500", 0, 1500, 1500},
        {"holds nothing", 0, 0, 0},
        {"query fails", -1, 1500, 0},
        {"negative count", 0, -7, 0},
    };
    setenv("KORVANE_COM_PACED", "1", 1);  // the kit's queue then keeps its 64 bytes
    ASSERT_EQ(open_com1(4096, 64), 0);
    // 104 bytes at a standstill of the clock: 40 leave as a burst and 64 stay queued.
    for (unsigned i = 0; i < 64 + kPacedBurstChars; ++i) ASSERT_EQ(ComPutc('q'), 0);
    g_driver.forced = true;
    for (const auto& answer : answers) {
        g_driver.rc = answer.rc;
        g_driver.raw = answer.raw;
        // The kit's 64 bytes are in every total: 1500 held gives 1564, while a failed query or a
        // negative count gives plain 64.
        EXPECT_EQ(ComLenTx(), 64u + answer.counted) << answer.name;
    }
    ComFlushTx();
    g_driver.rc = 0;
    g_driver.raw = 300;
    EXPECT_EQ(ComLenTx(), 300u) << "the kit's queue empty, the driver's bytes still to go";
}

// What a UART's driver still holds leaves at the line's rate from now;
// the later of that and the kit's own count is the answer.
TEST_F(KitOverUart, TxDoneMsWaitsForWhatTheDriverHolds) {
    ASSERT_EQ(open_com1(), 0);
    const std::string command(11, 'c');
    ASSERT_EQ(ComWrite(command.data(), command.size()), command.size());
    EXPECT_EQ(ComTxDoneMs(), 12) << "the driver holds nothing: the kit's count";
    g_driver.held = 1500;
    g_driver.start_ms = pump::now_ms();
    EXPECT_EQ(ComTxDoneMs(), 1563) << "1500 characters at 960 a second";
    pump::sleep_ms(500);
    EXPECT_EQ(ComTxDoneMs(), 1563) << "the same moment as the driver sends";
    g_driver.forced = true;
    g_driver.rc = -1;
    g_driver.raw = 1500;
    EXPECT_EQ(ComTxDoneMs(), 12) << "a driver that cannot say: the kit's count";
}

struct CloseCase {
    const char* name;
    int held;
    std::int64_t cts_drop_ms;
    std::int64_t min_ms, max_ms;  // how long the close may take
    bool all_sent;
};

// The close follows the bytes still to go: a load far longer than the 2 s
// bound goes out whole, and the wait ends 2 s after the count last fell.
TEST_F(KitOverUart, CloseWaitsWhileOutputKeepsLeaving) {
    // Expected times: 5000 bytes at 960 a second take 5208 ms; without CTS the count never falls,
    // so 2000 ms; with CTS lost after 1000 ms, 1000 + 2000 = 3000 ms. The upper limits leave some
    // 50 to 60 ms of slack.
    const CloseCase cases[] = {
        {"5000 bytes at 960 a second", 5000, -1, 5208, 5260, true},
        {"no CTS at all", 4000, 0, 2000, 2060, false},
        {"CTS drops after 1 s", 4000, 1000, 3000, 3060, false},
        {"nothing held", 0, -1, 0, 0, true},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(open_com1(), 0) << c.name;
        g_driver.held = c.held;
        g_driver.cts_drop_ms = c.cts_drop_ms;
        // Restarted for each row, because the closes before it have moved the virtual clock on.
        g_driver.start_ms = pump::now_ms();
        const std::int64_t took = timed_close();
        EXPECT_GE(took, c.min_ms) << c.name;
        EXPECT_LE(took, c.max_ms) << c.name;
        EXPECT_EQ(g_driver.queued() == 0, c.all_sent) << c.name;
        EXPECT_FALSE(ComIsOpen()) << c.name;
    }
}

// The kit's own close does not wait: what is still pending is dropped.
TEST_F(KitOverUart, ComCloseAloneClosesAtOnce) {
    ASSERT_EQ(open_com1(), 0);
    g_driver.held = 4000;
    g_driver.start_ms = pump::now_ms();
    const std::int64_t t0 = pump::now_ms();
    ComClose();
    EXPECT_EQ(pump::now_ms() - t0, 0);
    EXPECT_FALSE(ComIsOpen());
}

TEST_F(KitOverUart, CloseGivesUpAtOnceWhenTheDriverCannotSay) {
    ASSERT_EQ(open_com1(), 0);
    g_driver.forced = true;
    // A failed query counts as nothing held and the kit's own queue is empty, so the close sees no
    // pending output despite the 4000.
    g_driver.rc = -1;
    g_driver.raw = 4000;
    EXPECT_EQ(timed_close(), 0);
}

// What the kit itself still queues (paced) also goes out before the close.
TEST_F(KitOverUart, CloseSendsThePacedQueueFirst) {
    setenv("KORVANE_COM_PACED", "1", 1);
    ASSERT_EQ(open_com1(4096, 4096), 0);
    const std::string load(600, 'L');
    for (char ch : load) ASSERT_EQ(ComPutc(ch), 0);
    const std::int64_t took = timed_close();
    // The first burst went at once; the rest at the line's rate.
    const std::int64_t line_ms = (600 - std::int64_t(kPacedBurstChars)) * 1000 / 960;
    EXPECT_GE(took, line_ms - 20);
    EXPECT_LE(took, line_ms + 60);
    const std::string got = a.read_some(20);
    EXPECT_EQ(got.size(), load.size());
    EXPECT_EQ(got.find_first_not_of('L'), std::string::npos);
}

// Unpaced, the pty takes every byte at once and says none is pending: the
// close must not throw away what the far side has not read yet.
TEST_F(Kit, CloseKeepsWhatTheFarSideHasNotReadYet) {
    ASSERT_EQ(open_com1(4096, 4096), 0);
    const std::string load(3000, 'U');
    for (char ch : load) ASSERT_EQ(ComPutc(ch), 0);
    // The count reaches 0 although the test has read nothing yet: the 3000 bytes are in the pty,
    // where ComClose must leave them.
    ASSERT_TRUE(pump_until([] { return ComLenTx() == 0; }));
    ComClose();
    const std::string got = a.read_some(20);
    EXPECT_EQ(got.size(), load.size());
    EXPECT_EQ(got.find_first_not_of('U'), std::string::npos);
}

}  // namespace

namespace {

// A process that holds the port and is ended by a signal gives the device
// its settings back before it goes, whichever signal it is.
TEST_F(Kit, ASignalThatEndsTheProcessGivesTheLineBack) {
    // By default each of these ends the process.
    const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM, SIGABRT};
    for (int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        const termios before = a.settings();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(ready[0]);
            if (ComOpen(kCom1, 12, 0x1A, 4096, 4096) != 0) _exit(3);
            // Turns CRTSCTS on, so the later comparison of c_cflag has a change to find undone.
            if (ComHandshake(kHandshakeCts, 0) != 0) _exit(4);
            // Sent once the port is open and configured, so the signal cannot arrive before there
            // is anything to restore.
            [[maybe_unused]] ssize_t n = ::write(ready[1], "r", 1);
            for (;;) pause();
        }
        ::close(ready[1]);
        char r = 0;
        // The parent has closed its writing end, so a child that exits early makes this read
        // return 0 and fail instead of hanging.
        ASSERT_EQ(::read(ready[0], &r, 1), 1);
        ::close(ready[0]);
        const termios held = a.settings();
        EXPECT_NE(held.c_lflag, before.c_lflag);  // the port was really taken
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);
        // The child has to die by the signal itself; restoring the line and then calling exit
        // would not satisfy this.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);  // it still ends by that signal
        // The test's own slave descriptor keeps the device alive after the child has gone, so its
        // settings can still be read.
        const termios after = a.settings();
        EXPECT_EQ(after.c_cflag, before.c_cflag);
        EXPECT_EQ(after.c_lflag, before.c_lflag);
        EXPECT_EQ(after.c_iflag, before.c_iflag);
        EXPECT_EQ(after.c_oflag, before.c_oflag);
        EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
    }
}

}  // namespace
