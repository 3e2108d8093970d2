// rxpanel's command line, as a pure parser: the arguments (and the
// KORVANE_SCHEDULE variable's value) in, the options or a refusal out.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "net/listen_option.h"

namespace rxpanel {

enum class PanelAction { kRun, kHelp, kVersion };

struct PanelOptions {
    PanelAction action = PanelAction::kRun;
    std::optional<net::ListenAddress> listen;  // --listen[=ADDRESS:PORT]
    std::string schedule;                      // the schedule file; "" none
    std::string share_line;                    // --share-line PATH: the shared line's link; "" none
    bool utc = false;                          // --utc: the clock and the logs' stamps in UTC
};

struct CommandLine {
    bool ok = false;
    PanelOptions options;
    std::string error;  // for a refusal, the line naming what is wrong, before the usage line
};

// The line printed, with exit code 2, for a command line refused.
inline constexpr const char* kUsageLine =
    "usage: rxpanel [--listen[=ADDRESS:PORT]] [--schedule FILE] [--share-line PATH] [--utc] | --help | --version";

// The arguments after the program's name.  -h (--help) and --version stand
// alone; --listen, --schedule FILE (or --schedule=FILE) and --share-line
// PATH (or --share-line=PATH) each at most once, and --utc, in any order.
// Without --schedule, a non-empty schedule_env names the file; without
// --share-line, a non-empty share_env names the link.  A refusal names its
// argument in `error`.
[[nodiscard]] CommandLine parse_command_line(std::span<const char* const> args, const char* schedule_env,
                                             const char* share_env = nullptr);

// What --version prints: the name and version line, then the licence notice.
[[nodiscard]] const char* version_text();

}  // namespace rxpanel
