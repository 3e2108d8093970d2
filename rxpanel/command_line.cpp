// The command line's parser.
#include "command_line.h"

#include <string_view>

#include "network_port.h"

namespace rxpanel {

namespace {

// Reads the arguments once, left to right, into a fresh CommandLine. The first one that cannot be
// taken ends the reading through refused(), whose result carries none of the options gathered so
// far.
constexpr std::string_view kSchedule = "--schedule";

CommandLine refused(std::string error = {}) {
    CommandLine c;
    c.error = std::move(error);
    return c;
}

}  // namespace

CommandLine parse_command_line(std::span<const char* const> args, const char* schedule_env) {
    CommandLine c;
    // Beside any other argument --help is not recognised here, so the loop below refuses it.
    if (args.size() == 1 && std::string_view(args[0]) == "--help") c.options.action = PanelAction::kHelp;
    if (args.size() == 1 && std::string_view(args[0]) == "--version") c.options.action = PanelAction::kVersion;
    if (c.options.action != PanelAction::kRun) {
        c.ok = true;
        return c;
    }
    bool schedule_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (auto listen = listen_argument(args[i])) {
            if (c.options.listen) return refused();
            c.options.listen = std::move(listen);
            continue;
        }
        std::string_view file;
        // Must come before the prefix test: with the bare --schedule gone, an argument starting
        // with it has a character left to index.
        if (arg == kSchedule) {
            if (i + 1 == args.size()) return refused("rxpanel: --schedule needs a file name");
            // Taken whatever it looks like: "--schedule --listen" names a file "--listen".
            file = args[++i];
        } else if (arg.starts_with(kSchedule) && arg[kSchedule.size()] == '=') {
            file = arg.substr(kSchedule.size() + 1);
        } else {
            return refused();
        }
        if (file.empty()) return refused("rxpanel: --schedule needs a file name");
        if (schedule_given) return refused();
        schedule_given = true;
        c.options.schedule = file;
    }
    if (!schedule_given && schedule_env != nullptr) c.options.schedule = schedule_env;
    c.ok = true;
    return c;
}

}  // namespace rxpanel
