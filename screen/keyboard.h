// The substitute keyboard: terminal bytes are decoded into BIOS key words
// (scan code high, character low) and put into a type-ahead buffer that
// interrupt 16h (pc.h) serves.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kbd {

// Well-known key words.
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kBackspace = 0x0E08;
inline constexpr std::uint16_t kTab = 0x0F09;
inline constexpr std::uint16_t kSpace = 0x3920;
inline constexpr std::uint16_t kF1 = 0x3B00;
inline constexpr std::uint16_t kHome = 0x4700;
inline constexpr std::uint16_t kUp = 0x4800;
inline constexpr std::uint16_t kPgUp = 0x4900;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kEnd = 0x4F00;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kPgDn = 0x5100;
inline constexpr std::uint16_t kInsert = 0x5200;
inline constexpr std::uint16_t kDelete = 0x5300;
inline constexpr std::uint16_t kCtrlLeft = 0x7300;
inline constexpr std::uint16_t kCtrlRight = 0x7400;

// Alt+letter: scan code of the letter, character 0 (ALT-X is 2D00h).
std::uint16_t alt(char letter);
// The plain key word of a printable ASCII character ("a" 1E61h, "A" 1E41h).
std::uint16_t plain(char c);

// One entry of the key table: name, key word, the terminal sequences that
// produce it.  The decoder, the tests and the README's key list use it.
struct KeyName {
    std::string_view name;       // "F1", "Up", "Alt-X", ...
    std::uint16_t word;
};
// The whole key table: every key the system can meet, with the terminal
// byte sequences that produce it (ESC [ and ESC O forms, ESC + key and the
// 8-bit meta form for Alt).
struct KeyEntry {
    std::string_view name;
    std::uint16_t word;
    std::vector<std::string_view> sequences;
};
const std::vector<KeyEntry>& key_table();
// Looks a key up by name ("Esc", "Enter", "F1", "Alt-C", "a", ...); 0 if unknown.
std::uint16_t key_by_name(std::string_view name);
std::string_view name_of_key(std::uint16_t word);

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
  private:
    bool utf8_ = false;
    std::vector<std::uint8_t> held_;
    std::vector<std::uint16_t> out_;
    int held_ms_ = 0;
    int inserts_ = 0;
    void parse(bool expired);
};

// ---------------------------------------------------------------- type-ahead buffer

// Puts a key word into the type-ahead buffer (as the keyboard interrupt
// would; Insert also flips the shift state's Insert toggle).
void push_key(std::uint16_t word);
// Scripted keys for tests: each becomes available once the earlier ones
// are taken; with a delay, only that many ms (virtual or real) after the
// script reaches it.
void script_keys(const std::vector<std::uint16_t>& words);
void script_key_after(std::int64_t delay_ms, std::uint16_t word);
bool key_waiting();
void clear_keys();

// Reads the terminal's standard input through the decoder (started by the
// presenter when it takes the terminal).
void attach_terminal_input(int fd);
// Whether the terminal sends UTF-8 (bytes from 80h on are characters, not Alt).
void set_terminal_utf8(bool on);
void detach_terminal_input();

}  // namespace kbd
