// Taking the receiver's bytes and lines from the serial kit's receive
// queue.
//
// The receiver ends its status record with CR LF, acknowledges most
// commands with a lone LF and the frequency, recall and store commands with
// CR LF or a lone CR, so line ends stand in the queue between records.  A
// line is taken only when a whole record's worth of bytes waits after the
// line ends at the head of the queue (a CR in front would shift every
// position); the reader never takes a partial record.
//
// The kit cannot peek, so the first byte after the skipped line ends may be
// held here until the rest of its line arrives.  Everything that empties
// or samples the receive queue goes through rx_flush() / rx_take() so that
// held byte is treated as the head of the queue.
#pragma once

#include "link/status_record.h"

// Callers that still reach the record reader through this header.
#include "link/record_reader.h"

namespace r8 {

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

// When kRecordLength or more bytes wait after the leading line ends, takes
// at most kRecordLength of them, up to and including the first LF, into
// line (kStatusBufferSize bytes, NUL-ended) and returns true.  Leading line
// ends are skipped either way.  Only the record reader calls this.
[[nodiscard]] bool take_line(char* line);

}  // namespace r8
