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

// The same file kept open between a look at its head and the reading of it
// whole: a program can refuse a file it cannot use before it takes the
// terminal and read a large one after its first screen, from the file it
// looked at even if the name is taken away meanwhile.
class RegularFile {
  public:
    // Opens and checks it as read_regular_file does; ok() false, with
    // why(), when it is refused.
    RegularFile(const std::string& path, std::size_t max_bytes);
    ~RegularFile();
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    const std::string& why() const { return why_; }
    // Its first `bytes` (fewer when it is shorter).
    FileText head(std::size_t bytes) const;
    // The whole file from its start, refused as read_regular_file refuses it.
    FileText whole() const;

  private:
    FileText read_from_start(std::size_t bytes, bool whole) const;
    int fd_ = -1;
    std::size_t max_bytes_ = 0;
    std::size_t size_ = 0;  // as the open found it
    std::string why_;
};

}  // namespace r8
