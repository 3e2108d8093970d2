// The pure decoder of terminal input into BIOS key words.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/keyboard.h"

namespace kbd {

// Pure decoder of terminal input.  feed() takes bytes as they arrive;
// elapsed() tells it time has passed without input (a lone Esc is released
// after kEscTimeoutMs).  Decoded key words come out of take().
class Decoder {
  public:
    static constexpr int kEscTimeoutMs = 50;
    void feed(std::uint8_t byte);
    void elapsed(int ms);           // time since the last byte (successive calls add up)
    bool pending() const;           // a prefix is held back, waiting
    std::vector<std::uint16_t> take();
    // Each Insert key press also reports here, so the shift state flips.
    int insert_presses_taken();
    // In a UTF-8 terminal, bytes from 80h on are characters (mapped to code
    // page 437, scan code 0), not the 8-bit meta form of Alt.
    void set_utf8(bool on) { utf8_ = on; }
    // In a UTF-8 terminal, take the Latin-1 characters that xterm's 8-bit
    // meta input produces (Alt+x arrives as U+00F8) as Alt keys.  Off, they
    // are the letters they look like.
    void set_meta_alt(bool on) { meta_alt_ = on; }
  private:
    bool utf8_ = false;
    bool meta_alt_ = false;
    std::vector<std::uint8_t> held_;
    std::vector<std::uint16_t> out_;
    int held_ms_ = 0;
    int inserts_ = 0;
    void parse(bool expired);
};

}  // namespace kbd
