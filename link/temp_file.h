// The pieces of replacing a file whole (CHANNEL.NAM, r8init.in1, a
// backup): a temporary file beside it that goes on every way out, a signal
// that ends the program included, unless it was renamed into place; the
// permissions a new file takes; a write that hands over every byte.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "pump/restore.h"

namespace r8 {

// 0666 less the umask, as open() would make it (mkstemp makes a file private).
mode_t new_file_mode();

// Writes all of `bytes` to `fd`, again after a signal; false on an error
// (errno says which) or a write that takes nothing.
[[nodiscard]] bool write_whole(int fd, std::string_view bytes);

class TempFile {
  public:
    // `path` names a file already made (mkstemp).
    explicit TempFile(std::string path);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    // It is in place under another name now: nothing to remove.
    void renamed() { renamed_ = true; }

  private:
    std::string path_;
    pump::RestoreId id_ = -1;
    bool renamed_ = false;
};

}  // namespace r8
