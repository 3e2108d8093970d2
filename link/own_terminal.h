// Whether a device is the terminal the program itself runs on.  Opened as
// the serial line it would be set to the line's settings and command bytes
// would be drawn into the panel, so the port opening refuses it.
#pragma once

namespace r8 {

// True when path names the program's controlling terminal (/dev/tty or the
// device behind it) or the file of its standard input, output or error:
// the same character device (st_rdev), or else the same file (st_dev and
// st_ino).  False for a path that does not exist.
bool is_own_terminal(const char* path);

}  // namespace r8
