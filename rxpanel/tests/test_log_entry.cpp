// ALT-D end to end: the memo box, the record the receiver sends, the line
// that reaches QSL.LOG, and what the operator sees when it cannot be written.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "rxpanel/tests/panel_fixture.h"
#include "rxpanel/tests/test_dialogs_watch.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "rxpanel/network_port.h"

using namespace winlib;
using namespace rxpanel;

namespace fs = std::filesystem;

namespace {

using dialogtest::TextWatch;
using paneltest::PanelTest;

// The receiver's setup that sends the digits 2 8 9 9 8: AGC fast, blanker
// off, preamplifier, notch off, CW on antenna 2, 1.8 kHz, VFO A, synchro off.
const r8sim::Setup kChannel12CwSetup{
    .freq_10hz = 1500500,
    .mode = r8sim::Mode::kCw,
    .bandwidth = r8sim::Bandwidth::k1_8,
    .agc = r8sim::Agc::kFast,
    .gain = r8sim::Gain::kPreamp,
    .blanker = r8sim::Blanker::kOff,
    .vfo = r8sim::Vfo::kA,
    .antenna = r8sim::Antenna::k2,
    .notch = false,
    .synchro = false,
};

// Everything after the time stamp of that setup's line with the memo Test
// (notch "F": the value 8 has bit 1 clear).
const std::string kChannel12CwTail = " 12  15.00500  A 2 P F 1.8 C O F F Test" + std::string(22, ' ');

std::vector<std::string> log_lines() { return paneltest::file_lines("QSL.LOG"); }

// "MM-DD-YYYY hh:mm:ss" as the line writes the system clock.
std::string stamp_now() {
    dosdate_t d{};
    dostime_t t{};
    get_date(&d);
    get_time(&t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d %02d:%02d:%02d", d.month, d.day, d.year, t.hour, t.minute,
                  t.second);
    return buf;
}

class LogEntry : public PanelTest {
  protected:
    void finish() {
        drive().key(kbd::alt('X'));
        drive().key(kbd::kEnter);
    }
    // The receiver in memory mode on channel 12 with that setup: "*12".
    void channel12_cw_receiver() {
        auto& rx = sim().receiver();
        rx.set_setup(kChannel12CwSetup);
        rx.set_memory_mode(true);
        rx.set_current_channel(12);
    }
    void memo(const std::string& typed, std::uint16_t end = kbd::kEnter) {
        drive().key(kbd::alt('D'));
        drive().keys(typed);
        drive().key(end);
    }
};

TEST_F(LogEntry, MemoryChannelCwRecordGivesTheWholeLine) {
    channel12_cw_receiver();
    std::string before;
    drive().key(kbd::alt('D'));
    drive().then([&] {
        EXPECT_EQ(text(3, 5, 6), "Memo: ");
        EXPECT_EQ(text(10, 5, 26), std::string(26, ' '));
        EXPECT_EQ(attr(10, 5), 0x70);
        EXPECT_EQ(ch(38, 4), 0xBF);  // 37 columns from (2, 4)
        before = stamp_now();
    });
    drive().keys("Test");
    drive().key(kbd::kEnter);
    drive().then([&] {
        const std::string after = stamp_now();
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 1u);
        const std::string& line = lines[0];
        ASSERT_EQ(line.size(), 80u);
        EXPECT_EQ(line.substr(19), kChannel12CwTail);
        const std::string when = line.substr(0, 19);
        EXPECT_TRUE(when == before || when == after) << when << " not between " << before << " and " << after;
        EXPECT_EQ(take_received(), "RA\r");
        // The memo stands on the panel after its label.
        EXPECT_EQ(text(12, 12, 26), "Test" + std::string(22, ' '));
        EXPECT_EQ(std::string(panel().notes), "Test" + std::string(22, ' '));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogEntry, FmLineDropsItsFields) {
    auto setup = kChannel12CwSetup;
    setup.mode = r8sim::Mode::kFm;
    sim().receiver().set_setup(setup);
    memo("fm");
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0][46], 'F');
        for (int col : {40, 42, 44, 48, 50, 52}) EXPECT_EQ(lines[0][col], '-') << "column " << col;
        EXPECT_EQ(lines[0][38], 'P');
        EXPECT_EQ(lines[0][34], 'A');
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogEntry, EveryRecordBeforeTheKeyIsLoggedOddVfoDigitIncluded) {
    channel12_cw_receiver();
    memo("odd");
    drive().then([&] {
        // A record of the receiver's own, with an odd position-8 digit,
        // behind a lone CR (a rejected command's answer).
        sim_->inject("\r" + paneltest::record('*', "12", "28991", "15.00500"));
    });
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].substr(19), " 12  15.00500  A 2 P F 1.8 C O F F odd" + std::string(23, ' '));
        EXPECT_EQ(lines[1][34], '-');
        EXPECT_EQ(lines[1][52], '-');
        EXPECT_EQ(lines[1][46], 'C');
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogEntry, WaitAfterARecordSendsKeysOnAndEndsAfterASecond) {
    channel12_cw_receiver();
    memo("wait");
    drive().then([&] {
        take_received();
        // A record with nothing after it: no line end follows.
        std::string r = paneltest::record('*', "12", "28998", "15.00500");
        r.resize(23);
        sim_->inject(r);
    });
    // Typed while filepoll waits for the character after the record: it
    // goes to the receiver, not to the key loop.
    drive().keys("x");
    drive().then([&] {
        EXPECT_EQ(take_received(), "x");
        EXPECT_EQ(log_lines().size(), 2u);
        // The operator waits; a second without a character ends the wait.
        pump::sleep_ms(1200);
    });
    drive().keys("F");
    drive().then([&] {
        EXPECT_EQ(take_received(), "");
        EXPECT_EQ(text(3, 5, 10), "Frequency:");
    });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogEntry, ShortLinesAreNotRecords) {
    channel12_cw_receiver();
    memo("short");
    drive().then([&] {
        take_received();
        // A cut-off line and line ends, then a whole record.
        sim_->inject("*12 2899\r\n\r" + paneltest::record('*', "12", "28998", "15.00500"));
    });
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].substr(19), " 12  15.00500  A 2 P F 1.8 C O F F short" + std::string(21, ' '));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogEntry, EscLogsLikeEnter) {
    channel12_cw_receiver();
    memo("ab", kbd::kEsc);
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(54), "ab" + std::string(24, ' '));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogEntry, MemoStartingWithADigitIsRefused) {
    channel12_cw_receiver();
    TextWatch error(10, 8, 7);
    drive().key(kbd::alt('D'));
    drive().keys("5");
    drive().then([&] {
        EXPECT_TRUE(error.saw(" Error "));
        EXPECT_EQ(text(10, 5, 3), "   ");
    });
    drive().keys("abc");
    drive().key(kbd::kEnter);
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 1u);
        // Letters keep their case; digits are fine after the first position.
        EXPECT_EQ(lines[0].substr(54), "abc" + std::string(23, ' '));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

const std::string kNoStatusText = " NO STATUS FROM THE RECEIVER - ENTRY NOT LOGGED - PRESS ANY KEY ";
constexpr int kNoStatusCol = (80 - 64) / 2;

// A key typed ahead ends the wait before the record can arrive: nothing is
// logged, the operator is told so, and that key takes the message away (it
// is no command for the key loop).
TEST_F(LogEntry, KeyTypedAheadLogsNothingAndDismissesTheMessage) {
    channel12_cw_receiver();
    TextWatch status_line(kNoStatusCol, 24, 64);
    std::string row_before;
    drive().then([&] { row_before = text(0, 24, 80); });
    drive().key(kbd::alt('D'));
    drive().keys("k");
    drive().then([&] {
        // Enter and F typed ahead: F waits before the record can arrive.
        EXPECT_TRUE(kbd::push_key(kbd::kEnter));
        EXPECT_TRUE(kbd::push_key(kbd::plain('F')));
    });
    drive().then([&] {
        EXPECT_FALSE(fs::exists("QSL.LOG"));
        EXPECT_TRUE(status_line.saw(kNoStatusText));
        EXPECT_EQ(status_line.attr_when(kNoStatusText), 0x4F);
        EXPECT_EQ(text(0, 24, 80), row_before);
        // F went to the message: the frequency entry did not open.
        EXPECT_NE(text(3, 5, 10), "Frequency:");
        EXPECT_FALSE(kbd::key_waiting());
        EXPECT_EQ(take_received(), "RA\r");
    });
    // The key loop takes the next key as a command again.
    drive().keys("F");
    drive().then([&] { EXPECT_EQ(text(3, 5, 10), "Frequency:"); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

// A receiver that does not answer: after a while the message stands on the
// bottom frame line until a key, and nothing is logged.
TEST_F(LogEntry, SilentReceiverLogsNothingAndSaysSoUntilAKey) {
    sim().receiver().set_power(false);
    std::string row_before;
    drive().then([&] { row_before = text(0, 24, 80); });
    memo("off");
    drive().then([&] {
        EXPECT_EQ(take_received(), "RA\r");
        // Not yet: the receiver may still answer.
        EXPECT_EQ(text(0, 24, 80), row_before);
        pump::sleep_ms(2500);
    });
    drive().then([&] {
        EXPECT_EQ(text(kNoStatusCol, 24, 64), kNoStatusText);
        EXPECT_EQ(attr(kNoStatusCol, 24), 0x4F);
        EXPECT_EQ(text(3, 24, 4), "COM1");
        EXPECT_FALSE(fs::exists("QSL.LOG"));
        // It stays while no key comes.
        pump::sleep_ms(5000);
        EXPECT_EQ(text(kNoStatusCol, 24, 64), kNoStatusText);
    });
    drive().key(kbd::kSpace);
    drive().then([&] {
        EXPECT_EQ(text(0, 24, 80), row_before);
        EXPECT_EQ(take_received(), "");
    });
    drive().keys("F");
    drive().then([&] { EXPECT_EQ(text(3, 5, 10), "Frequency:"); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists("QSL.LOG"));
}

// The first position takes only a letter; a deletion that would move a
// digit or a blank there is refused like typing it there.  Emptying the
// memo is not refused: the memo starts empty.
TEST_F(LogEntry, DeletionThatBringsARefusedCharacterToTheFrontIsRefused) {
    channel12_cw_receiver();
    struct Case {
        const char* typed;
        std::vector<std::uint16_t> edit;
        bool refused;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a1", {kbd::kHome, kbd::kDelete}, true, "a1"},
        {"a1", {kbd::kHome, kbd::kRight, kbd::kBackspace}, true, "a1"},
        {"a b", {kbd::kHome, kbd::kDelete}, true, "a b"},
        {"ab", {kbd::kHome, kbd::kDelete}, false, "b"},
        {"ab", {kbd::kHome, kbd::kRight, kbd::kBackspace}, false, "b"},
        {"a", {kbd::kHome, kbd::kDelete}, false, ""},
        {"a1", {kbd::kBackspace}, false, "a"},
        {"a12", {kbd::kHome, kbd::kRight, kbd::kDelete}, false, "a2"},
    };
    TextWatch error(10, 8, 7);
    std::vector<std::int64_t> started(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        drive().key(kbd::alt('D'));
        drive().keys(c.typed);
        drive().then([&, i] { started[i] = pump::now_ms(); });
        for (std::uint16_t k : c.edit) drive().key(k);
        drive().then([&, i] {
            const Case& cc = cases[i];
            EXPECT_EQ(error.first_time_after(started[i], " Error ") >= 0, cc.refused) << i << ": " << cc.typed;
        });
        drive().key(kbd::kEnter);
    }
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string want = std::string(cases[i].logged);
            EXPECT_EQ(lines[i].substr(54), want + std::string(26 - want.size(), ' ')) << i << ": " << cases[i].typed;
        }
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogEntry, TwoEntriesAppendTwoLines) {
    channel12_cw_receiver();
    memo("first");
    memo("second");
    drive().then([&] {
        const auto lines = log_lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].substr(54, 6), "first ");
        EXPECT_EQ(lines[1].substr(54, 7), "second ");
        EXPECT_EQ(lines[1].substr(19, 35), kChannel12CwTail.substr(0, 35));
    });
    finish();
    EXPECT_EQ(run(), 0);
}

// The operator's message on the bottom frame line while the log cannot be
// written; the key acknowledges it and the frame line comes back.
class LogFailure : public LogEntry {
  protected:
    void expect_message_then_goes_on(const std::string& message) {
        channel12_cw_receiver();
        drive().then([this] { row_before_ = text(0, 24, 80); });
        memo("lost");
        drive().then([this, message] {
            const int col = (80 - static_cast<int>(message.size())) / 2;
            EXPECT_EQ(text(col, 24, static_cast<int>(message.size())), message);
            EXPECT_EQ(attr(col, 24), 0x4F);
            EXPECT_EQ(text(3, 24, 4), "COM1");
        });
        drive().key(kbd::kSpace);
        drive().then([this] {
            EXPECT_EQ(text(0, 24, 80), row_before_);
            EXPECT_EQ(attr(40, 24), 0x1F);
        });
        // The program goes on: F opens the entry, then the next ALT-D works.
        drive().keys("F");
        drive().then([this] { EXPECT_EQ(text(3, 5, 10), "Frequency:"); });
        drive().key(kbd::kEsc);
    }
    std::string row_before_;  // the bottom frame line before the entry
};

TEST_F(LogFailure, DirectoryInThePlaceOfTheLog) {
    fs::create_directory("QSL.LOG");
    expect_message_then_goes_on(" QSL.LOG CANNOT BE OPENED - ENTRY NOT LOGGED - PRESS ANY KEY ");
    finish();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::is_empty("QSL.LOG"));
}

// A device, or a FIFO, in the log's place is no log: refused at the open,
// left untouched, and the program goes on (a FIFO without a reader would
// hold a blocking open for ever).
// A message stands alone on the frame line: older text beside it (here
// where a scan's hit text reaches) gives way to the frame while it shows,
// and comes back after.  With the control port open the NET mark stays
// and the message is centred right of it.
TEST_F(LogFailure, AMessageLeavesNoOldTextBesideItAndKeepsTheNetMark) {
    fs::create_directory("QSL.LOG");
    const std::string message = " QSL.LOG CANNOT BE OPENED - ENTRY NOT LOGGED - PRESS ANY KEY ";  // 61
    const int n = static_cast<int>(message.size());
    struct Case {
        bool listening;
        int col;
    };
    for (const Case c : {Case{false, (80 - n) / 2}, Case{true, 16}}) {
        SCOPED_TRACE(c.listening ? "with the NET mark" : "without");
        if (c.listening) {
            std::string why;
            ASSERT_TRUE(open_network_port(panel(), {"127.0.0.1", 0}, &why)) << why;
        }
        channel12_cw_receiver();
        std::string before;
        drive().then([&] {
            winlib::prints(70, 24, winlib::black, winlib::white, "STOPS ");
            before = text(0, 24, 80);
        });
        memo("lost");
        drive().then([&] {
            EXPECT_EQ(text(c.col, 24, n), message);
            EXPECT_EQ(text(c.col + n, 24, 78 - c.col - n), std::string(static_cast<std::size_t>(78 - c.col - n), '\xC4'))
                << "old text beside the message";
            if (c.listening) {
                EXPECT_EQ(text(8, 24, 7), " NET 0 ");
            }
            EXPECT_EQ(text(3, 24, 4), "COM1");
        });
        drive().key(kbd::kSpace);
        drive().then([&] { EXPECT_EQ(text(0, 24, 80), before); });
        finish();
        EXPECT_EQ(run(), 0);
        close_network_port(panel());
        if (!c.listening) {
            // A second run of the panel in the same test starts afresh.
            free_window_memory(&panel().w1);
            free_window_memory(&panel().w2);
            driver_.reset();
        }
    }
}

TEST_F(LogFailure, DeviceInThePlaceOfTheLog) {
    fs::create_symlink("/dev/full", "QSL.LOG");
    expect_message_then_goes_on(" QSL.LOG CANNOT BE OPENED - ENTRY NOT LOGGED - PRESS ANY KEY ");
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(LogFailure, FifoInThePlaceOfTheLogWithAndWithoutAReader) {
    ASSERT_EQ(mkfifo("QSL.LOG", 0600), 0);
    expect_message_then_goes_on(" QSL.LOG CANNOT BE OPENED - ENTRY NOT LOGGED - PRESS ANY KEY ");
    int reader = -1;
    drive().then([&] { reader = open("QSL.LOG", O_RDONLY | O_NONBLOCK); });
    expect_message_then_goes_on(" QSL.LOG CANNOT BE OPENED - ENTRY NOT LOGGED - PRESS ANY KEY ");
    finish();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(fs::is_fifo("QSL.LOG"));
    ASSERT_GE(reader, 0);
    char buf[8];
    EXPECT_LE(read(reader, buf, sizeof buf), 0) << "the FIFO got bytes";
    close(reader);
}

// A log at the file-size limit: the write fails (EFBIG, SIGXFSZ ignored as
// the program does) and nothing of the line is left.
TEST_F(LogFailure, LogAtTheFileSizeLimit) {
    const std::string full(4096, 'x');
    std::ofstream("QSL.LOG", std::ios::binary) << full;
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = full.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    expect_message_then_goes_on(" WRITING QSL.LOG FAILED - ENTRY NOT LOGGED - PRESS ANY KEY ");
    finish();
    EXPECT_EQ(run(), 0);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    std::ifstream in("QSL.LOG", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), full);
}

TEST_F(LogFailure, ReadOnlyDirectory) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    chmod(".", 0500);
    expect_message_then_goes_on(" QSL.LOG CANNOT BE OPENED - ENTRY NOT LOGGED - PRESS ANY KEY ");
    finish();
    EXPECT_EQ(run(), 0);
    chmod(".", 0700);
    EXPECT_FALSE(fs::exists("QSL.LOG"));
}

}  // namespace
