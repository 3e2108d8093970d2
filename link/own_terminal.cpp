// Comparing a device with the program's own terminal and standard files.
#include "link/own_terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <initializer_list>

namespace r8 {

namespace {

constexpr const char* kControllingTerminal = "/dev/tty";

bool same_file(const struct stat& a, const struct stat& b) {
    if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The device number behind /dev/tty; false without a controlling terminal.
// TIOCGDEV answers in the kernel's encoding: minor bits 0-7 and 20-31,
// major bits 8-19.
bool controlling_terminal(dev_t& out) {
    const int fd = ::open(kControllingTerminal, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned int d = 0;
    const bool ok = ioctl(fd, TIOCGDEV, &d) == 0;
    ::close(fd);
    if (!ok) return false;
    out = makedev((d & 0xFFF00u) >> 8, (d & 0xFFu) | ((d >> 12) & 0xFFF00u));
    return true;
}

}  // namespace

bool is_own_terminal(const char* path) {
    struct stat dev {};
    if (::stat(path, &dev) != 0) return false;

    struct stat other {};
    if (::stat(kControllingTerminal, &other) == 0 && same_file(dev, other)) return true;
    if (dev_t tty = 0; S_ISCHR(dev.st_mode) && controlling_terminal(tty) && dev.st_rdev == tty) return true;
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (::fstat(fd, &other) == 0 && same_file(dev, other)) return true;
    return false;
}

}  // namespace r8
