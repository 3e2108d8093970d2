// The characters of a schedule file: Windows-1252 text (or UTF-8, after an
// editor has put a byte-order mark in front) turned into the PC's code page
// 437, the character set the panel shows and the station log holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rxpanel {

// The code page 437 character of a Unicode code point: the character itself
// where the code page has it, else the nearest plain letter (a letter with
// an accent the code page lacks loses the accent; a straight quote or dash
// for a typographic one), else "?".  Control characters become "?".
std::uint8_t unicode_to_cp437(char32_t cp);

// Windows-1252 text in code page 437, one character for one.
std::string cp1252_to_cp437(std::string_view text);

// UTF-8 text in code page 437, one character per code point; a malformed
// sequence gives one "?" per byte.
std::string utf8_to_cp437(std::string_view text);

// The same two over the text where it lies (neither ever lengthens it), for
// the schedule's names in the file's own text; the length it has after.
std::size_t cp1252_to_cp437_in_place(char* text, std::size_t length);
std::size_t utf8_to_cp437_in_place(char* text, std::size_t length);

}  // namespace rxpanel
