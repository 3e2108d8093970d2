// chanload's command line: what to do, read from argv alone (no I/O here,
// so every form is tested as a table).
#pragma once

#include <string>

namespace chanload {

enum class Action {
    kLoad,      // the prompts, the load, the verification
    kBackup,    // channels 00-99 into a log file
    kHelp,
    kVersion,
    kUsage,     // not a command line chanload takes: usage, exit code 2
};

struct CommandLine {
    Action action = Action::kLoad;
    bool verify = true;          // --no-verify clears it
    bool force = false;          // --force: a backup may replace its file
    std::string backup_path;     // --backup FILE; "-" is standard output
    std::string problem;         // for kUsage: what was wrong, naming the argument
};

CommandLine parse_command_line(int argc, const char* const* argv);

// "usage: chanload ...", the --help text and the --version text, each
// ending in a line end.
extern const char* const kUsageText;
extern const char* const kHelpText;
extern const char* const kVersionText;

}  // namespace chanload
