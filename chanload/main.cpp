// chanload: loads the lines of a station-log file marked with "+" into the
// receiver's memory channels and reads them back to verify them, or backs
// the channels up into such a file.  Full screen in a terminal; for
// scripts, the answers come from standard input and the screens go out as
// plain lines.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "chanload/backup.h"
#include "chanload/command_line.h"
#include "chanload/loader.h"
#include "pc/pc.h"
#include "term/presenter.h"

int main(int argc, char** argv) {
    // An unknown display is refused before anything else is looked at, as
    // the panel does.
    if (const std::string problem = pc_profile_env_problem(); !problem.empty()) {
        std::fprintf(stderr, "chanload: %s\n", problem.c_str());
        return 2;
    }
    const chanload::CommandLine cl = chanload::parse_command_line(argc, argv);
    switch (cl.action) {
    case chanload::Action::kHelp: std::fputs(chanload::kHelpText, stdout); return 0;
    case chanload::Action::kVersion: std::fputs(chanload::kVersionText, stdout); return 0;
    case chanload::Action::kUsage:
        std::fprintf(stderr, "chanload: %s\n", cl.problem.c_str());
        std::fputs(chanload::kUsageText, stderr);
        return 2;
    case chanload::Action::kLoad:
    case chanload::Action::kBackup: break;
    }
    pc_reset(pc_profile_from_env());

    const bool backup = cl.action == chanload::Action::kBackup;
    const bool backup_to_stdout = backup && cl.backup_path == "-";
    // A backup on standard output leaves the terminal to the data.
    const bool terminal =
        !backup_to_stdout && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && presenter::start();
    // The last screen (a failure, the verification) stays readable after
    // the program has given the terminal back.
    if (terminal) presenter::keep_last_screen(true);
    // Plain lines never mix into a backup written to standard output.
    std::FILE* plain = terminal ? nullptr : backup_to_stdout ? stderr : stdout;

    int rc;
    if (backup) {
        chanload::BackupIo io;
        io.path = cl.backup_path;
        io.force = cl.force;
        io.plain_out = plain;
        rc = chanload::run_backup(io);
    } else {
        chanload::LoaderIo io;
        io.verify = cl.verify;
        if (!terminal) {
            io.lines_in = stdin;
            io.plain_out = plain;
        }
        rc = chanload::run_loader(io);
    }
    presenter::stop();
    return rc;
}
