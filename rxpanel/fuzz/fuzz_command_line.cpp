// Fuzz harness for rxpanel's command line: the input is the arguments,
// separated by NUL bytes, the first of them the KORVANE_SCHEDULE value.
// Whatever they are, the parser takes each argument for what it is or
// refuses the line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz_require.h"
#include "rxpanel/command_line.h"

using namespace rxpanel;

namespace {

void require(bool ok, const char* what, std::string_view input) { fuzz::require(ok, "command line", what, input); }

}  // namespace

// Splits the input, parses it, then checks the result against a simpler reading of the same
// arguments. Refused lines and --help or --version leave early, so the checks at the end see only
// lines taken for a run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    std::size_t at = 0;
    // Empty input still gives one empty part, so parts.front() exists; "a", NUL, "b", NUL gives
    // "a", "b" and an empty last argument.
    for (;;) {
        const std::size_t nul = in.find('\0', at);
        parts.emplace_back(in.substr(at, nul == std::string_view::npos ? std::string_view::npos : nul - at));
        if (nul == std::string_view::npos) break;
        at = nul + 1;
    }
    const std::string env = parts.front();
    // These pointers lead into the strings of parts, which must not change from here on.
    std::vector<const char*> args;
    for (std::size_t i = 1; i < parts.size(); ++i) args.push_back(parts[i].c_str());

    // Parsed twice from the same input, so state kept between calls would show as a difference.
    const CommandLine c = parse_command_line(args, env.c_str());
    const CommandLine again = parse_command_line(args, env.c_str());
    require(c.ok == again.ok && c.error == again.error && c.options.schedule == again.options.schedule,
            "two readings differ", in);
    if (!c.ok) {
        require(c.error.starts_with("rxpanel: ") && c.error.find('\n') == std::string::npos,
                "a refusal that is not one line of the program's", in);
        return 0;
    }
    require(c.error.empty(), "a reason given for a line taken", in);
    if (c.options.action != PanelAction::kRun) {
        require(args.size() == 1, "--help or --version beside another argument", in);
        // The schedule must be empty here even when the variable named one.
        require(!c.options.listen && c.options.schedule.empty(), "--help or --version with options", in);
        return 0;
    }
    // Only accepted lines get this far, so the loose prefix test for --listen need not judge
    // spelling.
    bool listen = false, schedule = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view s(args[i]);
        listen = listen || s.starts_with("--listen");
        schedule = schedule || s == "--schedule" || s.starts_with("--schedule=");
        // In "--schedule --listen" the second word is a file name and must not count as the listen
        // option.
        if (s == "--schedule") ++i;  // its file's name, whatever it looks like
    }
    require(c.options.listen.has_value() == listen, "--listen taken or lost", in);
    if (c.options.listen) require(c.options.listen->port >= 1 && c.options.listen->port <= 65535, "a bad port", in);
    if (!schedule) require(c.options.schedule == env, "the variable not taken without --schedule", in);
    if (schedule) require(!c.options.schedule.empty(), "--schedule without its file", in);
    return 0;
}
