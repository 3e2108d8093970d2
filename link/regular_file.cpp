#include "link/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace r8 {

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

struct OwnedFd {
    int fd;
    ~OwnedFd() {
        if (fd >= 0) ::close(fd);
    }
};

FileText refused(std::string why) { return {false, {}, std::move(why)}; }

// "1 MB" for a whole number of MiB, else "N bytes".
std::string size_text(std::size_t bytes) {
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

FileText read_regular_file(const std::string& path, std::size_t max_bytes) {
    const OwnedFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) return refused(std::strerror(errno));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return refused(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refused(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) return refused("not a regular file");
    const std::string too_large = "larger than " + size_text(max_bytes);
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return refused(too_large);
    FileText r{true, {}, {}};
    r.text.reserve(static_cast<std::size_t>(st.st_size));
    std::array<char, 65536> buf;
    for (;;) {
        // Up to one byte past the limit: that tells a file that grew while read.
        const std::size_t room = std::min(buf.size(), max_bytes + 1 - r.text.size());
        const ssize_t got = ::read(f.fd, buf.data(), room);
        if (got > 0) r.text.append(buf.data(), static_cast<std::size_t>(got));
        else if (got == 0) return r;
        else if (errno != EINTR) return refused(std::strerror(errno));
        if (r.text.size() > max_bytes) return refused(too_large);
    }
}

}  // namespace r8
