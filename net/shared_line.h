// The panel's line lent to programs written for the receiver (rxpanel
// --share-line PATH): a pseudo-terminal, linked at PATH, that speaks the
// receiver's own protocol.  What a program writes there is cut into whole
// commands (link/command_cutter.h); each goes onto the line in its turn
// (link/line_turns.h), and the receiver's answer to it goes back to the
// program alone.  Records it asked for go on to the record stream too, so
// the panel draws them; after the program's sets, when it falls quiet, a
// status request of the panel's own shows the panel what they did.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace net {

// Opens the pseudo-terminal (mode 0600: its owner's alone) and links PATH
// to it.  PATH is refused when something is there that is not a stale link
// of ours (a symbolic link into /dev/pts/ whose terminal is gone).  The
// link is removed at every exit, signals too.  `usable` (may be empty)
// says whether the panel's line may take commands now (not suspended).
[[nodiscard]] bool start_shared_line(const std::string& path, std::function<bool()> usable, std::string* why);
// Closes the terminal and removes the link.
void stop_shared_line();
// Started, and the device it links to ("" when not started).
bool sharing_line();
const std::string& shared_line_device();
// A program has the shared line open now.
bool shared_line_in_use();
// Called with shared_line_in_use() whenever it changes, from inside the pump.
void set_shared_line_watcher(std::function<void(bool in_use)> watcher);

// What the lender counted since it started, for tests and benchmarks.
struct SharedLineCounts {
    std::uint64_t commands = 0;      // whole commands put on the line
    std::uint64_t dropped = 0;       // garbage and half commands, never sent
    std::uint64_t unanswered = 0;    // loans that ended without the whole answer
    std::uint64_t follow_ups = 0;    // the panel's own status requests after a program's sets
    std::uint64_t stores = 0;        // of the commands, those that store a memory channel
};
SharedLineCounts shared_line_counts();

}  // namespace net
