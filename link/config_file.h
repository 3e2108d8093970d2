// The one-byte configuration file r8init.in1 in the current folder: the
// port index 0-3.  Both programs read it at start; the panel writes it at
// exit.
//
// Only a regular file is read or replaced.  Anything else under the name
// (a FIFO, a device, a folder) is left alone without being opened, so it
// can neither block the program nor be written into.  A symbolic link is
// followed only while it names another entry of the same folder; one that
// leads out of the folder is not followed at all.
#pragma once

#include <cstdint>

namespace r8 {

inline constexpr const char* kConfigFile = "r8init.in1";

// The port index stored in the file.  A missing, empty, unreadable or
// non-regular file gives 0; so does a byte above 3, which names no port.
std::uint8_t read_port_index(const char* path = kConfigFile);

// Writes the index as a one-byte file: a new file in the same folder,
// renamed over the name, so the name is replaced (a link by a file) and no
// other file is ever written or truncated.  Done only when the name is
// missing, a regular file we may write, or a link that stays in the folder;
// false otherwise, or when the file cannot be made (the choice is then not
// saved).
[[nodiscard]] bool write_port_index(std::uint8_t index, const char* path = kConfigFile);

}  // namespace r8
