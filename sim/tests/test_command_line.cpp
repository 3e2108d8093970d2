// Reading r8sim's command line: what each form asks for, and the exact
// message of each refusal.
#include "sim/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace r8sim {
namespace {

// Checks parse_command_line by tables: each row is an argument list with either the action and a
// predicate on the result, or the exact text of the refusal. Rows go through parse(), which puts
// the program name in front as argv[0], so the row {} still gives argc 1. The vector has no null
// after the last argument, so the parser has to stop by argc. Rows share no state, and a last test
// searches the usage text for the options' spellings.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "r8sim");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

// Quotes each argument so that an empty one or a leading blank can be seen in a failure:
// {"--seed", " 1"} becomes '--seed' ' 1' with a blank at the end.
std::string shown(const std::vector<const char*>& args) {
    std::string s;
    for (const char* a : args) s += std::string("'") + a + "' ";
    return s;
}

TEST(R8simCommandLine, EveryFormTaken) {
    struct Case {
        std::vector<const char*> args;
        Action action;
        // What the form sets, checked on the result.
        bool (*holds)(const CommandLine&);
    };
    // The rows fix how arguments are consumed. After -- everything belongs to the command, so
    // --paced there leaves options.paced false. An option with a value takes the next argument
    // whatever it looks like: --trace --paced names a file "--paced". A repeated --signals or
    // --noise keeps the last value, while --refuse adds to a list in order. --help wins over an
    // unknown option after it, but not over one before it, as the refusal table shows.
    const Case cases[] = {
        {{"--", "rxpanel"}, Action::kRun,
         [](const CommandLine& c) {
             // The defaults, from a line with no options: acks on, pacing and signal off, no
             // noise, seed 1.
             return c.command == std::vector<std::string>{"rxpanel"} && c.options.acks && !c.options.paced &&
                    !c.options.signal && c.options.noise == 0 && c.options.seed == 1 && c.link_path.empty();
         }},
        {{"--", "sh", "-c", "exit 3", "--paced"}, Action::kRun,
         [](const CommandLine& c) {
             return c.command == std::vector<std::string>{"sh", "-c", "exit 3", "--paced"} && !c.options.paced;
         }},
        {{"--link", "/tmp/r8"}, Action::kLink, [](const CommandLine& c) { return c.link_path == "/tmp/r8"; }},
        {{"--no-ack", "--paced", "--signal", "--link", "l"}, Action::kLink,
         [](const CommandLine& c) { return !c.options.acks && c.options.paced && c.options.signal; }},
        {{"--trace", "t.txt", "--channels", "c.txt", "--signals", "s.txt", "--", "x"}, Action::kRun,
         [](const CommandLine& c) {
             // Parsing just keeps the path; options.trace stays null, so opening the file is left
             // to the caller.
             return c.trace_path == "t.txt" && c.channels_path == "c.txt" && c.signals_path == "s.txt" &&
                    c.options.trace == nullptr;
         }},
        {{"--signals", "a", "--signals", "b", "--", "x"}, Action::kRun,
         [](const CommandLine& c) { return c.signals_path == "b"; }},
        {{"--trace", "--paced", "--", "x"}, Action::kRun,
         [](const CommandLine& c) { return c.trace_path == "--paced" && !c.options.paced; }},
        {{"--noise", ".5", "--seed", "4294967295", "--", "x"}, Action::kRun,
         [](const CommandLine& c) { return c.options.noise == 0.5 && c.options.seed == 4294967295u; }},
        {{"--noise", "0", "--noise", "1", "--seed", "0", "--", "x"}, Action::kRun,
         [](const CommandLine& c) { return c.options.noise == 1 && c.options.seed == 0; }},
        {{"--refuse", "3", "--refuse", "9", "--bad-store", "07", "--silent-recall", "99", "--", "x"}, Action::kRun,
         [](const CommandLine& c) {
             return c.options.faults.refuse == std::vector<unsigned>{3, 9} &&
                    c.options.faults.bad_store == std::vector<int>{7} &&
                    c.options.faults.silent_recall == std::vector<int>{99};
         }},
        {{"--help"}, Action::kHelp, [](const CommandLine& c) { return c.message.empty(); }},
        {{"-h", "--bogus"}, Action::kHelp, [](const CommandLine&) { return true; }},
        {{"--paced", "--help", "--"}, Action::kHelp, [](const CommandLine&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const CommandLine cl = parse(c.args);
        // EXPECT rather than ASSERT, so one bad row doesn't hide the rows after it; a form refused
        // by mistake prints its refusal message here.
        EXPECT_EQ(cl.action, c.action) << cl.message;
        EXPECT_TRUE(c.holds(cl));
    }
}

// When the form of the line is wrong (an unknown option, or not exactly one of command and link),
// the usage text follows the message; when one option's value is absent or unacceptable, it does
// not. Reading stops at the first problem from the left, so --paced --seed x --bogus complains
// about x. An empty --link path counts as no link, but an empty --seed is a bad number.
TEST(R8simCommandLine, EveryRefusalSaysWhy) {
    const std::string usage = kUsageText;
    const struct {
        std::vector<const char*> args;
        std::string message;
    } cases[] = {
        {{}, "r8sim: give either -- COMMAND or --link PATH\n" + usage},
        {{"--"}, "r8sim: give either -- COMMAND or --link PATH\n" + usage},
        {{"--link", "l", "--", "x"}, "r8sim: give either -- COMMAND or --link PATH\n" + usage},
        {{"--link", ""}, "r8sim: give either -- COMMAND or --link PATH\n" + usage},
        {{"--bogus", "--help"}, "r8sim: unknown option --bogus\n" + usage},
        {{"rxpanel"}, "r8sim: unknown option rxpanel\n" + usage},
        {{"--trace"}, "r8sim: --trace needs a file\n"},
        {{"--channels"}, "r8sim: --channels needs a file\n"},
        {{"--signals"}, "r8sim: --signals needs a file\n"},
        {{"--link"}, "r8sim: --link needs a path\n"},
        {{"--noise"}, "r8sim: --noise needs a number\n"},
        {{"--seed"}, "r8sim: --seed needs a number\n"},
        {{"--refuse"}, "r8sim: --refuse needs a number\n"},
        {{"--bad-store"}, "r8sim: --bad-store needs a channel number\n"},
        {{"--silent-recall"}, "r8sim: --silent-recall needs a channel number\n"},
        {{"--noise", "nan", "--", "x"}, "r8sim: --noise wants a number from 0 to 1, not nan\n"},
        {{"--noise", "inf"}, "r8sim: --noise wants a number from 0 to 1, not inf\n"},
        {{"--noise", "-0"}, "r8sim: --noise wants a number from 0 to 1, not -0\n"},
        {{"--noise", " .5"}, "r8sim: --noise wants a number from 0 to 1, not  .5\n"},
        {{"--noise", "0x1"}, "r8sim: --noise wants a number from 0 to 1, not 0x1\n"},
        {{"--noise", "1e-1"}, "r8sim: --noise wants a number from 0 to 1, not 1e-1\n"},
        {{"--noise", "1.5"}, "r8sim: --noise wants a number from 0 to 1, not 1.5\n"},
        {{"--noise", "."}, "r8sim: --noise wants a number from 0 to 1, not .\n"},
        {{"--noise", "0..5"}, "r8sim: --noise wants a number from 0 to 1, not 0..5\n"},
        {{"--seed", "-1"}, "r8sim: --seed wants a whole number from 0 to 4294967295, not -1\n"},
        {{"--seed", "4294967296"}, "r8sim: --seed wants a whole number from 0 to 4294967295, not 4294967296\n"},
        {{"--seed", "1.5"}, "r8sim: --seed wants a whole number from 0 to 4294967295, not 1.5\n"},
        {{"--seed", ""}, "r8sim: --seed wants a whole number from 0 to 4294967295, not \n"},
        {{"--seed", " 1"}, "r8sim: --seed wants a whole number from 0 to 4294967295, not  1\n"},
        {{"--refuse", "0"}, "r8sim: --refuse wants a whole number from 1 to 4294967295, not 0\n"},
        {{"--refuse", "x"}, "r8sim: --refuse wants a whole number from 1 to 4294967295, not x\n"},
        {{"--bad-store", "100"}, "r8sim: --bad-store wants a whole number from 0 to 99, not 100\n"},
        {{"--bad-store", "-1"}, "r8sim: --bad-store wants a whole number from 0 to 99, not -1\n"},
        {{"--silent-recall", "1x"}, "r8sim: --silent-recall wants a whole number from 0 to 99, not 1x\n"},
        {{"--paced", "--seed", "x", "--bogus"}, "r8sim: --seed wants a whole number from 0 to 4294967295, not x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.action, Action::kRefuse);
        EXPECT_EQ(cl.message, c.message);
        // The row --link l -- x names both a link and a command, so this needs the parser to drop
        // what it had already read, not just set the action.
        EXPECT_TRUE(cl.command.empty() && cl.link_path.empty()) << "nothing of a refused line is kept";
    }
}

// The list is kept by hand, so a new option needs its entry here. "--signal " ends in a blank
// because "--signals FILE" would otherwise satisfy the search for it.
TEST(R8simCommandLine, UsageNamesEveryOption) {
    for (const char* option : {"--no-ack", "--paced", "--trace FILE", "--noise P", "--seed N", "--signal ",
                               "--signals FILE", "--channels FILE", "--help", "--refuse N", "--bad-store NN",
                               "--silent-recall NN", "--link PATH", "-- COMMAND"})
        EXPECT_NE(std::string(kUsageText).find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace r8sim
