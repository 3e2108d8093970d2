// r8sim's command line: what to run and how the simulated receiver behaves,
// read from argv alone (no I/O here, so every form is tested as a table).
#pragma once

#include <string>
#include <vector>

#include "sim/r8sim.h"

namespace r8sim {

enum class Action {
    kRun,    // COMMAND on the simulator (after "--")
    kLink,   // a symbolic link to the simulator's terminal (--link PATH)
    kHelp,    // the help text on standard output, exit code 0
    kVersion, // the version and licence notice on standard output, exit code 0
    kRefuse,  // `message` on standard error, exit code 2
};

struct CommandLine {
    Action action = Action::kRefuse;
    Options options;                   // its trace is opened by the program
    std::string trace_path;            // --trace FILE
    std::string channels_path;         // --channels FILE
    std::string signals_path;          // --signals FILE
    std::string link_path;             // --link PATH
    std::vector<std::string> command;  // after "--"
    std::string message;               // for kRefuse: every line to print (what is wrong, then the usage)
};

[[nodiscard]] CommandLine parse_command_line(int argc, const char* const* argv);

// The two "usage: r8sim ..." lines, and the --help text (those lines and
// the options), each ending in a line end.
extern const char* const kUsageText;
extern const char* const kHelpText;

}  // namespace r8sim
