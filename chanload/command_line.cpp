// Reading chanload's options.
#include "chanload/command_line.h"

#include <string_view>

#include "korvane_version.h"

namespace chanload {

// Turns argv into a CommandLine and holds the texts for its usage, help and version actions. The
// arguments are read once from left to right, and the first one refused ends the reading. Which
// options may stand together is checked only after the loop, so their order on the line does not
// matter.
const char* const kUsageText =
    "usage: chanload [--no-verify] | --backup FILE [--force] | --help | --version\n";

const char* const kHelpText =
    "chanload: loads the lines of a station-log file marked with \"+\" (column 22, from 0)\n"
    "into consecutive memory channels of a Drake R8 receiver, then reads every loaded\n"
    "channel back and compares it with its line.\n"
    "\n"
    "  chanload                  asks for the file and the first channel, loads, verifies\n"
    "  chanload --no-verify      the same without reading the channels back\n"
    "  chanload --backup FILE    writes channels 00-99 to FILE as 100 marked log lines\n"
    "                            (\"-\": standard output); loading FILE restores them;\n"
    "                            a FILE ending in .csv is a spreadsheet, with the names\n"
    "                            CHANNEL.NAM keeps\n"
    "  chanload --backup FILE --force\n"
    "                            the same, replacing FILE if it is a regular file\n"
    "  chanload -h | --help | --version\n"
    "\n"
    "A file name ending in .csv at the prompt loads a spreadsheet: each row into the\n"
    "channel it names, its names into CHANNEL.NAM.\n"
    "\n"
    "Standard input not a terminal: the file name and the first channel are read from it,\n"
    "one line each; standard output not a terminal: the screens go out as plain lines\n"
    "(on standard error with --backup -).  COMn is the device in $KORVANE_COMn (default\n"
    "/dev/ttyS0-3); r8init.in1 in the current directory names the port (COM1 without it).\n"
    "Exit codes: 0 loaded and verified, or backed up; 1 nothing or not everything loaded,\n"
    "a channel differs, did not answer or could not be verified, no backup written;\n"
    "2 a wrong command line.\n";

const char* const kVersionText = KORVANE_VERSION_TEXT("chanload");

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine cl;
    // Sets the shared result to kUsage and returns a copy of it, so "return refuse(...)" ends the
    // parse in one step. Fields filled by earlier arguments stay as they are; for kUsage only the
    // problem text has a meaning.
    auto refuse = [&cl](std::string why) {
        // One line whatever the arguments hold: a control character shows as "?".
        for (char& ch : why)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
        cl.action = Action::kUsage;
        cl.problem = std::move(why);
        return cl;
    };
    bool backup = false, no_verify = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--help" || a == "-h" || a == "--version") {
            // argc counts the program name, so 2 means that this option stands alone; "--no-verify
            // --help" is refused.
            if (argc != 2) return refuse(std::string(a) + " takes no other argument");
            cl.action = a == "--version" ? Action::kVersion : Action::kHelp;
            return cl;
        }
        // Tested before the flags below are set, so the first use of an option passes and the
        // second is refused.
        if ((a == "--no-verify" && no_verify) || (a == "--force" && cl.force) || (a == "--backup" && backup))
            return refuse(std::string(a) + " is given twice");
        if (a == "--no-verify") {
            no_verify = true;
        } else if (a == "--force") {
            cl.force = true;
        } else if (a == "--backup") {
            if (i + 1 >= argc) return refuse("--backup needs a file name");
            backup = true;
            // Stepping i here keeps the loop from reading the file name as an option. A lone "-"
            // passes the test below, which looks for two dashes.
            cl.backup_path = argv[++i];
            // An option there is a forgotten name ("./--x" names such a file).
            if (cl.backup_path.empty() || cl.backup_path.starts_with("--"))
                return refuse("--backup needs a file name");
        } else {
            return refuse("unknown argument '" + std::string(a) + "'");
        }
    }
    // These two tests need the whole line: "--force --backup FILE" is valid although the backup is
    // not yet known when --force is read.
    if (backup && no_verify) return refuse("--no-verify goes with a load, not with --backup");
    if (cl.force && !backup) return refuse("--force goes with --backup");
    cl.verify = !no_verify;
    // Without --backup the action stays kLoad, the default of CommandLine.
    if (backup) cl.action = Action::kBackup;
    return cl;
}

}  // namespace chanload
