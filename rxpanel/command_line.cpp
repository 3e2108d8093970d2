// The command line's parser.
#include "command_line.h"

#include <optional>
#include <string_view>

#include "korvane_version.h"
#include "network_port.h"

namespace rxpanel {

namespace {

constexpr std::string_view kSchedule = "--schedule";
constexpr std::string_view kListen = "--listen";
constexpr std::string_view kUtc = "--utc";
constexpr std::string_view kShareLine = "--share-line";

// The value of "--name VALUE" or "--name=VALUE" at args[i] (i moves past a
// separate value); nullopt when args[i] is another option.  An empty
// value is returned empty, for the caller to refuse.
std::optional<std::string_view> option_value(std::span<const char* const> args, std::size_t& i,
                                             std::string_view name) {
    // Taken before i can move, so arg still names the option when its value is a separate
    // argument.
    const std::string_view arg = args[i];
    if (arg == name) {
        // An option that ends the line gives an empty view, not nullopt, so the caller can tell a
        // missing value from a different option.
        if (i + 1 == args.size()) return std::string_view();
        return std::string_view(args[++i]);
    }
    // The "=" must follow the name directly: "--share-line=/tmp/r8" yields "/tmp/r8", while
    // "--share-linex" falls through to nullopt.
    if (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    return std::nullopt;
}

// One line whatever the arguments hold: a control character shows as "?".
CommandLine refused(std::string error) {
    // The cast keeps bytes from 0x80 up out of the test where char is signed; they would otherwise
    // compare as negative and turn into "?".
    for (char& ch : error)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = '?';
    // A fresh CommandLine, so ok stays false and no option parsed before the refusal reaches the
    // caller.
    CommandLine c;
    c.error = "rxpanel: " + std::move(error);
    return c;
}

std::string quoted(std::string_view arg) { return "'" + std::string(arg) + "'"; }

bool stands_alone(std::string_view arg) { return arg == "--help" || arg == "-h" || arg == "--version"; }

}  // namespace

const char* version_text() { return KORVANE_VERSION_TEXT("rxpanel"); }

// Works left to right and returns at the first refusal; the environment values are looked at only
// after every argument has been accepted.
CommandLine parse_command_line(std::span<const char* const> args, const char* schedule_env, const char* share_env) {
    CommandLine c;
    if (args.size() == 1 && stands_alone(args[0])) {
        c.options.action = std::string_view(args[0]) == "--version" ? PanelAction::kVersion : PanelAction::kHelp;
        c.ok = true;
        return c;
    }
    bool schedule_given = false;
    bool share_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Tested ahead of --help and the rest, so whatever follows a bare --share-line is taken as
        // its path, even if it starts with dashes.
        if (const auto link = option_value(args, i, kShareLine)) {
            if (link->empty()) return refused("--share-line needs a path for its link");
            if (share_given) return refused("--share-line is given twice");
            share_given = true;
            c.options.share_line = *link;
            continue;
        }
        // Reached only when other arguments are present, since a lone --help, -h or --version has
        // returned above.
        if (stands_alone(arg)) return refused(std::string(arg) + " takes no other argument");
        // --listen takes its value only after "=": in "--listen 5000" the 5000 is parsed as an
        // argument of its own and refused as unknown.
        if (arg == kListen || arg.starts_with("--listen=")) {
            if (c.options.listen) return refused("--listen is given twice");
            c.options.listen = listen_argument(args[i]);
            if (!c.options.listen)
                return refused("--listen wants [ADDRESS:]PORT, the port from 1 to 65535, not " +
                               quoted(arg.substr(kListen.size() + 1)));
            continue;
        }
        if (arg == kUtc) {
            if (c.options.utc) return refused("--utc is given twice");
            c.options.utc = true;
            continue;
        }
        std::string_view file;
        // Equality is tested first, so in the prefix branch below arg is longer than the name or
        // differs from it, and indexing just past the name stays in range.
        if (arg == kSchedule) {
            if (i + 1 == args.size()) return refused("--schedule needs a file name");
            file = args[++i];
        } else if (arg.starts_with(kSchedule) && arg[kSchedule.size()] == '=') {
            file = arg.substr(kSchedule.size() + 1);
        } else {
            return refused("unknown argument " + quoted(arg));
        }
        if (file.empty()) return refused("--schedule needs a file name");
        if (schedule_given) return refused("--schedule is given twice");
        schedule_given = true;
        c.options.schedule = file;
    }
    // An empty variable leaves the string empty, which means none, the same as an unset one.
    if (!schedule_given && schedule_env != nullptr) c.options.schedule = schedule_env;
    if (!share_given && share_env != nullptr) c.options.share_line = share_env;
    c.ok = true;
    return c;
}

}  // namespace rxpanel
