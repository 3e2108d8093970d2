// Files of a folder that the programs write (r8init.in1, QSL.LOG and the
// other logs): what a name leads to when symbolic links are followed only
// while they stay in the name's folder, and opening a log for appending
// under that rule.  Only a regular file is ever written; a link that leads
// out of the folder (a "/" in its target, "." or "..") is never followed,
// so a name in the folder cannot be made to write a file elsewhere.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace r8 {

struct FolderEntry {
    enum class Kind { kMissing, kRegular, kOther };
    Kind kind = Kind::kOther;  // of what the name leads to
    bool link = false;         // the name itself is a symbolic link
    bool leaves = false;       // a link leads out of the folder (or loops): not followed
    mode_t mode = 0;           // permission bits of a regular file under the name itself
    std::string reached;       // the path of the last name reached, in the same folder
};

// What the path leads to, following links only while each names another
// entry of the same folder.
FolderEntry look_in_folder(std::string_view path);

// Opens the log file `name` for appending, creating it (mode 0666 less the
// umask) when it is missing; a link within the folder leads to the file it
// names.  Refused (-1, and `why`, when given, says why) when the name leads
// out of the folder, to anything but a regular file (a FIFO or a device;
// the open never waits for a FIFO's reader), or cannot be opened.  The
// descriptor is write-only, O_APPEND, close-on-exec; the caller closes it.
[[nodiscard]] int open_log_for_append(const char* name, std::string* why);

}  // namespace r8
