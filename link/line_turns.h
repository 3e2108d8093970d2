// Whose turn the receiver's line is.  Three sources put commands on it:
// the panel itself (its keys and dialogs), the control port's clients and a
// program on the shared line.  Each puts whole commands only, between the
// others' commands.  A source that sent the last command lets one that
// waits go first, and while a source waits every other may send at most one
// command before it, so none waits more than one command of each other.
//
// The shared line's program also gets the answers to its commands: for
// that the line is lent.  A loan begins only when every answer owed for
// the others' commands is in (or overdue), and until it ends every byte
// the receiver sends is the borrower's; the record stream sees none.
#pragma once

#include <cstdint>
#include <string_view>

namespace r8 {

enum class LineSource : std::uint8_t { kPanel, kNetwork, kSharedLine };

// A source has a command waiting for its turn (true), or none now.  The
// network's word lapses unless it is said again within kWantLapseMs: its
// queue is asked on every pump pass while it waits.
void want_line(LineSource s, bool waiting);
inline constexpr std::int64_t kWantLapseMs = 100;

// True when s may put a whole command on the line now: the line is not
// lent, the last command left the receiver between commands (or it was s's
// own, unfinished), and s neither sent the last command nor has sent one
// since another source that still waits began to wait.
bool my_turn(LineSource s);

// Every command put on the line is told here, by whoever sent it, right
// after it was queued: its source takes the turn, and what the receiver owes
// it is reckoned (unless it was sent on a loan, whose answers are the
// borrower's).  `ended`: the receiver is between commands after it.
void note_sent(LineSource s, std::string_view bytes, bool ended);

// Whether the last command sent left the receiver between commands.
bool line_between_commands();
// The last command was left unfinished a while ago (a key passed through,
// and nothing after it): whoever sends next ends it with a CR of its own
// first (r8::try_send does), so it holds nobody back for good.
bool line_end_owed();

// The record stream tells of every record it reads off the line itself:
// a status request's answer owed to the panel or a client is in, but for
// its line end when that has not come yet.
void note_record_read(bool line_end_to_come);

// True when every answer owed for commands sent off a loan is in or
// overdue, so bytes arriving from now on answer what goes next.
bool answers_in();
// When answers_in() next may become true (for a timer); -1 when it is.
std::int64_t answers_in_at();

// The loan: from lend_line() to end_loan() the record stream takes no
// bytes and leaves them for the borrower (r8::rx_take_lent).
void lend_line();
void end_loan();
bool line_lent();

// The port is closing: nobody's turn comes meanwhile.
void set_line_closing(bool closing);

// Forgets every turn, wish and owed answer (a new port, a test).
void reset_turns();

// Somebody besides the panel may be using the line: a control-port client
// (told by the listener), a program on the shared line (by the lender);
// while it is so the key pass-through sends no key byte, which would join
// the front of another's command.
void set_line_shared(LineSource s, bool in_use);
bool line_shared();

}  // namespace r8
