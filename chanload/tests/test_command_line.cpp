// Reading chanload's command line.
#include "chanload/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace chanload {
namespace {

// Feeds argument lists to parse_command_line and checks the action, the flags and the backup path
// that come back. The program name is put in front here, as the parser expects a whole argv, so
// the cases list only what a user types. A refused list has to come with a text saying why.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "chanload");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

TEST(ChanloadCommandLine, EveryForm) {
    struct Case {
        std::vector<const char*> args;
        Action action;
        bool verify;
        bool force;
        const char* path;
    };
    // The path may be "-", but an empty one or one that looks like an option is refused; "./--odd"
    // is how a file named like an option is given. Help stands alone, --force needs --backup, and
    // no option may come twice.
    const Case cases[] = {
        {{}, Action::kLoad, true, false, ""},
        {{"--no-verify"}, Action::kLoad, false, false, ""},
        {{"--backup", "b.log"}, Action::kBackup, true, false, "b.log"},
        {{"--backup", "-"}, Action::kBackup, true, false, "-"},
        {{"--force", "--backup", "b.log"}, Action::kBackup, true, true, "b.log"},
        {{"--backup", "./--odd"}, Action::kBackup, true, false, "./--odd"},
        {{"--help"}, Action::kHelp, true, false, ""},
        {{"--version"}, Action::kVersion, true, false, ""},
        {{"--help", "--help"}, Action::kUsage, true, false, ""},
        {{"--no-verify", "--no-verify"}, Action::kUsage, true, false, ""},
        {{"--backup"}, Action::kUsage, true, false, ""},
        {{"--backup", ""}, Action::kUsage, true, false, ""},
        {{"--backup", "--force"}, Action::kUsage, true, false, ""},
        {{"--backup", "a", "--backup", "b"}, Action::kUsage, true, false, ""},
        {{"--force"}, Action::kUsage, true, false, ""},
        {{"--no-verify", "--backup", "b"}, Action::kUsage, true, false, ""},
        {{"-h"}, Action::kHelp, true, false, ""},
        {{"-h", "--no-verify"}, Action::kUsage, true, false, ""},
        {{"file.log"}, Action::kUsage, true, false, ""},
    };
    for (const Case& c : cases) {
        // Joins the arguments into the trace text, so a failure shows the command line it belongs
        // to.
        std::string shown;
        for (const char* a : c.args) shown += std::string(a) + " ";
        SCOPED_TRACE(shown);
        CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.action, c.action);
        // For a refused command line only the problem text is checked; the flags and path listed
        // in those rows are not compared.
        if (c.action == Action::kUsage) {
            EXPECT_FALSE(cl.problem.empty());
            continue;
        }
        EXPECT_EQ(cl.verify, c.verify);
        EXPECT_EQ(cl.force, c.force);
        EXPECT_EQ(cl.backup_path, c.path);
    }
}

// Both texts are searched, so a new option has to be added to the help and to the usage message
// alike.
TEST(ChanloadCommandLine, HelpNamesEveryOption) {
    for (const char* option : {"--no-verify", "--backup FILE", "--force", "--help", "--version"}) {
        EXPECT_NE(std::string(kHelpText).find(option), std::string::npos) << option;
        EXPECT_NE(std::string(kUsageText).find(option), std::string::npos) << option;
    }
}

}  // namespace
}  // namespace chanload
