/*
 * Opens a path once, checks the open descriptor rather than the name, and keeps it only for a
 * regular file within the size limit. Both ways of reading share one loop that starts at offset 0,
 * so a look at the head leaves a later full read unaffected. A refusal at open leaves the
 * descriptor at -1 and its reason stored, which each later read hands back.
 */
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
    // 1048576 gives "1 MB", 1572864 gives "1572864 bytes"; zero fails the first test and gives "0
    // bytes".
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

RegularFile::RegularFile(const std::string& path, std::size_t max_bytes) : max_bytes_(max_bytes) {
    OwnedFd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (f.fd < 0) {
        why_ = std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) why_ = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) why_ = std::strerror(EISDIR);
    else if (!S_ISREG(st.st_mode)) why_ = "not a regular file";
    else if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) why_ = "larger than " + size_text(max_bytes);
    if (!why_.empty()) return;
    size_ = static_cast<std::size_t>(st.st_size);
    // Taking the descriptor out leaves -1 behind, so f's destructor closes it only on the refusing
    // returns above.
    fd_ = std::exchange(f.fd, -1);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), max_bytes_(other.max_bytes_), size_(other.size_), why_(std::move(other.why_)) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far must be closed before it is overwritten, or it would leak;
        // the self-check keeps this from closing the one being moved.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        max_bytes_ = other.max_bytes_;
        size_ = other.size_;
        why_ = std::move(other.why_);
    }
    return *this;
}

FileText RegularFile::head(std::size_t bytes) const { return read_from_start(std::min(bytes, max_bytes_), false); }

FileText RegularFile::whole() const { return read_from_start(max_bytes_, true); }

FileText RegularFile::read_from_start(std::size_t bytes, bool whole) const {
    if (fd_ < 0) return refused(why_);
    const std::string too_large = "larger than " + size_text(max_bytes_);
    FileText r{true, {}, {}};
    // Only a hint from the size at open; the loop reads to the real end.
    r.text.reserve(std::min(size_, bytes));
    std::array<char, 65536> buf;
    // Up to one byte past the limit: that tells a file that grew while read.
    const std::size_t limit = whole ? max_bytes_ + 1 : bytes;
    for (;;) {
        const std::size_t room = std::min(buf.size(), limit - r.text.size());
        if (room == 0) return r;
        // The text's length is the offset, so short reads continue where they stopped and an EINTR
        // repeats the same read.
        const ssize_t got = ::pread(fd_, buf.data(), room, static_cast<off_t>(r.text.size()));
        if (got > 0) r.text.append(buf.data(), static_cast<std::size_t>(got));
        else if (got == 0) return r;
        else if (errno != EINTR) return refused(std::strerror(errno));
        if (whole && r.text.size() > max_bytes_) return refused(too_large);
    }
}

FileText read_regular_file(const std::string& path, std::size_t max_bytes) {
    const RegularFile f(path, max_bytes);
    return f.whole();
}

}  // namespace r8
