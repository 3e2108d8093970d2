// Commands that take a variable-length argument, and sending.
#include "link/commands.h"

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

Command loader_frequency(std::string_view eight) { return with_frequency(eight, true); }

}  // namespace cmd

namespace {
int sends_running = 0;  // a send from inside another's pump pass nests
bool ended = true;

// The kit serves the pump inside ComPutc, after the byte is queued: until
// the last byte is in, the line is in the middle of a command.
void put(std::string_view bytes) {
    if (bytes.empty()) return;
    ++sends_running;
    ended = false;
    for (char ch : bytes) ComPutc(static_cast<unsigned char>(ch));
    ended = bytes.back() == kCr;
    --sends_running;
}
}  // namespace

void send(const Command& c) { put(c.text()); }

void send_char(char c) { put({&c, 1}); }

bool sending() { return sends_running > 0; }

bool last_command_ended() { return ended; }

}  // namespace r8
