// Reading and replacing CHANNEL.NAM.
#include "link/channel_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "link/folder_file.h"
#include "link/regular_file.h"
#include "link/temp_file.h"

namespace r8 {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

}  // namespace

bool is_channel_name(std::string_view name) {
    if (name.empty() || name.size() > kChannelNameChars) return false;
    // Bytes from 0x80 up pass, as Windows-1252 letters need. The cast matters where char is
    // signed: 0xE9 would be negative there and fall below 0x20.
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

ChannelNames parse_channel_names(std::string_view text) {
    ChannelNames names;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Moves past the line and its LF before the line is judged, so each `continue` below still
        // makes progress.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // An empty line is forgiven only at the very end; one with text after it fails the form
        // test and counts as bad.
        if (line.empty() && text.empty()) break;  // nothing after the last line end
        // The length test comes first, since it guards the three indexed characters. "07 BBC
        // WORLD" gives channel 7 and the name from position 3.
        const bool form = line.size() >= 4 && is_digit(line[0]) && is_digit(line[1]) && line[2] == ' ' &&
                          is_channel_name(line.substr(3));
        if (!form) {
            ++names.bad_lines;
            continue;
        }
        // Two digits give 0 to 99, so the index stays inside the array: "42" is 4 * 10 + 2.
        std::string& slot = names.name[static_cast<std::size_t>((line[0] - '0') * 10 + (line[1] - '0'))];
        // The first name given to a channel wins; a later line for it is only counted.
        if (!slot.empty()) {
            ++names.bad_lines;
            continue;
        }
        slot = line.substr(3);
    }
    return names;
}

std::string channel_names_text(const ChannelNames& names) {
    std::string out;
    for (int n = 0; n < kNamedChannels; ++n) {
        const std::string& name = names.name[static_cast<std::size_t>(n)];
        // Skips unfit names as well as empty ones, so every line written can be parsed again.
        if (!is_channel_name(name)) continue;
        char nn[4];
        std::snprintf(nn, sizeof nn, "%02d ", n);
        out += nn + name + "\r\n";
    }
    return out;
}

ChannelNamesRead read_channel_names(const std::string& path) {
    ChannelNamesRead r;
    struct stat st {};
    // lstat does not follow links, so a link whose target is missing does not pass for a missing
    // file. Errors other than ENOENT go on to the read below.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        r.ok = true;
        return r;
    }
    const FileText f = read_regular_file(path, kChannelNamesMaxBytes);
    if (!f.ok) {
        r.why = path + ": " + f.why;
        return r;
    }
    r.ok = true;
    r.names = parse_channel_names(f.text);
    return r;
}

bool write_channel_names(const std::string& path, const ChannelNames& names, std::string* why) {
    const FolderEntry e = look_in_folder(path);
    if (e.leaves) {
        say(why, path + " is a link that leads out of its folder");
        return false;
    }
    if (e.kind == FolderEntry::Kind::kOther) {
        say(why, path + " is not a regular file");
        return false;
    }
    // The file the name leads to is the one replaced, a link to it kept.
    const std::string& target = e.reached;
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // "data/CHANNEL.NAM" gives "data/.CHANNEL.NAM.XXXXXX". Staying in the target's folder keeps
    // the later rename within one file system. mkstemp fills in the X's in place.
    std::string name = dir + "." + target.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        say(why, "cannot create a file beside " + path + ": " + std::strerror(errno));
        return false;
    }
    TempFile temp(name);
    // The replaced file keeps its permissions; a new one has a new file's.
    mode_t mode = new_file_mode();
    struct stat st {};
    if (e.kind == FolderEntry::Kind::kRegular && ::lstat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    // The chain stops at the first failure, leaving its errno. The data is synced before the
    // rename, so the name never leads to contents not yet on disk.
    bool ok = ::fchmod(fd, mode) == 0 && write_whole(fd, channel_names_text(names)) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno; a close error is reported only if nothing
    // failed earlier.
    int err = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        say(why, "writing " + temp.path() + " failed: " + std::strerror(err));
        return false;
    }
    // Looked at again just before: what came under the name meanwhile must
    // be a regular file too.
    if (look_in_folder(target).kind == FolderEntry::Kind::kOther) {
        say(why, path + " is not a regular file");
        return false;
    }
    if (std::rename(temp.path().c_str(), target.c_str()) != 0) {
        say(why, "cannot rename " + temp.path() + " to " + target + ": " + std::strerror(errno));
        return false;
    }
    // The temporary name no longer exists, so there is nothing left to remove.
    temp.renamed();
    // The rename itself reaches the disk with the folder.
    const std::string folder = dir.empty() ? "." : dir;
    // A failure here is not reported: the new file is already in place.
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace r8
