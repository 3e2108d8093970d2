// Terminal input: the terminal's bytes read from the event pump, decoded
// into key words and put into the PC's type-ahead buffer.
#pragma once

namespace kbd {

// Reads the terminal through the decoder (started by the presenter when it
// takes the terminal).
void attach_terminal_input(int fd);
// Whether the terminal sends UTF-8 (bytes from 80h on are characters, not Alt).
void set_terminal_utf8(bool on);
// Whether 8-bit meta input in a UTF-8 terminal is read as Alt (off by default).
void set_meta_alt(bool on);
void detach_terminal_input();

}  // namespace kbd
