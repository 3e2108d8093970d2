// The receiver's command catalogue: the exact bytes of every command both
// programs send, and sending them.  A command goes to the serial kit whole,
// in one write, never a part of it; nothing is read back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/line_turns.h"
#include "link/settings.h"

namespace r8 {

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';

// The bytes of one command (the longest, the operator's frequency, is 11).
class Command {
  public:
    static constexpr std::size_t kCapacity = 16;
    constexpr Command() = default;
    constexpr Command(std::string_view s) {  // NOLINT: literals read as commands
        for (char c : s) push(c);
    }
    constexpr Command& push(char c) {
        if (length_ < kCapacity) bytes_[length_++] = c;
        return *this;
    }
    constexpr std::string_view text() const { return {bytes_.data(), length_}; }
    constexpr std::size_t size() const { return length_; }
    friend constexpr bool operator==(const Command& a, const Command& b) { return a.text() == b.text(); }

  private:
    std::array<char, kCapacity> bytes_{};
    std::size_t length_ = 0;
};

namespace cmd {

// Commands without an argument.
inline constexpr Command kStatusRequest{"RA\r"};
inline constexpr Command kStep{"ST\r"};                // toggles the tuning step
inline constexpr Command kEnterMemory{"C"};            // no CR: the next command follows
inline constexpr Command kChannelUp{"U\r"};
inline constexpr Command kChannelDown{"D\r"};
inline constexpr Command kLeaveMemory{"F\r"};

// A command letter, one argument character, CR.
constexpr Command setting(char letter, char arg) { return Command{}.push(letter).push(arg).push(kCr); }
// A setting's command with any argument character.
constexpr Command setting(Setting s, char arg) { return setting(kind_of(s).letter, arg); }
// The command that sets a value of the catalogue ("M1" CR for Mode::kUsb).
constexpr Command setting(const SettingValue& v) { return setting(v.setting, v.arg); }
template <typename E>
constexpr Command set(E value) {
    return setting(*find_value(value));
}

constexpr Command power(char x) { return setting(Setting::kPower, x); }
constexpr Command mode(char x) { return setting(Setting::kMode, x); }
constexpr Command bandwidth(char x) { return setting(Setting::kBandwidth, x); }
constexpr Command agc(char x) { return setting(Setting::kAgc, x); }
constexpr Command gain(char x) { return setting(Setting::kGain, x); }
constexpr Command blanker(char x) { return setting(Setting::kBlanker, x); }
constexpr Command vfo(char x) { return setting(Setting::kVfo, x); }
constexpr Command antenna(char x) { return setting(Setting::kAntenna, x); }
constexpr Command notch(char x) { return setting(Setting::kNotch, x); }
constexpr Command synchro(char x) { return setting(Setting::kSynchro, x); }

// The operator's frequency: "F", the eight characters dd.ddddd, a blank, CR.
// Characters beyond eight are ignored; missing ones are sent as blanks.
Command frequency(std::string_view dd_ddddd);
// The eight characters dd.ddddd of a frequency in units of 10 Hz (below
// 100 MHz: two megahertz digits, a leading zero kept).
std::string dd_ddddd(std::uint32_t freq_10hz);
// The operator's frequency command for a frequency in units of 10 Hz.
Command frequency_of(std::uint32_t freq_10hz);
// The loader's frequency: "F" and eight characters, no blank and no CR; a
// leading blank goes out as "0".
Command loader_frequency(std::string_view eight);
// Store the current setup into a channel: "PR" CR d d CR.
constexpr Command store(char tens, char units) {
    return Command{"PR\r"}.push(tens).push(units).push(kCr);
}
// Recall a channel in memory mode: "C" d d CR.
constexpr Command recall(char tens, char units) { return Command{"C"}.push(tens).push(units).push(kCr); }

}  // namespace cmd

// The panel's command: waits in the event pump for its turn (line_turns.h),
// then queues the whole command.  When the transmit queue lacks room it
// waits for it, as long as the line keeps draining (5 s without progress,
// or a port that fails, and the command is not sent).
void send(const Command& c);
// Queues the whole command only if there is room for all of it now; false
// (nothing queued) otherwise.  For senders that must not wait (the network
// server tries again later); they ask between_commands() first.
[[nodiscard]] bool try_send(const Command& c, LineSource who = LineSource::kNetwork);
// The same for whole commands another program wrote (a command cutter's),
// which always leave the receiver between commands.
[[nodiscard]] bool try_send_whole(std::string_view commands, LineSource who);
// Sends one character alone (the key pass-through), as send() does.
void send_char(char c);

// True while send() waits in the event pump for room for a command: other
// senders, run by that wait, hold back meanwhile.
bool sending();
// Whether the last command sent left the receiver between commands: it
// ended with a CR, or it was the bare "C" of memory mode (the receiver acts
// on it and takes what follows as a new command); true before anything is
// sent.  False after the loader's frequency or a passed-through key, until
// a command with its CR follows.
bool last_command_ended();
// True while `who` may send: nothing is being sent, the last command left
// the receiver between commands, and it is who's turn (line_turns.h), so
// its command goes out without merging into another's.
bool between_commands(LineSource who = LineSource::kNetwork);

}  // namespace r8
