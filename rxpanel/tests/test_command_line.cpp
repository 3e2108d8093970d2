// rxpanel's command line: every form it takes, and every form it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rxpanel/command_line.h"

using namespace rxpanel;

namespace {

// A table of command lines is run through parse_command_line, and the result is compared with what
// the row expects. A row gives the arguments, the two environment values, and either the options
// that should come out or the exact refusal. Its defaults describe a bare run, so a row names only
// what differs from that. The loop first compares acceptance and the error text, and goes on to
// the options only for accepted rows. Rows use designated initializers, which C++ requires in
// declaration order, so moving a field here breaks rows that name it.
struct Case {
    std::vector<const char*> args;  // after the program's name
    // Null stands for a variable that is not set, "" for one that is set but empty. The rows
    // expect the same result from both: no schedule.
    const char* env = nullptr;      // KORVANE_SCHEDULE
    bool ok = true;
    PanelAction action = PanelAction::kRun;
    // Null means the row expects no listening at all.
    const char* listen = nullptr;   // "ADDRESS:PORT" when listening
    std::string schedule;
    // Compared on accepted rows too, so the default "" also demands that success leaves no
    // message.
    const char* error = "";         // the line before the usage line
    bool utc = false;
    const char* share_env = nullptr;  // KORVANE_SHARE_LINE
    std::string share_line;
};

std::string listen_text(const std::optional<net::ListenAddress>& l) {
    return l ? l->address + ":" + std::to_string(l->port) : "";
}

TEST(CommandLine, FormsTakenAndRefused) {
    // Omitted fields are expectations as well: a row that leaves out .utc insists that utc stays
    // false.
    const Case cases[] = {
        {.args = {}},
        {.args = {"--help"}, .action = PanelAction::kHelp},
        {.args = {"-h"}, .action = PanelAction::kHelp},
        {.args = {"--version"}, .action = PanelAction::kVersion},
        {.args = {"--listen"}, .listen = "127.0.0.1:4532"},
        {.args = {"--listen=4600"}, .listen = "127.0.0.1:4600"},
        {.args = {"--listen=0.0.0.0:4601"}, .listen = "0.0.0.0:4601"},
        {.args = {"--schedule", "sked.csv"}, .schedule = "sked.csv"},
        {.args = {"--schedule=sked.csv"}, .schedule = "sked.csv"},
        {.args = {"--schedule", "--listen"}, .schedule = "--listen"},  // the value is the file's name
        {.args = {"--listen", "--schedule", "a.csv"}, .listen = "127.0.0.1:4532", .schedule = "a.csv"},
        {.args = {"--schedule=a.csv", "--listen=4600"}, .listen = "127.0.0.1:4600", .schedule = "a.csv"},
        // The variable names the file unless the option does.
        {.args = {}, .env = "env.csv", .schedule = "env.csv"},
        {.args = {"--schedule", "a.csv"}, .env = "env.csv", .schedule = "a.csv"},
        {.args = {}, .env = "", .schedule = ""},
        {.args = {"--help"}, .env = "env.csv", .action = PanelAction::kHelp, .schedule = ""},
        {.args = {"--utc"}, .utc = true},
        {.args = {"--utc", "--schedule", "a.csv", "--listen"},
         .listen = "127.0.0.1:4532", .schedule = "a.csv", .utc = true},
        {.args = {"--schedule=a.csv", "--utc"}, .schedule = "a.csv", .utc = true},
        {.args = {"--share-line", "/tmp/r8"}, .share_line = "/tmp/r8"},
        {.args = {"--share-line=/tmp/r8"}, .share_line = "/tmp/r8"},
        {.args = {"--share-line", "--utc"}, .share_line = "--utc"},  // the value is the link's path
        {.args = {"--listen", "--share-line=l", "--utc", "--schedule", "a.csv"},
         .listen = "127.0.0.1:4532", .schedule = "a.csv", .utc = true, .share_line = "l"},
        // The variable names the link unless the option does.
        {.args = {}, .share_env = "env.l", .share_line = "env.l"},
        {.args = {"--share-line", "a.l"}, .share_env = "env.l", .share_line = "a.l"},
        {.args = {}, .share_env = "", .share_line = ""},
        {.args = {"--help"}, .action = PanelAction::kHelp, .share_env = "env.l", .share_line = ""},
        // Refused.
        {.args = {"-x"}, .ok = false, .error = "rxpanel: unknown argument '-x'"},
        {.args = {"COM2"}, .ok = false, .error = "rxpanel: unknown argument 'COM2'"},
        {.args = {"--help", "more"}, .ok = false, .error = "rxpanel: --help takes no other argument"},
        {.args = {"--listen", "--help"}, .ok = false, .error = "rxpanel: --help takes no other argument"},
        {.args = {"-h", "--listen"}, .ok = false, .error = "rxpanel: -h takes no other argument"},
        {.args = {"--version", "--schedule", "a.csv"}, .ok = false, .error = "rxpanel: --version takes no other argument"},
        {.args = {"--listen=99999"},
         .ok = false,
         .error = "rxpanel: --listen wants [ADDRESS:]PORT, the port from 1 to 65535, not '99999'"},
        {.args = {"--listenx"}, .ok = false, .error = "rxpanel: unknown argument '--listenx'"},
        {.args = {"--listen", "--listen"}, .ok = false, .error = "rxpanel: --listen is given twice"},
        {.args = {"--schedule"}, .ok = false, .error = "rxpanel: --schedule needs a file name"},
        {.args = {"--schedule="}, .ok = false, .error = "rxpanel: --schedule needs a file name"},
        {.args = {"--schedule", ""}, .ok = false, .error = "rxpanel: --schedule needs a file name"},
        {.args = {"--schedule", "a.csv", "--schedule=b.csv"}, .ok = false, .error = "rxpanel: --schedule is given twice"},
        {.args = {"--schedulex=a.csv"}, .ok = false, .error = "rxpanel: unknown argument '--schedulex=a.csv'"},
        {.args = {"--schedule", "a.csv", "extra"}, .ok = false, .error = "rxpanel: unknown argument 'extra'"},
        {.args = {"--utc", "--utc"}, .ok = false, .error = "rxpanel: --utc is given twice"},
        {.args = {"--utc=1"}, .ok = false, .error = "rxpanel: unknown argument '--utc=1'"},
        {.args = {"--utc", "--help"}, .ok = false, .error = "rxpanel: --help takes no other argument"},
        {.args = {"--share-line"}, .ok = false, .error = "rxpanel: --share-line needs a path for its link"},
        {.args = {"--share-line="}, .ok = false, .error = "rxpanel: --share-line needs a path for its link"},
        {.args = {"--share-line", ""}, .ok = false, .error = "rxpanel: --share-line needs a path for its link"},
        {.args = {"--share-line", "a", "--share-line=b"}, .ok = false, .error = "rxpanel: --share-line is given twice"},
        {.args = {"--share-line=a", "--share-line", "a"}, .ok = false, .error = "rxpanel: --share-line is given twice"},
        {.args = {"--share-linex=a"}, .ok = false, .error = "rxpanel: unknown argument '--share-linex=a'"},
        {.args = {"--share-line", "a", "--help"}, .ok = false, .error = "rxpanel: --help takes no other argument"},
        {.args = {"--share-line", "a", "b"}, .ok = false, .error = "rxpanel: unknown argument 'b'"},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Rebuilds the command line for failure messages, such as "rxpanel --schedule a.csv". An
        // empty argument shows only as a trailing space.
        for (const char* a : c.args) shown += std::string(" ") + a;
        // The trace lasts until the end of this pass. It leaves out the environment values, so
        // rows that differ only in those print the same text.
        SCOPED_TRACE("rxpanel" + shown);
        // The environment values go in as parameters, so the test neither reads nor changes the
        // process's own environment.
        const CommandLine got = parse_command_line(c.args, c.env, c.share_env);
        // ASSERT returns from the test body, so a row wrongly accepted or refused ends the run and
        // later rows go unchecked. The EXPECT lines below let the loop continue.
        ASSERT_EQ(got.ok, c.ok);
        EXPECT_EQ(got.error, c.error);
        // For a refused row the options are not compared, so nothing here fixes what they hold
        // after an error.
        if (!c.ok) continue;
        EXPECT_EQ(got.options.action, c.action);
        // The null pointer becomes "" to match what listen_text gives for an empty optional.
        EXPECT_EQ(listen_text(got.options.listen), c.listen ? c.listen : "");
        // The --help row with env.csv set expects "" here: the variable is not taken up when help
        // is asked for.
        EXPECT_EQ(got.options.schedule, c.schedule);
        EXPECT_EQ(got.options.utc, c.utc);
        // With the line above, this shows that an option's value is not read a second time as an
        // option: "--share-line --utc" must give share_line "--utc" and leave utc false.
        EXPECT_EQ(got.options.share_line, c.share_line);
    }
}

}  // namespace
