// Reading a file whole that the user names (a schedule, a signals file):
// a FIFO would block the start for ever and a device (/dev/zero) never
// end, so only a regular file of bounded size is read.
#pragma once

#include <cstddef>
#include <string>

namespace r8 {

struct FileText {
    bool ok = false;
    std::string text;  // the whole file when ok
    std::string why;   // else: "not a regular file", "larger than 1 MB", or the system's word
};

// Reads the regular file at `path`, of at most `max_bytes`, whole.  The
// open never waits (not on a FIFO, not on a terminal's carrier), and a file
// that grows past the limit while read is refused like a larger one.
FileText read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace r8
