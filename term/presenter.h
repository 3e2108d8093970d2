// The terminal presenter: shows what the substitute adapter displays, in
// the terminal, through ncursesw.  It is the only module that includes
// <curses.h>.  The screen device stays the truth; the presenter only reads
// it (cells from the CRT start address, cursor, blink and enable state),
// sends the cells that changed, and gives the terminal back as it found it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

namespace presenter {

// Takes the terminal (stdin/stdout must be terminals) and starts showing the
// adapter; attaches terminal input to the keyboard.  Returns false when the
// terminal cannot be used.  Restoration is registered for normal exit,
// SIGTERM, SIGHUP, SIGINT and aborts.
[[nodiscard]] bool start();
// Gives the terminal back (idempotent), after drawing what is still
// pending.
void stop();
// When on, stop() also writes the last screen's text to the normal screen
// as lines (top to bottom, in the cells' colours when the terminal has
// colours), so that a program's last words stay readable after it ends.
// Off by default.
void keep_last_screen(bool on);
bool running();

// Sends pending changes now (the pump does within 10 ms of a change).
void flush();

// Bytes written to the terminal so far.
std::uint64_t bytes_written();

// As start(), on the given terminal descriptors (the slave of a pty, say)
// with the given terminal type (nullptr: $TERM).
[[nodiscard]] bool start_on(int in_fd, int out_fd, const char* term);

}  // namespace presenter
