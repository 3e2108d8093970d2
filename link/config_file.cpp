// Reading and replacing r8init.in1 without opening anything but a regular
// file.
#include "link/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/folder_file.h"
#include "link/port_table.h"
#include "link/temp_file.h"

namespace r8 {

namespace {

struct Place {
    std::string dir;   // the folder, with a trailing "/", or empty for "."
    std::string name;  // the last component
};

Place place_of(std::string_view path) {
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) return {"", std::string(path)};
    return {std::string(path.substr(0, slash + 1)), std::string(path.substr(slash + 1))};
}

using Kind = FolderEntry::Kind;

}  // namespace

std::uint8_t read_port_index(const char* path) {
    if (look_in_folder(path).kind != Kind::kRegular) return 0;
    // Not blocking even if the name was swapped for a FIFO meanwhile; what
    // was opened must still be a regular file.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st {};
    unsigned char c = 0;
    ssize_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do n = ::read(fd, &c, 1);
        while (n < 0 && errno == EINTR);
    }
    ::close(fd);
    if (n != 1 || c >= kPortCount) return 0;
    return c;
}

bool write_port_index(std::uint8_t index, const char* path) {
    const Place p = place_of(path);
    const FolderEntry e = look_in_folder(path);
    // A link is replaced, not written through, so where it leads matters
    // only in that the program never follows one out of the folder.
    if (e.link ? e.leaves : e.kind == Kind::kOther) return false;
    // A regular file we may not write keeps the choice it holds.
    if (!e.link && e.kind == Kind::kRegular && ::access(path, W_OK) != 0) return false;

    std::string temp = p.dir + "." + p.name + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, !e.link && e.kind == Kind::kRegular ? e.mode : new_file_mode()) == 0;
    const char byte = static_cast<char>(index);
    ok = ok && write_whole(fd, std::string_view(&byte, 1));
    ok = ok && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    // rename replaces the name itself: a link goes, its target stays as it was.
    ok = ok && ::rename(temp.c_str(), path) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace r8
