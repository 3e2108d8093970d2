// The old key calls of link, kept only until their last callers use
// pc/keyboard.h (kbd::key_ready(), kbd::read_key()) instead.  Keys are not
// link's business.
#pragma once

#include <cstdint>

namespace r8 {

// BIOS keyboard: a key is waiting (int 16h function 1, which sleeps in the
// event pump when none is), and take one (function 0).
bool bios_key_waiting();
std::uint16_t bios_read_key();

}  // namespace r8
