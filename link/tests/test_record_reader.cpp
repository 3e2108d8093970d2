// The one record reader over a pty with the real serial kit: records are
// decoded once, handed to the panel once each and in order whoever read
// them first, flushed with the queue, given to subscribers, read by the pump
// when asked; and whether the line is between two of our commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/commands.h"
#include "link/record_stream.h"
#include "link/status_record.h"
#include "pty_port.h"
#include "pump/pump.h"

namespace {

const std::string kRecA = "*12 28998  15.00500 mHz\r\n";
const std::string kRecB = " 07 00400   7.12345#mHz\r\n";
const std::string kRecC = " 00 3:24<  09.99999 mHz\r\n";

std::string text_of(const std::string& record) { return record.substr(0, 23); }

class RecordReader : public linktest::PtyPort {
  protected:
    void SetUp() override {
        PtyPort::SetUp();
        id_ = r8::subscribe_records([this](const r8::TakenRecord& r) { seen_.push_back(r); });
    }
    void TearDown() override {
        r8::unsubscribe_records(id_);
        r8::read_records_in_pump(false);
        PtyPort::TearDown();
    }
    // The texts the panel's take_status_line hands over now, in order.
    std::vector<std::string> panel_takes() {
        std::vector<std::string> out;
        char buf[r8::kStatusBufferSize];
        for (int guard = 0; guard < 500; ++guard) {
            const r8::LineTaken t = r8::take_status_line(buf);
            if (t == r8::LineTaken::kNothing) break;
            if (t == r8::LineTaken::kRecord) out.emplace_back(buf);
        }
        return out;
    }
    std::vector<std::string> seen_texts() const {
        std::vector<std::string> out;
        for (const r8::TakenRecord& r : seen_) out.emplace_back(r.text);
        return out;
    }
    int id_ = 0;
    std::vector<r8::TakenRecord> seen_;
};

TEST_F(RecordReader, ThePanelsTakeGoesThroughTheReader) {
    pump::advance_ms(1234);
    arrive(kRecA);
    const r8::TakenRecord* before = r8::latest_record();
    const std::uint64_t seq = before ? before->seq : 0;

    r8::TakenRecord taken;
    ASSERT_EQ(r8::take_status_record(taken), r8::LineTaken::kRecord);
    EXPECT_STREQ(taken.text, "*12 28998  15.00500 mHz");
    EXPECT_EQ(taken.seq, seq + 1);
    EXPECT_EQ(taken.taken_ms, pump::now_ms());
    EXPECT_EQ(taken.status.mode, r8::Mode::kCw);
    EXPECT_EQ(taken.status.vfo, r8::Vfo::kA);

    ASSERT_EQ(seen_.size(), 1u);
    EXPECT_EQ(seen_[0].seq, taken.seq);
    ASSERT_NE(r8::latest_record(), nullptr);
    EXPECT_EQ(r8::latest_record()->seq, taken.seq);
    EXPECT_STREQ(r8::latest_record()->text, taken.text);
}

TEST_F(RecordReader, RecordsReadFirstForOthersReachThePanelOnceInOrder) {
    arrive(kRecA + "\n" + kRecB);
    EXPECT_TRUE(r8::read_records());
    EXPECT_EQ(r8::rx_waiting(), 2u);  // B's line end
    EXPECT_FALSE(r8::read_records());
    EXPECT_EQ(r8::rx_waiting(), 2u);
    arrive(kRecC);
    EXPECT_EQ(panel_takes(), (std::vector<std::string>{text_of(kRecA), text_of(kRecB), text_of(kRecC)}));
    EXPECT_EQ(seen_texts(), (std::vector<std::string>{text_of(kRecA), text_of(kRecB), text_of(kRecC)}));
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[1].seq, seen_[0].seq + 1);
    EXPECT_EQ(seen_[2].seq, seen_[1].seq + 1);
    EXPECT_STREQ(r8::latest_record()->text, text_of(kRecC).c_str());
    EXPECT_TRUE(panel_takes().empty());
}

TEST_F(RecordReader, LinesWithoutTheRecordsFormAreDroppedForEveryone) {
    const std::string noise[] = {
        "X56 04400   7.12345 mHz\r\n",
        "*12 28998  15.0\x1a" "500 mHz\r\n",
        "*12 /@/@/  15.00500 mHz\r\n",
        "*1\x0b 28998  15.00500 mHz\r\n",
    };
    arrive(kRecA);
    ASSERT_EQ(panel_takes(), std::vector<std::string>{text_of(kRecA)});
    for (const std::string& n : noise) {
        SCOPED_TRACE(n);
        arrive(n);
        char buf[r8::kStatusBufferSize] = "kept";
        EXPECT_EQ(r8::take_status_line(buf), r8::LineTaken::kShortLine);
        EXPECT_STREQ(buf, "kept");
        arrive(n);
        EXPECT_FALSE(r8::read_records());
        EXPECT_STREQ(r8::latest_record()->text, text_of(kRecA).c_str());
    }
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_TRUE(panel_takes().empty());
}

TEST_F(RecordReader, AFlushThrowsAwayRecordsThePanelHasNotTaken) {
    arrive(kRecA + kRecB);
    ASSERT_TRUE(r8::read_records());
    r8::rx_flush();
    EXPECT_TRUE(panel_takes().empty());
    // What arrives after the flush is the panel's again.
    arrive(kRecC);
    ASSERT_TRUE(r8::read_records());
    EXPECT_EQ(panel_takes(), std::vector<std::string>{text_of(kRecC)});
    EXPECT_EQ(seen_.size(), 3u);
}

TEST_F(RecordReader, ThePumpReadsRecordsOnlyWhenAsked) {
    // Off: the bytes wait in the queue for the panel, as they always did.
    arrive(kRecA);
    for (int i = 0; i < 10; ++i) pump::wait(5);
    EXPECT_EQ(r8::rx_waiting(), kRecA.size());
    EXPECT_TRUE(seen_.empty());
    r8::rx_flush();

    // On: a subscriber gets each record while nobody polls.
    r8::read_records_in_pump(true);
    put(kRecA + kRecB);
    for (int i = 0; i < 200 && seen_.size() < 2; ++i) pump::wait(5);
    EXPECT_EQ(seen_texts(), (std::vector<std::string>{text_of(kRecA), text_of(kRecB)}));
    // The last record's line end is left for whoever waits for it.
    EXPECT_EQ(r8::rx_waiting(), 2u);
    // The panel's next takes still see each of them once.
    EXPECT_EQ(panel_takes(), (std::vector<std::string>{text_of(kRecA), text_of(kRecB)}));

    r8::read_records_in_pump(false);
    arrive(kRecC);
    for (int i = 0; i < 10; ++i) pump::wait(5);
    EXPECT_EQ(r8::rx_waiting(), kRecC.size());
    EXPECT_EQ(seen_.size(), 2u);
}

TEST_F(RecordReader, ThePanelsBacklogIsBounded) {
    // Far more records than the receive queue could ever hold for the
    // panel: the oldest go, the newest stay, in order.
    const int kRounds = 30, kPerRound = 10;
    for (int round = 0; round < kRounds; ++round) {
        std::string burst;
        for (int i = 0; i < kPerRound; ++i) {
            char rec[32];
            std::snprintf(rec, sizeof rec, " %02d 00000  01.%05d mHz\r\n", i, round);
            burst += rec;
        }
        arrive(burst);
        ASSERT_TRUE(r8::read_records());
    }
    const std::vector<std::string> got = panel_takes();
    const std::size_t cap = r8::kRxQueueSize / r8::kRecordLength + 1;
    ASSERT_EQ(got.size(), cap);
    EXPECT_EQ(got.back(), std::string(" 09 00000  01.00029 mHz"));
    EXPECT_EQ(seen_.size(), static_cast<std::size_t>(kRounds * kPerRound));
}

TEST_F(RecordReader, SubscribersComeAndGo) {
    int calls = 0;
    int self = 0;
    self = r8::subscribe_records([&](const r8::TakenRecord&) {
        ++calls;
        r8::unsubscribe_records(self);  // once is enough
    });
    arrive(kRecA + kRecB);
    ASSERT_TRUE(r8::read_records());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen_.size(), 2u);
    r8::unsubscribe_records(id_);
    arrive(kRecC);
    EXPECT_TRUE(r8::read_records());
    EXPECT_EQ(seen_.size(), 2u);
}

TEST_F(RecordReader, BetweenCommandsOnlyAfterACompleteCommand) {
    struct Row {
        const char* what;
        r8::Command c;
        bool between;
    };
    const Row rows[] = {
        {"the status request", r8::cmd::kStatusRequest, true},
        {"memory mode's bare C (what follows is a command of its own)", r8::cmd::kEnterMemory, true},
        {"a channel step after it", r8::cmd::kChannelUp, true},
        {"the loader's frequency", r8::cmd::loader_frequency("15.00500"), false},
        {"the mode command after it", r8::cmd::set(r8::Mode::kUsb), true},
        {"the store command", r8::cmd::store('0', '7'), true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        r8::send(r.c);
        EXPECT_EQ(r8::between_commands(), r.between);
    }
    // A key passed through is the start of a command the receiver holds.
    r8::send_char('4');
    EXPECT_FALSE(r8::between_commands());
    r8::send(r8::cmd::kStatusRequest);
    EXPECT_TRUE(r8::between_commands());
    EXPECT_EQ(sent(), "RA\rCU\rF15.00500M1\rPR\r07\r4RA\r");
}

TEST_F(RecordReader, ASendWithRoomRunsNoPumpPass) {
    // Only waits run the pump: nothing else can run in the middle of a send.
    int passes = 0;
    const pump::WatchId w = pump::every_pass([&] { ++passes; });
    r8::send(r8::cmd::frequency("14.23000"));
    pump::unwatch(w);
    EXPECT_EQ(passes, 0);
    EXPECT_FALSE(r8::sending());
    EXPECT_TRUE(r8::between_commands());
    EXPECT_EQ(sent(), "F14.23000 \r");
}

}  // namespace

namespace {

// A paced line (the kit hands bytes over at the line's rate) whose transmit
// queue fills: a command is queued whole or not at all, never cut.
class FullQueue : public linktest::PtyPort {
  protected:
    void SetUp() override {
        setenv("KORVANE_COM_PACED", "1", 1);
        PtyPort::SetUp();
    }
    void TearDown() override {
        PtyPort::TearDown();
        unsetenv("KORVANE_COM_PACED");
    }
};

TEST_F(FullQueue, ACommandIsQueuedWholeOrNotAtAll) {
    const r8::Command set = r8::cmd::frequency("14.23000");
    int queued = 0;
    while (r8::try_send(set)) ++queued;
    ASSERT_GT(queued, 0);
    EXPECT_LT(ComTxRoom(), set.size());
    EXPECT_TRUE(r8::between_commands());
    // The panel's own command waits for room instead of being dropped.
    r8::send(r8::cmd::kStatusRequest);
    std::string line;
    for (int i = 0; i < 2000 && line.size() < queued * set.size() + 3; ++i) line += sent();
    std::string want;
    for (int i = 0; i < queued; ++i) want += set.text();
    want += "RA\r";
    EXPECT_EQ(line, want);
}

TEST_F(FullQueue, NotBetweenCommandsWhileOneWaitsForRoom) {
    // The panel's command waits in the pump for room: code run by that wait
    // (a network client's send) sees the line taken and holds back.
    const r8::Command set = r8::cmd::frequency("14.23000");
    while (r8::try_send(set)) {
    }
    std::vector<bool> between, sending;
    const pump::WatchId w = pump::every_pass([&] {
        between.push_back(r8::between_commands());
        sending.push_back(r8::sending());
    });
    r8::send(r8::cmd::kStatusRequest);
    pump::unwatch(w);
    ASSERT_FALSE(between.empty());
    for (std::size_t i = 0; i < between.size(); ++i) {
        EXPECT_FALSE(between[i]) << i;
        EXPECT_TRUE(sending[i]) << i;
    }
    EXPECT_FALSE(r8::sending());
    EXPECT_TRUE(r8::between_commands());
}

}  // namespace
