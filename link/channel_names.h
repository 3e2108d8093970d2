// CHANNEL.NAM: the names the PC keeps for the receiver's memory channels
// (the receiver itself holds none).  One line per named channel, CR LF
// after each: the channel's two digits, a blank, the name (1 to 16
// characters of Windows-1252, no control character).
//
//   07 BBC WORLD
//   42 RADIO NACIONAL
//
// The file is written as the station log is (link/folder_file.h): only a
// regular file, never through a link out of the folder, and replaced whole
// through a temporary file in the same folder, so a crash leaves the old
// file or the new one, never a part.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace r8 {

inline constexpr const char* kChannelNamesFile = "CHANNEL.NAM";
inline constexpr int kNamedChannels = 100;
inline constexpr std::size_t kChannelNameChars = 16;
// Far more than 100 lines of the longest names: a larger file is no such file.
inline constexpr std::size_t kChannelNamesMaxBytes = 64 * 1024;

struct ChannelNames {
    std::array<std::string, kNamedChannels> name;  // empty: the channel has no name
    int bad_lines = 0;                             // lines skipped when read
};

// A name fit for the file: 1 to 16 characters, none a control character.
bool is_channel_name(std::string_view name);

// The file's text read: a line that is not "dd name" (a name unfit, a
// channel named twice) is skipped and counted.  CR LF or LF; the last line
// may lack its end.
ChannelNames parse_channel_names(std::string_view text);

// The file's text: the named channels in order, CR LF after each.
std::string channel_names_text(const ChannelNames& names);

struct ChannelNamesRead {
    bool ok = false;       // false: the file is there but could not be read
    ChannelNames names;    // a missing file: no names
    std::string why;
};

// Reads the file at `path` (a regular file of bounded size; a FIFO or a
// device is refused without waiting).
ChannelNamesRead read_channel_names(const std::string& path);

// Replaces the file at `path` (made when missing) by the names: refused
// (false, `why` says why) when the name leads out of its folder or to
// anything but a regular file; a link within the folder has the file it
// leads to replaced.  The temporary file goes on every way out, a signal
// that ends the program included.
[[nodiscard]] bool write_channel_names(const std::string& path, const ChannelNames& names, std::string* why);

}  // namespace r8
