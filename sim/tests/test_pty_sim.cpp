// The simulator on a pty against the real serial kit, in one process.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

namespace {

constexpr unsigned kCom1 = 0xC3F8;

bool pump_until(const std::function<bool()>& pred, int seconds = 2) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pump::wait(2);
    }
    return true;
}

void send(const std::string& s) {
    for (char c : s) ASSERT_EQ(ComPutc(static_cast<unsigned char>(c)), 0);
}

class SimLink : public ::testing::Test {
 protected:
    void SetUp() override { pump::use_real_clock(); }
    void TearDown() override {
        ComClose();
        unsetenv("KORVANE_COM1");
        pump::use_real_clock();
    }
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
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 25; }));
    char rec[31];
    ComGets(rec, 23, '\n');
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
    const std::string channel = "F 7.25000VB\rA2\rG+\rAF\rW1\rM4\rBN\rNF\rSO\rPR\r31\r";
    send("PO\r" + channel);
    ASSERT_TRUE(pump_until([&] { return sim.received().size() == 3 + channel.size(); }));
    EXPECT_EQ(sim.received(), "PO\r" + channel);
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 14; }));
    char acks[32];
    ComGets(acks, 31, -1);
    EXPECT_STREQ(acks, "\n\r\n\n\n\n\n\n\n\n\n\n\r\n");
    const r8sim::Setup& s = sim.receiver().channel(31);
    EXPECT_EQ(r8sim::frequency_text(s.freq_10hz), " 7.25000");
    EXPECT_EQ(s.mode, r8sim::Mode::cw);
    EXPECT_EQ(s.blanker, r8sim::Blanker::narrow);
    EXPECT_TRUE(s.synchro);
}

TEST_F(SimLink, WithoutAcknowledgementsOnlyReadsAnswer) {
    r8sim::PtySim sim({.acks = false});
    open(sim);
    send("M1\rF10.00000 \rPR\r01\rID\r");
    ASSERT_TRUE(pump_until([] { return ComLenRx() >= 4; }));
    pump::wait(20);
    char buf[16];
    ComGets(buf, 15, -1);
    EXPECT_STREQ(buf, "R8\r\n");
}

TEST_F(SimLink, PortClosedAndReopenedKeepsTheLine) {
    r8sim::PtySim sim;
    open(sim);
    send("M2\r");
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
    sim.inject(std::string("\x00\xff garbage", 10));
    ASSERT_TRUE(pump_until([] { return ComLenRx() == 10; }));
    ComFlushRx();
    sim.hang_up();
    EXPECT_TRUE(pump_until([] { return !ComIsOpen(); }));
    EXPECT_EQ(ComPutc('x'), -1);
}

TEST_F(SimLink, NoisyAnswersNeverOverrunTheReader) {
    r8sim::PtySim sim({.noise = 0.5, .seed = 11});
    open(sim);
    for (int i = 0; i < 40; ++i) send("RA\r");
    ASSERT_TRUE(pump_until([&] { return sim.received().size() == 120 && sim.pending_output() == 0; }));
    pump::wait(20);
    while (ComLenRx() > 0) {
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
    EXPECT_EQ(text.find(".") , 8u) << "seconds and milliseconds since the start";
}

TEST_F(SimLink, TraceThatCannotBeWrittenIsReportedAndStops) {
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
        ASSERT_TRUE(pump_until([] { return ComLenRx() >= 8; })) << "the line goes on without its trace";
        EXPECT_EQ(sim.trace_error(), ENOSPC);
    }
    std::fclose(full);
}

// With pacing, 960 characters a second each way: the program's own
// transmit queue fills and drains at the line's rate (virtual clock).
TEST_F(SimLink, PacedLineFillsTheTransmitQueue) {
    pump::use_virtual_clock(0);
    r8sim::PtySim sim({.paced = true});
    open(sim);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) accepted += ComPutc(i % 2 ? '\r' : 'X') == 0;
    EXPECT_EQ(accepted, 4096 + static_cast<int>(kPacedBurstChars)) << "the queue is full: the rest is refused";
    const std::int64_t t0 = pump::now_ms();
    pump::sleep_ms(500);
    EXPECT_EQ(pump::now_ms() - t0, 500);
    // 480 characters of line time, handed over a burst at a time.
    const unsigned sent = 4096 - ComLenTx();
    EXPECT_GE(sent, 480u - kPacedBurstChars);
    EXPECT_LE(sent, 490u);
    EXPECT_GE(sim.received().size() + 20, sent) << "the simulator reads at the same pace";
    EXPECT_LE(sim.received().size(), kPacedBurstChars + sent);
}

TEST_F(SimLink, PacedAnswerTakesItsTime) {
    pump::use_virtual_clock(0);
    r8sim::PtySim sim({.paced = true});
    open(sim);
    for (int i = 0; i < 10; ++i) send("RA\r");
    pump::sleep_ms(100);
    const unsigned early = ComLenRx();
    EXPECT_GE(early, 80u) << "250 characters take 260 ms at 960 a second";
    EXPECT_LE(early, 130u);
    pump::sleep_ms(300);
    EXPECT_EQ(ComLenRx(), 250u);
}

}  // namespace
