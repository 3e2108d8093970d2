// Helpers for tests of every folder that run on the substitute PC: a fresh
// machine on the virtual clock, and reading cells and text back from video
// memory (never from a terminal).
#pragma once

#include <cstdint>
#include <string>

#include "pc/pc.h"

namespace screen_testing {

// A fresh machine for one test: pc_reset(profile), the virtual clock at the
// given time of day, an empty keyboard.  Gives the real clock back at the
// end of the scope.
class VirtualPc {
  public:
    explicit VirtualPc(DisplayProfile profile = DisplayProfile::kVga, std::int64_t time_of_day_ms = 12 * 3600 * 1000);
    ~VirtualPc();
    VirtualPc(const VirtualPc&) = delete;
    VirtualPc& operator=(const VirtualPc&) = delete;
};

// Cell (character low, attribute high) at a 0-based column and row of a
// display page of the current mode.
std::uint16_t cell(int page, int col, int row);
std::uint8_t char_at(int page, int col, int row);
std::uint8_t attr_at(int page, int col, int row);

// The characters of one row of a page, from col, len characters, as the
// code page 437 bytes they are.
std::string row_bytes(int page, int row, int col = 0, int len = 80);
// The same as UTF-8 text (box characters as their Unicode glyphs).
std::string row_text(int page, int row, int col = 0, int len = 80);
// The whole page, 25 lines of UTF-8 text each ended by '\n'.
std::string page_text(int page);
// What the monitor shows now (pc_display: start address, row offset, display
// enable), 25 lines of UTF-8 text; a blanked display gives blank lines.
std::string view_text();
// One row of the view, as UTF-8 text.
std::string view_row(int row);

// Appends one code point (below U+10000) as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Code page 437 bytes as UTF-8.
std::string cp437_to_utf8(const std::string& bytes);

}  // namespace screen_testing
