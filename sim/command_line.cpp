// Reading r8sim's options.
#include "sim/command_line.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace r8sim {

// The usage lines begin the help text as well.
#define R8SIM_USAGE                                  \
    "usage: r8sim [options] -- COMMAND [ARGS...]\n" \
    "       r8sim [options] --link PATH\n"

// Turns r8sim's arguments into a CommandLine and holds the usage and help texts. The parser walks
// argv once from left to right: plain flags are set in place, while options with a path or a whole
// number are looked up in two constant tables that say what to check and where the value goes. The
// first bad argument ends the walk with a refusal that carries the message to print. Only when the
// walk reaches the end is the choice between a command and a link checked and the action set.
const char* const kUsageText = R8SIM_USAGE;

// The usage is a macro because only adjacent string literals join at compile time; kUsageText, a
// pointer, could not be spliced in here.
const char* const kHelpText =
    R8SIM_USAGE
    "\n"
    "Simulates a Drake R8 receiver on a pseudo-terminal.  With -- it runs\n"
    "COMMAND with KORVANE_COM1..KORVANE_COM4 set to the simulator's terminal and\n"
    "ends with COMMAND's exit code; with --link it makes PATH a symbolic link to\n"
    "the terminal and runs until interrupted.  COMMAND gets SIGHUP when r8sim\n"
    "dies.\n"
    "\n"
    "options:\n"
    "  --no-ack          send no acknowledgements (LF, CR LF, CR) to commands\n"
    "  --paced           960 characters a second each way, as a 9600 bit/s line;\n"
    "                    sets KORVANE_COM_PACED for COMMAND, so that its serial\n"
    "                    kit sends at the line's pace too\n"
    "  --trace FILE      write every byte received and sent, with times, to FILE\n"
    "  --noise P         spoil each answer with probability P (0..1)\n"
    "  --seed N          seed of the noise (0..4294967295)\n"
    "  --signal          a signal on every frequency (\"#\" in the status record)\n"
    "  --signals FILE    stations on chosen frequencies: one a line, its frequency\n"
    "                    in MHz and optionally its width in kHz (5 when not\n"
    "                    given); tuned within half the width of one, the status\n"
    "                    record shows \"#\"; blank lines and lines starting with\n"
    "                    \"#\" are ignored\n"
    "  --channels FILE   load the 100 memory channels from FILE at start (when it\n"
    "                    exists) and save them there at exit, after taking what\n"
    "                    COMMAND left on the line; a line ending in \"#\" puts a\n"
    "                    signal on that channel's frequency\n"
    "  -h, --help        this text\n"
    "  --version         the version and the licence\n"
    "\n"
    "faults, for tests (each may be given more than once):\n"
    "  --refuse N        refuse the Nth command: a lone CR, and nothing done\n"
    "                    (commands the receiver knows count from 1, whether or\n"
    "                    not it is on; empty lines and garbage do not count)\n"
    "  --bad-store NN    a store into channel NN keeps a frequency 1 kHz off\n"
    "  --silent-recall NN  while channel NN is recalled, status requests (RA, RF,\n"
    "                    RM, RC) go unanswered\n"
    "\n"
    "r8sim ends with COMMAND's exit code (128 + the signal when a signal ended\n"
    "it), or 2 when r8sim itself fails: a bad option, no pseudo-terminal, a\n"
    "trace, channel or signals file that cannot be read or written.\n";

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A probability from 0 to 1 in plain decimal ("0.25", ".5", "1"): no
// blanks, signs, exponents, hexadecimal, "nan" or "inf".
bool parse_probability(const char* s, double& out) {
    const std::string_view t = s;
    // Checked before strtod, which would accept more. "." fails for want of a digit, and "1.2.3"
    // because its first point (index 1) is not its last (index 3).
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string_view::npos ||
        t.find_first_of("0123456789") == std::string_view::npos || t.find('.') != t.rfind('.'))
        return false;
    const double d = std::strtod(s, nullptr);
    // A very long run of digits passes the character check but overflows to infinity, which is
    // refused here. `out` is written only on success.
    if (!std::isfinite(d) || d < 0 || d > 1) return false;
    out = d;
    return true;
}

// A whole number from lo to hi in decimal digits only.
bool parse_whole(const char* s, unsigned long lo, unsigned long hi, unsigned long& out) {
    // strtoul itself skips blanks and takes a sign, turning "-1" into a huge value, so the first
    // character must be a digit. This also refuses an empty string.
    if (!is_digit(s[0])) return false;
    char* end = nullptr;
    // strtoul reports overflow through errno and leaves it alone on success, so an old error must
    // be cleared first.
    errno = 0;
    const unsigned long v = std::strtoul(s, &end, 10);
    // `end` stops at the first character not used: for "12x" it points at the "x", so the value is
    // refused.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The options that take a file or path, and where each keeps it.
struct PathOption {
    std::string_view name;
    const char* what;
    // A pointer to member, so one branch of the parser can fill whichever string the table row
    // names.
    std::string CommandLine::*path;
};
constexpr PathOption kPathOptions[] = {
    {"--trace", "a file name", &CommandLine::trace_path},
    {"--channels", "a file name", &CommandLine::channels_path},
    {"--signals", "a file name", &CommandLine::signals_path},
    {"--link", "a path", &CommandLine::link_path},
};

// The options that take a whole number, its bounds, and what it sets.
struct NumberOption {
    std::string_view name;
    const char* what;
    unsigned long lo, hi;
    // Called only with a number already within lo..hi, which is what keeps the narrowing casts in
    // the table from losing anything.
    void (*set)(Options&, unsigned long);
};
// The setters that push back gather repeated options into a list, while a second --seed replaces
// the first. --refuse starts at 1 because commands are counted from 1.
constexpr NumberOption kNumberOptions[] = {
    {"--seed", "a number", 0, UINT_MAX, [](Options& o, unsigned long n) { o.seed = static_cast<unsigned>(n); }},
    {"--refuse", "a number", 1, UINT_MAX,
     [](Options& o, unsigned long n) { o.faults.refuse.push_back(static_cast<unsigned>(n)); }},
    {"--bad-store", "a channel number", 0, Receiver::kChannels - 1,
     [](Options& o, unsigned long n) { o.faults.bad_store.push_back(static_cast<int>(n)); }},
    {"--silent-recall", "a channel number", 0, Receiver::kChannels - 1,
     [](Options& o, unsigned long n) { o.faults.silent_recall.push_back(static_cast<int>(n)); }},
};

template <typename Option, std::size_t N>
const Option* find_option(const Option (&table)[N], std::string_view name) {
    for (const Option& o : table)
        if (o.name == name) return &o;
    // Null means the name is not in this table, and the caller goes on to its next branch.
    return nullptr;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
    CommandLine cl;
    // The one line naming what is wrong, then the usage, as the other
    // programs refuse a command line.
    auto refuse = [&cl](std::string why) {
        // One line whatever the arguments hold: a control character shows as "?".
        for (char& ch : why)
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
        // Drops everything read so far, so a refusal carries no half-filled options; the fresh
        // object's action is already kRefuse.
        cl = CommandLine{};
        cl.message = "r8sim: " + why + "\n" + kUsageText;
        return cl;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when arg is the last one. Otherwise it is taken as it stands, even if it looks like
        // an option: "--trace --paced" traces to a file named "--paced".
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needs = [&](const char* what) { return refuse(arg + " needs " + what); };
        // Overrides the options before it, but a bad argument further left has already been
        // refused.
        if (arg == "--help" || arg == "-h" || arg == "--version") {
            cl = CommandLine{};
            cl.action = arg == "--version" ? Action::kVersion : Action::kHelp;
            return cl;
        }
        if (arg == "--no-ack") {
            cl.options.acks = false;
        } else if (arg == "--paced") {
            cl.options.paced = true;
        } else if (arg == "--signal") {
            cl.options.signal = true;
        } else if (arg == "--noise") {
            if (!value) return needs("a number");
            if (!parse_probability(value, cl.options.noise))
                return refuse("--noise wants a number from 0 to 1, not " + std::string(value));
            ++i;
        } else if (arg == "--") {
            // Takes the rest of argv, which also ends the outer loop, so a --help after "--"
            // belongs to COMMAND.
            for (++i; i < argc; ++i) cl.command.emplace_back(argv[i]);
        } else if (const PathOption* p = find_option(kPathOptions, arg)) {
            if (!value) return needs(p->what);
            cl.*(p->path) = value;
            ++i;
        } else if (const NumberOption* n = find_option(kNumberOptions, arg)) {
            if (!value) return needs(n->what);
            unsigned long v = 0;
            if (!parse_whole(value, n->lo, n->hi, v))
                return refuse(arg + " wants a whole number from " + std::to_string(n->lo) + " to " +
                              std::to_string(n->hi) + ", not " + value);
            n->set(cl.options, v);
            ++i;
        } else {
            return refuse("unknown argument '" + arg + "'");
        }
    }
    // Equal means both are missing or both are given, and either is refused. A bare "--" with
    // nothing after it counts as no command, and an empty --link path as no link.
    if (cl.command.empty() == cl.link_path.empty())
        return refuse("give either -- COMMAND or --link PATH");
    cl.action = cl.command.empty() ? Action::kLink : Action::kRun;
    return cl;
}

}  // namespace r8sim
