// The substitute keyboard: BIOS key words (scan code high, character low)
// in a type-ahead buffer that interrupt 16h (pc.h) serves.  The terminal's
// input decoder fills it; a script of keys can fill it too.
#pragma once

#include <cstdint>
#include <functional>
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
inline constexpr std::uint16_t kF2 = 0x3C00;
inline constexpr std::uint16_t kF3 = 0x3D00;
inline constexpr std::uint16_t kF4 = 0x3E00;
inline constexpr std::uint16_t kF5 = 0x3F00;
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

// An extended key (a function or cursor key, an Alt combination): its
// character is 0, or E0h with a scan code (the grey keys).  DOS's getch
// hands it over as 0 and then the scan code.
constexpr bool is_extended(std::uint16_t word) {
    const int ch = word & 0xFF;
    return ch == 0 || (ch == 0xE0 && (word >> 8) != 0);
}

// Alt+letter: scan code of the letter, character 0 (ALT-X is 2D00h).
std::uint16_t alt(char letter);
// The plain key word of a printable ASCII character ("a" 1E61h, "A" 1E41h).
std::uint16_t plain(char c);

// The whole key table: every key the system can meet, with the terminal
// byte sequences that produce it (ESC [ and ESC O forms, ESC + key and the
// 8-bit meta form for Alt).  The terminal's input decoder walks it.
struct KeyEntry {
    std::string_view name;
    std::uint16_t word;
    std::vector<std::string_view> sequences;
};
const std::vector<KeyEntry>& key_table();
// Looks a key up by name ("Esc", "Enter", "F1", "Alt-C", "a", ...); 0 if unknown.
std::uint16_t key_by_name(std::string_view name);
std::string_view name_of_key(std::uint16_t word);

// ---------------------------------------------------------------- type-ahead buffer

// Puts a key word into the type-ahead buffer (as the keyboard interrupt
// would; Insert also flips the shift state's Insert toggle).  False when the
// buffer is full: the key is not taken, and the caller keeps it.
[[nodiscard]] bool push_key(std::uint16_t word);
// Whether the buffer has room for another key.
bool key_room();
// Scripted keys: each becomes available once the earlier ones are taken; with a delay, only that many ms (virtual or real) after the
// script reaches it.
void script_keys(const std::vector<std::uint16_t>& words);
void script_key_after(std::int64_t delay_ms, std::uint16_t word);
// Whether the buffer holds a key now (nothing is read from the terminal).
bool key_waiting();
void clear_keys();

// ---------------------------------------------------------------- reading keys
//
// The calls through which the programs read keys.  Only read_key(),
// wait_key() and peek_key_or_sleep() sleep in the pump; the others look and
// return at once, so a loop that does other work between looks (the key
// pass-through, say) never stalls on them.

// A key waits: input the terminal has already sent is taken in first.
bool key_ready();
// The waiting key word without taking it; 0 when none waits.
std::uint16_t peek_key();
// The same, but when no key waits it first sleeps in the pump until the next
// event (a tick, serial bytes, a key), as the BIOS peek does: a loop that
// does its work between peeks costs nothing while idle.  0 when still none.
// A waiting Ctrl-Break (key word 0) is taken and reads as none.
[[nodiscard]] std::uint16_t peek_key_or_sleep();
// Takes the next key, waiting in the pump until one comes.
std::uint16_t read_key();
// Waits in the pump until a key waits or timeout_ms passes (-1: no limit).
bool wait_key(int timeout_ms = -1);
// Takes and drops every key that waits now.
void discard_keys();

// The program's work while it waits for a key, as DOS's idle call was made
// while the console waited: run by read_key(), wait_key() and
// peek_key_or_sleep() before they sleep and after each wake-up, never
// within itself.  It must not wait for a key.  Returns the hook replaced;
// an empty one does nothing.
using WaitHook = std::function<void()>;
WaitHook set_wait_hook(WaitHook hook);

}  // namespace kbd
