// The receive-queue reader and the key pass-through over a pty with the real
// serial kit: line ends and short lines between records, partial records,
// the held head byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/check_status.h"
#include "link/commands.h"
#include "link/record_stream.h"
#include "link/status_record.h"
#include "pc/keyboard.h"
#include "pty_port.h"

namespace {

// 23 characters of text plus CR and LF, so 25 bytes on the line; the tests compare with the first
// 23.
const std::string kRecA = "*12 28998  15.00500 mHz\r\n";
const std::string kRecB = " 07 00400   7.12345#mHz\r\n";

class ReceiveQueue : public linktest::PtyPort {
  protected:
    // Every record the reader takes now, in order.
    std::vector<std::string> take_all() {
        std::vector<std::string> out;
        char buf[r8::kStatusBufferSize];
        // The bound ends the loop even if the reader never reports kNothing. Dropped lines use up
        // a turn too, but add nothing to the result.
        for (int guard = 0; guard < 100; ++guard) {
            r8::LineTaken t = r8::take_status_line(buf);
            if (t == r8::LineTaken::kNothing) break;
            if (t == r8::LineTaken::kRecord) out.emplace_back(buf);
        }
        return out;
    }
};

struct StreamCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> records;  // first 23 characters of each record taken
    unsigned left;                     // bytes still waiting afterwards
};

// Each row is fed in whole and then drained. With 22 bytes waiting nothing is taken, even if they
// end in a line end. Once B follows, the same 20-character line is taken with its CR and LF, and
// the 23rd byte, B's leading space, stays in the queue, so B still comes out whole.
TEST_F(ReceiveQueue, RecordsAmongLineEndsAndShortLines) {
    const std::string a = kRecA.substr(0, 23), b = kRecB.substr(0, 23);
    const StreamCase cases[] = {
        {"one record", kRecA, {a}, 0},
        {"two records", kRecA + kRecB, {a, b}, 0},
        {"a lone CR in front", "\r" + kRecA, {a}, 0},
        {"a lone LF in front", "\n" + kRecA, {a}, 0},
        {"many line ends in front", "\r\r\n\n\r" + kRecA + "\r" + kRecB, {a, b}, 0},
        {"a short line in front", "R8\r\n" + kRecA, {a}, 0},
        {"19 characters are not a record", "*99 00000  01.00000\r\n" + kRecB, {b}, 0},
        {"20 characters are", "*99 00000  01.00000#\r\n" + kRecB, {"*99 00000  01.00000#\r\n", b}, 0},
        {"a record waits for 23 characters", "*99 00000  01.00000#\r\n", {}, 22},
        {"a partial record waits", kRecA.substr(0, 15), {}, 15},
        {"a record and a partial one", kRecA + kRecB.substr(0, 22), {a}, 22},
        {"23 characters without a line end", a, {a}, 0},
        {"a line without the record's form", "X56 04400   7.12345 mHz\r\n" + kRecA, {a}, 0},
        {"Ctrl-Z among the frequency's decimals", "*12 28998  15.0\x1a" "500 mHz\r\n" + kRecB, {b}, 0},
        {"noise as long as a record", std::string("\xff\x80*12 28998 \x01 15.005mHz\r\n") + kRecA, {a}, 0},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A row may leave bytes behind, up to 22, which would otherwise run into the next row's
        // first line.
        r8::rx_flush();
        arrive(c.bytes);
        EXPECT_EQ(take_all(), c.records);
        // Counted after the drain on purpose: for one record, 23 of 25 bytes are taken and the
        // last call, which gives kNothing, drops the CR and LF, leaving 0.
        EXPECT_EQ(r8::rx_waiting(), c.left);
    }
}

TEST_F(ReceiveQueue, PartialRecordCompletesLater) {
    // The first drain drops the line end and leaves 9 bytes, the first already held; the other 16
    // must join them in order.
    arrive("\r\n" + kRecB.substr(0, 9));
    EXPECT_TRUE(take_all().empty());
    arrive(kRecB.substr(9));
    EXPECT_EQ(take_all(), std::vector<std::string>{kRecB.substr(0, 23)});
}

TEST_F(ReceiveQueue, ShortLineLeavesTheCallersBufferAlone) {
    char buf[r8::kStatusBufferSize] = "untouched";
    // The 18 characters and their line end make only 20 bytes, too few for the reader to act on;
    // the ten x's bring the queue past 23.
    arrive("0123456789ABCDEFGH\r\n" + std::string(10, 'x'));
    EXPECT_EQ(r8::take_status_line(buf), r8::LineTaken::kShortLine);
    EXPECT_STREQ(buf, "untouched");
    // So does a line as long as a record without the record's form.
    r8::rx_flush();
    // Long enough for a record, but the unit is wrong.
    arrive("*12 28998  15.00500 kHz\r\n");
    EXPECT_EQ(r8::take_status_line(buf), r8::LineTaken::kShortLine);
    EXPECT_STREQ(buf, "untouched");
}

TEST_F(ReceiveQueue, FlushAndTakeSeeTheHeldByte) {
    arrive("\r\nABC");
    char buf[r8::kStatusBufferSize];
    EXPECT_EQ(r8::take_status_line(buf), r8::LineTaken::kNothing);
    EXPECT_EQ(r8::rx_waiting(), 3u);  // "A" held, "BC" in the kit
    EXPECT_EQ(r8::rx_take(), 'A');
    EXPECT_EQ(r8::rx_take(), 'B');
    // This call moves C from the kit to the held place, so the flush below has a held byte to
    // clear.
    EXPECT_EQ(r8::take_status_line(buf), r8::LineTaken::kNothing);
    r8::rx_flush();
    EXPECT_EQ(r8::rx_waiting(), 0u);
    EXPECT_EQ(r8::rx_take(), -1);
}

TEST_F(ReceiveQueue, SendAndCheckStatus) {
    r8::send(r8::cmd::store('0', '7'));
    r8::send(r8::cmd::kStatusRequest);
    CheckStatus();  // sends nothing
    EXPECT_EQ(sent(), "PR\r07\rRA\r");
}

}  // namespace
