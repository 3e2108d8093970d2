// Taking the receiver's lines from the serial kit's receive queue.
//
// The receiver ends its status record with CR LF, acknowledges most
// commands with a lone LF and the frequency, recall and store commands with
// CR LF or a lone CR, so line ends stand in the queue between records.  The
// reader skips line ends at the head of the queue before it takes a record
// (a CR in front would shift every position), and a line shorter than
// kMinRecordLength is taken but is not a record.
//
// The kit cannot peek, so the first byte after the skipped line ends may be
// held here until the rest of its record arrives.  Everything that empties
// or samples the receive queue goes through rx_flush() / rx_take() so that
// held byte is treated as the head of the queue.
#pragma once

#include <cstdint>

namespace r8 {

// BIOS keyboard: a key is waiting (int 16h function 1, which sleeps in the
// event pump when none is), and take one (function 0).
bool bios_key_waiting();
std::uint16_t bios_read_key();

// Bytes waiting: the held head byte, if any, plus the kit's receive queue.
unsigned rx_waiting();
// Takes the head byte; -1 when nothing waits.
int rx_take();
// ComFlushRx, and the held byte goes too.
void rx_flush();

enum class LineTaken {
    kNothing,    // no complete record waits (line ends may have been skipped)
    kShortLine,  // a line shorter than a record was taken and dropped
    kRecord,     // a record was taken into the caller's buffer
};

// When kRecordLength or more bytes wait after the leading line ends, takes
// at most kRecordLength of them, up to and including the first LF.  Only a
// full record is copied into buf (kStatusBufferSize bytes, NUL-ended).
LineTaken take_status_line(char* buf);

// The key pass-through: when a byte from the receiver waits, discard it and,
// if a key is then waiting too, take it and send its character alone.
void key_pass_through();

}  // namespace r8
