// Replacing a file whole: the temporary file and its bytes.
#include "link/temp_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace r8 {

// Supports replacing a file whole: a mode taken from the umask, a loop that outlasts short writes,
// and a guard whose destructor and pushed restore unlink the same path.
mode_t new_file_mode() {
    // The umask can only be read by setting it; 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool write_whole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

TempFile::TempFile(std::string path) : path_(std::move(path)) {
    // The restore keeps a pointer into path_, so path_ must stay unchanged until pop_restore.
    id_ = pump::push_restore([](void* p) { ::unlink(static_cast<const char*>(p)); }, path_.data());
}

TempFile::~TempFile() {
    if (!renamed_) ::unlink(path_.c_str());
    if (id_ >= 0) pump::pop_restore(id_);
}

}  // namespace r8
