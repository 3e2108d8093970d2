// Commands that take a variable-length argument, and sending.
#include "link/commands.h"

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

}  // namespace r8
