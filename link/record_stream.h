// The record stream: everything that takes the receiver's bytes from the
// serial kit's receive queue.  Lines are taken in this one place, a line
// with the record's form is decoded once, and the record goes to whoever
// waits for it: the panel's poll and the station log (through
// take_status_line), and any subscriber (a network command waiting for its
// answer).
//
// The receiver ends its status record with CR LF, acknowledges most
// commands with a lone LF and the frequency, recall and store commands with
// CR LF or a lone CR, so line ends stand in the queue between records.  A
// line is taken only when a whole record's worth of bytes waits after the
// line ends at the head of the queue (a CR in front would shift every
// position); the stream never takes a partial record.
//
// The kit cannot peek, so the first byte after the skipped line ends may be
// held here until the rest of its line arrives.  Everything that empties
// or samples the receive queue goes through rx_flush() / rx_take() so that
// held byte is treated as the head of the queue.
//
// Every record is handed to the panel once, in the order received, whether
// the panel's own take_status_line read it or a pump pass read it first for
// a subscriber.  A record the panel has not taken yet is thrown away by
// rx_flush(), like the bytes still in the queue.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "link/status_record.h"

namespace r8 {

// ---------------------------------------------------------------- bytes

// Bytes waiting: the held head byte, if any, plus the kit's receive queue.
unsigned rx_waiting();
// Takes the head byte; -1 when nothing waits.
[[nodiscard]] int rx_take();
// Takes the head byte if it is a line end (CR or LF); false, and nothing
// taken, when another byte or none is at the head.
[[nodiscard]] bool rx_take_line_end();
// ComFlushRx, and the held byte goes too, and with them every record read
// for the panel that it has not taken yet.
void rx_flush();
// How many times rx_flush() has emptied the queue: whatever was taken from
// the queue before the latest flush counts as thrown away with it.
unsigned rx_flushes();

// ---------------------------------------------------------------- records

struct TakenRecord {
    char text[kStatusBufferSize] = {};  // as received, NUL-ended, without the line end
    StatusRecord status;                // decode_status(text)
    std::int64_t taken_ms = 0;          // pump::now_ms() when it was read
    std::uint64_t seq = 0;              // 1 for the first record, then counting
};

// Takes every complete line that waits in the receive queue now.  A line
// with the record's form becomes the latest record and goes to every
// subscriber; any other line is dropped.  True when a record was taken.
bool read_records();

// The latest record, or nullptr before the first.  The pointer stays
// valid; what it points to changes with every record.
const TakenRecord* latest_record();

// A subscriber is called with every record, in the middle of whatever took
// the line (a pump pass, the panel's poll): it must not wait, and it may
// send only while between_commands() says so.  It may unsubscribe itself.
using RecordSubscriber = std::function<void(const TakenRecord&)>;
int subscribe_records(RecordSubscriber s);
void unsubscribe_records(int id);

// While on, every pump pass reads records, so a subscriber gets them even
// while the panel is in a dialog and nobody polls.  Off by default.
void read_records_in_pump(bool on);
// Whether the pump reads records (someone waits for them outside the panel).
bool records_read_in_pump();

// ---------------------------------------------------------------- a lent line

// While the line is lent (line_turns.h) the stream takes no byte: each one
// answers the borrower's command.

// Before a loan: what still waits (line ends and pieces of no answer owed
// any more) is dropped, records already read for the panel are kept.
void rx_clear_for_loan();
// On a loan: takes up to size bytes that wait now; 0 off a loan.
std::size_t rx_take_lent(char* buf, std::size_t size);
// A status record the borrower received (with or without its line end):
// taken like any record the stream reads, so the panel draws it and the
// subscribers see it.  A line without the record's form is ignored.
void offer_record(std::string_view line);

// ---------------------------------------------------------------- the panel's side

enum class LineTaken {
    kNothing,    // no complete line waits (line ends may have been skipped)
    kShortLine,  // a line without the record's form was taken and dropped
    kRecord,     // a record was handed over
};

// The panel's next record: one a pump pass read before, else one line from
// the receive queue (when a record's worth of bytes waits after the leading
// line ends: at most kRecordLength, up to and including the first LF).  For
// a record, buf (kStatusBufferSize bytes) gets it as taken, line end and
// NUL included; for anything else buf is left alone.
[[nodiscard]] LineTaken take_status_line(char* buf);

// The same step, handing the decoded record (the same one the subscribers
// get) instead of its text.  `out` is written only for kRecord.
[[nodiscard]] LineTaken take_status_record(TakenRecord& out);

}  // namespace r8
