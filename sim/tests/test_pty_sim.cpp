// The simulator on a pty against the real serial kit, in one process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

namespace {

// Passed to ComOpen throughout these tests, with KORVANE_COM1 already pointing at the simulator's
// device.
constexpr unsigned kCom1 = 0xC3F8;

// Waits inside the pump and not in a plain sleep, so that watched descriptors are served between
// two checks. The condition is tested before the deadline is: one that already holds returns at
// once, and one that comes true in the last wait still counts. The deadline runs on the steady
// clock, whatever clock the pump uses.
bool pump_until(const std::function<bool()>& pred, int seconds = 2) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump::wait(2);
    }
    return true;
}

// The cast keeps bytes from 0x80 up from turning into negative values. A failed ASSERT returns
// from this function only, so the test that called it goes on.
void send(const std::string& s) {
    for (char c : s) ASSERT_EQ(ComPutc(static_cast<unsigned char>(c)), 0);
}

// Each test creates its own PtySim and hands it to open(). The simulator is a local of the test
// body, so it is already destroyed when TearDown closes the port, unless the test closed it
// earlier.
class SimLink : public ::testing::Test {
 protected:
    void SetUp() override { pump::use_real_clock(); }
    // Runs after a failed ASSERT too, so neither an open port, the variable nor a virtual clock
    // leaks into the next test of this process.
    void TearDown() override {
        ComClose();
        unsetenv("KORVANE_COM1");
        pump::use_real_clock();
    }
    // The variable must be set before ComOpen, which is told of the simulator's device in no other
    // way. The queue sizes of 4096 matter to PacedLineFillsTheTransmitQueue, which counts how many
    // characters fit.
    void open(r8sim::PtySim& sim) {
        ASSERT_TRUE(sim.ok());
        setenv("KORVANE_COM1", sim.device_path().c_str(), 1);
        ASSERT_EQ(ComOpen(kCom1, 12, 0x1A, 4096, 4096), 0);
        ASSERT_EQ(ComHandshake(0x12, 3072), 0);
    }
};

TEST_F(SimLink, StatusRequestGivesTheRecordAsThePollReadsIt) {
    r8sim::PtySim sim;
    open(sim);
    sim.receiver().set_signal(true);
    send("RA\r");
    // 23 characters of record and then CR LF make 25.
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 25; }));
    char rec[31];
    // The limit of 23 ends this read just before the CR, so the line end is left for the next
    // read, which stops at its LF.
    ComGets(rec, 23, '\n');
    // The "#" before mHz comes from set_signal(true); without a signal a blank stands there.
    EXPECT_STREQ(rec, " 00 302<8  15.00000#mHz");
    char rest[31];
    ComGets(rest, 23, '\n');
    EXPECT_STREQ(rest, "\r\n");
    EXPECT_EQ(sim.received(), "RA\r");
}

TEST_F(SimLink, LoaderChannelsAreStoredAndAcknowledged) {
    r8sim::PtySim sim;
    open(sim);
    sim.receiver().set_power(false);
    // The first line holds two commands, the frequency and VB, and the last two lines are one
    // store: PR, then the channel number.
    const std::string channel = "F 7.25000VB\rA2\rG+\rAF\rW1\rM4\rBN\rNF\rSO\rPR\r31\r";
    send("PO\r" + channel);
    ASSERT_TRUE(pump_until([&] { return sim.received().size() == 3 + channel.size(); }));
    EXPECT_EQ(sim.received(), "PO\r" + channel);
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 14; }));
    char acks[32];
    ComGets(acks, 31, -1);
    // PO gives LF, the frequency CR LF and the VB behind it LF; the eight commands from A2 to SO
    // give LF each, and PR with its number gives one CR LF. That is 1 + 2 + 1 + 8 + 2 = 14
    // characters. The -1 in the read matches no character, so the line feeds don't cut it short.
    EXPECT_STREQ(acks, "\n\r\n\n\n\n\n\n\n\n\n\n\r\n");
    const r8sim::Setup& s = sim.receiver().channel(31);
    EXPECT_EQ(r8sim::frequency_text(s.freq_10hz), " 7.25000");
    EXPECT_EQ(s.mode, r8sim::Mode::kCw);
    EXPECT_EQ(s.blanker, r8sim::Blanker::kNarrow);
    EXPECT_TRUE(s.synchro);
}

TEST_F(SimLink, WithoutAcknowledgementsOnlyReadsAnswer) {
    r8sim::PtySim sim({.acks = false});
    open(sim);
    send("M1\rF10.00000 \rPR\r01\rID\r");
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 4; }));
    // The four characters waited for are the whole ID answer; the extra time lets anything sent
    // after it arrive and spoil the comparison.
    pump::wait(20);
    char buf[16];
    ComGets(buf, 15, -1);
    EXPECT_STREQ(buf, "R8\r\n");
}

TEST_F(SimLink, PortClosedAndReopenedKeepsTheLine) {
    r8sim::PtySim sim;
    open(sim);
    send("M2\r");
    // M2's one-character acknowledgement has to be in before the port closes. If it came after the
    // reopen, it would stand in front of the RM answer and the read up to LF would return it
    // alone.
    ASSERT_TRUE(pump_until([] { return ComLenRx() == 1; }));
    ComClose();
    ASSERT_EQ(ComOpen(kCom1, 12, 0x1A, 4096, 4096), 0);
    send("RM\r");
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 7; }));
    char buf[16];
    ComGets(buf, 15, '\n');
    EXPECT_STREQ(buf, "30048\r\n") << "LSB kept across the reopen";
}

TEST_F(SimLink, InjectedBytesAndHangUp) {
    r8sim::PtySim sim;
    open(sim);
    // The length is given because the first byte is NUL, which would otherwise end the string at
    // once: 2 bytes, a blank and 7 letters make 10.
    sim.inject(std::string("\x00\xff garbage", 10));
    ASSERT_TRUE(pump_until([] { return ComLenRx() == 10; }));
    ComFlushRx();
    sim.hang_up();
    // Nobody calls ComClose here: the kit has to notice the hang-up while the pump runs and close
    // the port itself.
    EXPECT_TRUE(pump_until([] { return !ComIsOpen(); }));
    EXPECT_EQ(ComPutc('x'), -1);
}

TEST_F(SimLink, NoisyAnswersNeverOverrunTheReader) {
    // A fixed seed keeps the noise the same from run to run, so a failure can be repeated.
    r8sim::PtySim sim({.noise = 0.5, .seed = 11});
    open(sim);
    for (int i = 0; i < 40; ++i) send("RA\r");
    // 40 requests of 3 bytes make 120. Waiting also for the output to drain ensures that the reads
    // below see the answers to all of them.
    ASSERT_TRUE(pump_until([&] { return sim.received().size() == 120 && sim.pending_output() == 0; }));
    pump::wait(20);
    while (ComLenRx() > 0) {
        // 23 characters and the terminator fill 24 bytes; the 8 behind them are filled with "#" so
        // that a write past the limit shows.
        char buf[24 + 8];
        std::memset(buf, '#', sizeof buf);
        ComGets(buf, 23, '\n');
        EXPECT_LE(std::strlen(buf), 23u);
        EXPECT_EQ(buf[25], '#');
    }
}

TEST_F(SimLink, TraceRecordsBothDirectionsWithTimes) {
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    {
        // The inner block destroys the simulator before the file is read back and closed, as it
        // holds the same stream.
        r8sim::PtySim sim({.trace = trace});
        open(sim);
        send("ID\r");
        ASSERT_TRUE(pump_until([] { return ComLenRx() >= 4; }));
        ComClose();
    }
    std::rewind(trace);
    std::string text;
    char line[128];
    while (std::fgets(line, sizeof line, trace)) text += line;
    std::fclose(trace);
    EXPECT_NE(text.find("in  \"ID\\r\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("out \"R8\\r\\n\"\n"), std::string::npos) << text;
    // The first point in the text is the one in the first time stamp, so the seconds take eight
    // columns.
    EXPECT_EQ(text.find(".") , 8u) << "seconds and milliseconds since the start";
}

TEST_F(SimLink, TraceThatCannotBeWrittenIsReportedAndStops) {
    // /dev/full opens normally and fails writes with ENOSPC, so the error can't show before
    // something is traced.
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    {
        r8sim::PtySim sim({.trace = full});
        open(sim);
        EXPECT_EQ(sim.trace_error(), 0);
        send("ID\r");
        ASSERT_TRUE(pump_until([] { return ComLenRx() >= 4; }));
        EXPECT_EQ(sim.trace_error(), ENOSPC);
        send("ID\r");
        // Nothing was read in between, so 8 is the first answer of 4 characters plus the second.
        ASSERT_TRUE(pump_until([] { return ComLenRx() >= 8; })) << "the line goes on without its trace";
        EXPECT_EQ(sim.trace_error(), ENOSPC);
    }
    std::fclose(full);
}

// With pacing, 960 characters a second each way: the program's own
// transmit queue fills and drains at the line's rate (virtual clock).
TEST_F(SimLink, PacedLineFillsTheTransmitQueue) {
    // Switched before the simulator and the port are created, so that both start on virtual time.
    pump::use_virtual_clock(0);
    r8sim::PtySim sim({.paced = true});
    open(sim);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) accepted += ComPutc(i % 2 ? '\r' : 'X') == 0;
    // One burst has already left the queue for the line, which makes room for that many characters
    // beyond the 4096.
    EXPECT_EQ(accepted, 4096 + static_cast<int>(kPacedBurstChars)) << "the queue is full: the rest is refused";
    const std::int64_t t0 = pump::now_ms();
    pump::sleep_ms(500);
    EXPECT_EQ(pump::now_ms() - t0, 500);
    // 480 characters of line time, handed over a burst at a time.
    const unsigned sent = 4096 - ComLenTx();
    // 500 ms at 960 a second are 480 characters. The last burst may not have been handed over yet,
    // hence the lower bound.
    EXPECT_GE(sent, 480u - kPacedBurstChars);
    EXPECT_LE(sent, 490u);
    EXPECT_GE(sim.received().size() + 20, sent) << "the simulator reads at the same pace";
    // The burst that left before t0 is missing from sent but may have been received, so it is
    // added here.
    EXPECT_LE(sim.received().size(), kPacedBurstChars + sent);
}

TEST_F(SimLink, PacedAnswerTakesItsTime) {
    pump::use_virtual_clock(0);
    r8sim::PtySim sim({.paced = true});
    open(sim);
    for (int i = 0; i < 10; ++i) send("RA\r");
    pump::sleep_ms(100);
    // 100 ms are 96 slots, and the first three carry the first request in, so about 90 characters
    // are expected; the bounds leave room for bursts.
    const unsigned early = ComLenRx();
    EXPECT_GE(early, 80u) << "250 characters take 260 ms at 960 a second";
    EXPECT_LE(early, 130u);
    pump::sleep_ms(300);
    // 400 ms have passed in all, more than the 250 characters need, so the count must be exact.
    EXPECT_EQ(ComLenRx(), 250u);
}

// The program's side of the line without the serial kit: every byte the
// simulator sends, with the (virtual) time the pump saw it come.
class LineWatcher {
 public:
    struct Byte {
        std::int64_t us;
        char c;
    };
    // The device is put in raw mode, or the terminal layer would echo the answers back and
    // translate CR and LF. O_NONBLOCK lets take() read until nothing is left. Call ok() to learn
    // whether the open worked.
    explicit LineWatcher(const r8sim::PtySim& sim) {
        fd_ = ::open(sim.device_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        termios t{};
        if (fd_ >= 0 && tcgetattr(fd_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
        watch_ = pump::watch(pump::FdWatch{.fd = fd_,
                                           .want_read = nullptr,
                                           .want_write = nullptr,
                                           .on_readable = [this] { take(); },
                                           .on_writable = nullptr,
                                           .on_error = nullptr});
    }
    // The watch goes first, so the pump never holds a descriptor that is closed or already used
    // for something else.
    ~LineWatcher() {
        pump::unwatch(watch_);
        if (fd_ >= 0) ::close(fd_);
    }
    // The watch's callback holds this object's address, so a copy would share the descriptor and
    // the watch with it.
    LineWatcher(const LineWatcher&) = delete;
    LineWatcher& operator=(const LineWatcher&) = delete;

    bool ok() const { return fd_ >= 0; }
    void send(std::string_view bytes) {
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    const std::vector<Byte>& bytes() const { return got_; }
    std::string text() const {
        std::string t;
        for (const Byte& b : got_) t += b.c;
        return t;
    }
    // Called with the count of bytes so far, after each read.
    std::function<void(std::size_t)> on_byte;

 private:
    // Reads until the descriptor has nothing more and stamps each byte with the pump's time. The
    // callback runs for each byte, even when one read brought several, so a test that waits for an
    // exact count can't miss it. It may send from there.
    void take() {
        char buf[64];
        ssize_t n;
        while ((n = ::read(fd_, buf, sizeof buf)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                got_.push_back({pump::now_us(), buf[i]});
                if (on_byte) on_byte(got_.size());
            }
        }
    }
    int fd_ = -1;
    pump::WatchId watch_ = 0;
    std::vector<Byte> got_;
};

// Microseconds of k character slots at 960 a second.
std::int64_t slots_us(std::int64_t k) { return (k * 1'000'000 + 959) / 960; }

// For tests that time the line to the microsecond through a LineWatcher; the clock is virtual, so
// the load of the machine doesn't change the times.
class PacedLine : public ::testing::Test {
 protected:
    void SetUp() override { pump::use_virtual_clock(0); }
    void TearDown() override { pump::use_real_clock(); }
};

// Every byte of an answer goes one slot after the one before: no burst
// at the start, no gap anywhere.
TEST_F(PacedLine, EveryAnswerByteOneSlotAfterThePrevious) {
    r8sim::PtySim sim({.paced = true});
    ASSERT_TRUE(sim.ok());
    LineWatcher line(sim);
    ASSERT_TRUE(line.ok());
    const std::int64_t sent_us = pump::now_us();
    line.send("RA\r");
    pump::sleep_ms(100);
    ASSERT_EQ(line.text(), " 00 302<8  15.00000 mHz\r\n");
    const auto& b = line.bytes();
    // slots_us rounds up to whole microseconds: 4 slots are 4,000,000 / 960 = 4166.67, so 4167.
    EXPECT_EQ(b.front().us - sent_us, slots_us(4))
        << "the CR is through at the end of the third slot, the answer's first byte at the end of the fourth";
    for (std::size_t i = 1; i < b.size(); ++i) {
        SCOPED_TRACE(i);
        // Rounded slot ends lie 1041 or 1042 us apart: slots 1, 2 and 3 end at 1042, 2084 and
        // 3125. So one microsecond less than slots_us(1) is allowed.
        EXPECT_GE(b[i].us - b[i - 1].us, slots_us(1) - 1);
        EXPECT_LE(b[i].us - b[i - 1].us, slots_us(1));
    }
    // 25 bytes have 24 gaps, exactly 25,000 us. The rounding of single gaps must not add up over
    // the answer.
    EXPECT_EQ(b.back().us - b.front().us, slots_us(24));
}

// The received side: the simulator takes what the program wrote at once
// a character per slot.
TEST_F(PacedLine, TakesWhatTheProgramSentOneCharacterPerSlot) {
    // Without acknowledgements these commands send nothing back, so only the receiving side is
    // timed.
    r8sim::PtySim sim({.acks = false, .paced = true});
    ASSERT_TRUE(sim.ok());
    LineWatcher line(sim);
    const std::string commands = "M1\rM2\rW1\rAF\rBN\rVB\rA2\rNO\rSO\rM4\r";
    line.send(commands);
    std::vector<std::int64_t> taken_us;
    std::int64_t start_us = -1;
    const std::int64_t end = pump::now_us() + 100'000;
    while (pump::now_us() < end && taken_us.size() < commands.size()) {
        pump::wait(1);
        // Notes when each byte was first seen. Bytes found in the same round would share one time,
        // so a simulator that took two at once fails the comparison below.
        while (taken_us.size() < sim.received().size()) {
            if (start_us < 0) start_us = pump::now_us();
            taken_us.push_back(pump::now_us());
        }
    }
    ASSERT_EQ(sim.received(), commands);
    for (std::size_t i = 0; i < taken_us.size(); ++i)
        EXPECT_EQ(taken_us[i] - start_us, slots_us(static_cast<std::int64_t>(i) + 1) - slots_us(1)) << i;
    // M4 is the last command, so the mode also shows that the paced bytes were understood to the
    // end.
    EXPECT_EQ(sim.receiver().setup().mode, r8sim::Mode::kCw);
}

// A command that arrives while the previous answer is going out (or just
// as it ends) is answered straight after it: the next byte one slot after
// the last, or as soon as the command's CR is taken, never held.
TEST_F(PacedLine, CommandDuringAnAnswerIsAnsweredRightAfterIt) {
    struct Case {
        const char* name;
        std::size_t sent_after;  // bytes of the first answer seen when the second RA goes
    };
    const Case cases[] = {
        {"after the first byte", 1},
        {"in the middle", 12},
        {"its CR is taken with the last byte", 23},
        {"its CR is taken in the slot after the last byte", 24},
        {"just after the answer ended", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        r8sim::PtySim sim({.paced = true});
        ASSERT_TRUE(sim.ok());
        LineWatcher line(sim);
        std::int64_t second_us = -1;
        // Runs inside the pump while sleep_ms waits below, and sends once, as the count passes
        // sent_after a single time.
        line.on_byte = [&](std::size_t n) {
            if (n == c.sent_after) {
                second_us = pump::now_us();
                line.send("RA\r");
            }
        };
        line.send("RA\r");
        pump::sleep_ms(200);
        // Two answers of 25; checked first because the indexes 24 and 25 below rely on it.
        ASSERT_EQ(line.bytes().size(), 50u);
        ASSERT_GE(second_us, 0);
        const auto& b = line.bytes();
        // Its CR is through three slots after it was sent.  A line still
        // busy then carries the answer's first byte right after the last
        // one; an idle line in the slot after the CR.
        const std::int64_t cr_us = second_us + slots_us(3);
        // The later of two moments decides: the line free again, or the CR taken. With sent_after
        // 12 the last byte comes 13 slots after the request and the CR 3 slots, so the second
        // answer starts at slot 14. With 25 the line is idle, and it starts between the third and
        // the fourth slot.
        const std::int64_t start = std::max(b[24].us + slots_us(1) - 1, cr_us);
        EXPECT_GE(b[25].us, start);
        EXPECT_LE(b[25].us, std::max(b[24].us + slots_us(1), cr_us + slots_us(1)));
        for (std::size_t i = 1; i < b.size(); ++i)
            if (i != 25) {
                // Index 25 is the step between the two answers and may be longer than a slot;
                // within an answer no gap may be. The loop below allows no step shorter than a
                // slot, that one included.
                EXPECT_LE(b[i].us - b[i - 1].us, slots_us(1)) << i;
            }
        for (std::size_t i = 1; i < b.size(); ++i) EXPECT_GE(b[i].us - b[i - 1].us, slots_us(1) - 1) << i;
    }
}

}  // namespace
