// Code page 437, the PC's character set: the glyph of each character of its
// character ROM, kept apart from the terminal so that text work (schedule
// names, entered answers) needs no curses.
#pragma once

#include <cstdint>
#include <string>

namespace cp437 {

// Unicode code point of each code page 437 character (00h shown blank).
char32_t to_unicode(std::uint8_t ch);

// The nearest ASCII character, for terminals without Unicode.
char to_ascii(std::uint8_t ch);

// Appends one code point (below U+10000, as every glyph here is) as UTF-8.
void append_utf8(std::string& out, char32_t cp);

}  // namespace cp437
