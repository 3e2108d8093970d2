// Commands that take a variable-length argument, and sending.
#include "link/commands.h"

#include <cstdio>

#include "link/line_turns.h"
#include "pump/pump.h"
#include "serial/cport.h"

namespace r8 {
namespace cmd {

namespace {
constexpr std::size_t kFrequencyChars = 8;

Command with_frequency(std::string_view chars, bool loader) {
    Command c{"F"};
    for (std::size_t i = 0; i < kFrequencyChars; ++i) {
        char ch = i < chars.size() ? chars[i] : ' ';
        if (loader && i == 0 && ch == ' ') ch = '0';
        c.push(ch);
    }
    return c;
}
}  // namespace

Command frequency(std::string_view dd_ddddd) { return with_frequency(dd_ddddd, false).push(' ').push(kCr); }

std::string dd_ddddd(std::uint32_t freq_10hz) {
    char text[16];
    std::snprintf(text, sizeof text, "%02u.%05u", freq_10hz / 100000 % 100, freq_10hz % 100000);
    return text;
}

Command frequency_of(std::uint32_t freq_10hz) { return frequency(dd_ddddd(freq_10hz)); }

Command loader_frequency(std::string_view eight) { return with_frequency(eight, true); }

}  // namespace cmd

namespace {
constexpr std::int64_t kRoomStallMs = 5000;  // the queue has not drained for this long: no CTS, a dead line
constexpr int kRoomWaitMs = 20;
// A turn comes when a loan's answer is in (bytes arriving) or overdue.
constexpr int kTurnWaitMs = 5;

// The panel's command waits in the pump for room: whoever else runs
// meanwhile holds back, so it goes out next.
bool waiting_for_room = false;

// The receiver acts on the bare "C" of memory mode at once and takes what
// follows as a command of its own, so after it the line is between
// commands too.  A lone character passed through is not a command.
bool ends_command(const Command& c) { return c.text().back() == kCr || c == cmd::kEnterMemory; }

// Queues every byte with one write, or none when the queue lacks room: a
// command is never split, and never cut.
bool queue_whole(std::string_view bytes, bool ends, LineSource who) {
    if (ComTxRoom() < bytes.size()) return false;
    const bool whole = ComWrite(bytes.data(), bytes.size()) == bytes.size();  // short only if the port failed
    note_sent(who, bytes, ends);
    return whole;
}

// The panel waits its turn in the pump: at most one command of each other
// source that waits, or the rest of a loan.  A port that fails ends the wait.
void wait_turn() {
    if (my_turn(LineSource::kPanel)) return;
    want_line(LineSource::kPanel, true);
    while (!my_turn(LineSource::kPanel) && ComIsOpen()) pump::wait(kTurnWaitMs);
    want_line(LineSource::kPanel, false);
}

// The panel's own commands wait for room (others hold back meanwhile, as
// sending() is true), as long as the line keeps taking bytes.
bool put(std::string_view bytes, bool ends) {
    if (bytes.empty()) return true;
    wait_turn();
    if (queue_whole(bytes, ends, LineSource::kPanel)) return true;
    waiting_for_room = true;
    std::size_t most_room = ComTxRoom();
    std::int64_t progress_ms = pump::now_ms();
    bool queued;
    while (!(queued = queue_whole(bytes, ends, LineSource::kPanel)) && ComIsOpen() && pump::now_ms() - progress_ms < kRoomStallMs) {
        pump::wait(kRoomWaitMs);
        if (const std::size_t room = ComTxRoom(); room > most_room) {
            most_room = room;
            progress_ms = pump::now_ms();
        }
    }
    waiting_for_room = false;
    return queued;
}
}  // namespace

void send(const Command& c) { (void)put(c.text(), c.size() > 0 && ends_command(c)); }

// A command left unfinished long ago is ended first, on its own: its
// answer is reckoned like any other's, and the caller's command goes on a
// later try, once that answer is in.
bool ended_what_was_left(LineSource who) {
    if (!line_end_owed()) return true;
    (void)queue_whole("\r", true, who);
    return false;
}

bool try_send(const Command& c, LineSource who) {
    if (!ended_what_was_left(who)) return false;
    return c.size() == 0 || queue_whole(c.text(), ends_command(c), who);
}

bool try_send_whole(std::string_view commands, LineSource who) {
    if (!ended_what_was_left(who)) return false;
    return commands.empty() || queue_whole(commands, true, who);
}

void send_char(char c) { (void)put({&c, 1}, c == kCr); }

bool sending() { return waiting_for_room; }

bool last_command_ended() { return line_between_commands(); }

bool between_commands(LineSource who) { return !sending() && my_turn(who); }

}  // namespace r8
