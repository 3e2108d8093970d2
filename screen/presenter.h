// The terminal presenter: shows what the substitute adapter displays, in
// the terminal, through ncursesw.  It is the only module that includes
// <curses.h>.  The screen device stays the truth; the presenter only reads
// it (cells from the CRT start address, cursor, blink and enable state),
// sends the cells that changed, and gives the terminal back as it found it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/pc.h"

namespace presenter {

// Takes the terminal (stdin/stdout must be terminals) and starts showing the
// adapter; attaches terminal input to the keyboard.  Returns false when the
// terminal cannot be used.  Restoration is registered for normal exit,
// SIGTERM, SIGHUP, SIGINT and aborts.
bool start();
// Gives the terminal back (idempotent).
void stop();
bool running();

// Sends pending changes now (also done by the pump within 20 ms).
void flush();

// Bytes written to the terminal so far (for benchmarks and tests).
std::uint64_t bytes_written();

// Unicode code point of each code page 437 character.
char32_t cp437_to_unicode(std::uint8_t ch);

// As start(), on the given terminal descriptors (tests: the slave of a pty)
// with the given terminal type (nullptr: $TERM).
bool start_on(int in_fd, int out_fd, const char* term);

// How one cell looks in a terminal that offers the given number of colours
// (16 or more, 8, or 0 for none).  Colours are PC colour numbers 0-15 after
// the palette; on 8 colours a bright foreground is 0-7 with bold.
struct CellLook {
    char32_t glyph;
    int fg, bg;
    bool bold, blink, underline, reverse;
};
CellLook look_of(std::uint8_t ch, std::uint8_t attr, const DisplayView& view, int colours);

// The nearest ASCII character, for terminals without Unicode.
char cp437_to_ascii(std::uint8_t ch);

}  // namespace presenter
