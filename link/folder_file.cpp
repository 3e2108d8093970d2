// Following links within a folder only, and opening a log under that rule.
#include "link/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace r8 {

namespace {

constexpr int kMaxLinks = 8;  // a longer chain is taken for a loop

void say(std::string* why, std::string text) {
    if (why) *why = std::move(text);
}

}  // namespace

FolderEntry look_in_folder(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    FolderEntry e;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        e.reached = dir + name;
        struct stat st {};
        if (::lstat(e.reached.c_str(), &st) != 0) {
            e.kind = errno == ENOENT ? FolderEntry::Kind::kMissing : FolderEntry::Kind::kOther;
            return e;
        }
        if (!S_ISLNK(st.st_mode)) {
            e.kind = S_ISREG(st.st_mode) ? FolderEntry::Kind::kRegular : FolderEntry::Kind::kOther;
            if (hop == 0) e.mode = st.st_mode & 07777;
            return e;
        }
        if (hop == 0) e.link = true;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(e.reached.c_str(), target, sizeof target);
        if (n <= 0 || n >= static_cast<ssize_t>(sizeof target)) break;
        name.assign(target, static_cast<std::size_t>(n));
        if (name.find('/') != std::string::npos || name == "." || name == "..") break;
    }
    e.kind = FolderEntry::Kind::kOther;
    e.leaves = true;
    return e;
}

int open_log_for_append(const char* name, std::string* why) {
    const FolderEntry e = look_in_folder(name);
    if (e.leaves) {
        say(why, std::string(name) + " is a link that leads out of its folder");
        return -1;
    }
    if (e.kind == FolderEntry::Kind::kOther) {
        say(why, std::string(name) + " is not a regular file");
        return -1;
    }
    // The last name reached is opened without following a link, so one put
    // there meanwhile is refused too; without blocking, as a FIFO put there
    // would hold the open until a reader came.
    const int fd =
        ::open(e.reached.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        say(why, std::string(name) + ": " + std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        say(why, std::string(name) + " is not a regular file");
        return -1;
    }
    // Writes wait for the disk as usual once the file is known to be one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

}  // namespace r8
