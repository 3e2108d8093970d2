// Reading r8sim's command line: what each form asks for, and the exact
// message of each refusal.
#include "sim/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace r8sim {
namespace {

// The program name goes in front as argv[0], so the cases list only what a user types after it.
// The vector is taken by value, which lets the insert leave the caller's list alone. No null
// pointer follows the last argument, so the count alone tells the parser where the arguments end.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "r8sim");
    return parse_command_line(static_cast<int>(args.size()), args.data());
}

// Quotes around each argument keep an empty or blank-led one visible in a failure: {"--seed", ""}
// is shown as '--seed' ''.
std::string shown(const std::vector<const char*>& args) {
    std::string s;
    for (const char* a : args) s += std::string("'") + a + "' ";
    return s;
}

TEST(R8simCommandLine, EveryFormTaken) {
    // The check is a plain function pointer, so the lambdas in the table can't capture anything
    // and judge the result from their argument alone.
    struct Case {
        std::vector<const char*> args;
        Action action;
        // What the form sets, checked on the result.
        bool (*holds)(const CommandLine&);
    };
    // An option that needs a value takes the next word whatever it looks like: "--trace --paced"
    // names a trace file and leaves pacing off. When --signals, --noise is given twice, the last
    // one counts. Help and version end the reading where they stand, so the --bogus after
    // --version is not refused and the missing command after "--help --" is no error.
    const Case cases[] = {
        {{"--", "rxpanel"}, Action::kRun,
         [](const CommandLine& c) {
             // With no option before "--" the result shows the defaults: acknowledgements on, no
             // pacing, no signal, noise 0 and seed 1.
             return c.command == std::vector<std::string>{"rxpanel"} && c.options.acks && !c.options.paced &&
                    !c.options.signal && c.options.noise == 0 && c.options.seed == 1 && c.link_path.empty();
         }},
        {{"--", "sh", "-c", "exit 3", "--paced"}, Action::kRun,
         [](const CommandLine& c) {
             // Words after "--" belong to the command even when they look like options, so this
             // --paced is passed on and pacing stays off.
             return c.command == std::vector<std::string>{"sh", "-c", "exit 3", "--paced"} && !c.options.paced;
         }},
        {{"--link", "/tmp/r8"}, Action::kLink, [](const CommandLine& c) { return c.link_path == "/tmp/r8"; }},
        {{"--no-ack", "--paced", "--signal", "--link", "l"}, Action::kLink,
         [](const CommandLine& c) { return !c.options.acks && c.options.paced && c.options.signal; }},
        {{"--trace", "t.txt", "--channels", "c.txt", "--signals", "s.txt", "--", "x"}, Action::kRun,
         [](const CommandLine& c) {
             // The parse keeps the trace's path and opens nothing; the stream pointer in the
             // options is still null afterwards.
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
             // A repeated --refuse adds to a list in the order given, unlike the options where the
             // last one wins. "07" is read as decimal 7, so a leading zero is allowed for channel
             // numbers.
             return c.options.faults.refuse == std::vector<unsigned>{3, 9} &&
                    c.options.faults.bad_store == std::vector<int>{7} &&
                    c.options.faults.silent_recall == std::vector<int>{99};
         }},
        {{"--help"}, Action::kHelp, [](const CommandLine& c) { return c.message.empty(); }},
        {{"--version"}, Action::kVersion, [](const CommandLine& c) { return c.message.empty(); }},
        {{"--link", "l", "--version", "--bogus"}, Action::kVersion, [](const CommandLine&) { return true; }},
        {{"-h", "--bogus"}, Action::kHelp, [](const CommandLine&) { return true; }},
        {{"--paced", "--help", "--"}, Action::kHelp, [](const CommandLine&) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const CommandLine cl = parse(c.args);
        // The message is printed on a mismatch because a form refused by mistake explains itself
        // there.
        EXPECT_EQ(cl.action, c.action) << cl.message;
        EXPECT_TRUE(c.holds(cl));
    }
}

TEST(R8simCommandLine, EveryRefusalSaysWhy) {
    const std::string usage = kUsageText;
    // Arguments are read from left to right and the first problem is the one reported: --bogus is
    // refused before --help is reached, and the bad --seed hides the later --bogus. A bad value
    // also comes before the complaint about a missing command, as in "--noise inf" with nothing
    // after it. An empty --link path counts as no link at all.
    const struct {
        std::vector<const char*> args;
        std::string message;  // the line after "r8sim: ", before the usage
    } cases[] = {
        {{}, "give either -- COMMAND or --link PATH"},
        {{"--"}, "give either -- COMMAND or --link PATH"},
        {{"--link", "l", "--", "x"}, "give either -- COMMAND or --link PATH"},
        {{"--link", ""}, "give either -- COMMAND or --link PATH"},
        {{"--bogus", "--help"}, "unknown argument '--bogus'"},
        {{"rxpanel"}, "unknown argument 'rxpanel'"},
        {{"--trace"}, "--trace needs a file name"},
        {{"--channels"}, "--channels needs a file name"},
        {{"--signals"}, "--signals needs a file name"},
        {{"--link"}, "--link needs a path"},
        {{"--noise"}, "--noise needs a number"},
        {{"--seed"}, "--seed needs a number"},
        {{"--refuse"}, "--refuse needs a number"},
        {{"--bad-store"}, "--bad-store needs a channel number"},
        {{"--silent-recall"}, "--silent-recall needs a channel number"},
        {{"--noise", "nan", "--", "x"}, "--noise wants a number from 0 to 1, not nan"},
        {{"--noise", "inf"}, "--noise wants a number from 0 to 1, not inf"},
        {{"--noise", "-0"}, "--noise wants a number from 0 to 1, not -0"},
        {{"--noise", " .5"}, "--noise wants a number from 0 to 1, not  .5"},
        {{"--noise", "0x1"}, "--noise wants a number from 0 to 1, not 0x1"},
        {{"--noise", "1e-1"}, "--noise wants a number from 0 to 1, not 1e-1"},
        {{"--noise", "1.5"}, "--noise wants a number from 0 to 1, not 1.5"},
        {{"--noise", "."}, "--noise wants a number from 0 to 1, not ."},
        {{"--noise", "0..5"}, "--noise wants a number from 0 to 1, not 0..5"},
        {{"--seed", "-1"}, "--seed wants a whole number from 0 to 4294967295, not -1"},
        {{"--seed", "4294967296"}, "--seed wants a whole number from 0 to 4294967295, not 4294967296"},
        {{"--seed", "1.5"}, "--seed wants a whole number from 0 to 4294967295, not 1.5"},
        {{"--seed", ""}, "--seed wants a whole number from 0 to 4294967295, not "},
        {{"--seed", " 1"}, "--seed wants a whole number from 0 to 4294967295, not  1"},
        {{"--refuse", "0"}, "--refuse wants a whole number from 1 to 4294967295, not 0"},
        {{"--refuse", "x"}, "--refuse wants a whole number from 1 to 4294967295, not x"},
        {{"--bad-store", "100"}, "--bad-store wants a whole number from 0 to 99, not 100"},
        {{"--bad-store", "-1"}, "--bad-store wants a whole number from 0 to 99, not -1"},
        {{"--silent-recall", "1x"}, "--silent-recall wants a whole number from 0 to 99, not 1x"},
        {{"--paced", "--seed", "x", "--bogus"}, "--seed wants a whole number from 0 to 4294967295, not x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.args));
        const CommandLine cl = parse(c.args);
        EXPECT_EQ(cl.action, Action::kRefuse);
        // Compared as a whole, so a changed word, a second message or a missing usage text fails.
        EXPECT_EQ(cl.message, "r8sim: " + c.message + "\n" + usage);
        // "--link l -- x" has filled both the path and the command by the time the clash shows,
        // yet neither may be left in the result.
        EXPECT_TRUE(cl.command.empty() && cl.link_path.empty()) << "nothing of a refused line is kept";
    }
}

TEST(R8simCommandLine, UsageNamesEveryOption) {
    // Some names carry the character that follows them, to rule out a longer option: "--signal "
    // can't be found inside "--signals FILE", nor "-h," inside "--help".
    for (const char* option : {"--no-ack", "--paced", "--trace FILE", "--noise P", "--seed N", "--signal ",
                               "--signals FILE", "--channels FILE", "--help", "--refuse N", "--bad-store NN",
                               "--silent-recall NN", "--link PATH", "-- COMMAND", "-h,", "--version"})
        EXPECT_NE(std::string(kHelpText).find(option), std::string::npos) << option;
    // With a start position of 0, rfind can match only at the very beginning, so 0 means that the
    // usage text is a prefix.
    EXPECT_EQ(std::string(kHelpText).rfind(kUsageText, 0), 0u) << "the help begins with the usage";
}

}  // namespace
}  // namespace r8sim
