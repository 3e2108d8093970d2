// Reading a named file whole: only a regular file up to the limit is read,
// and nothing else (a FIFO, a device, a folder) makes the reader wait.
#include "link/regular_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string bytes_of(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 % 251);  // NULs, CRs and all
    return s;
}

TEST(RegularFile, ReadsWholeUpToTheLimitAndRefusesTheRestWithTheReason) {
    char tmpl[] = "/tmp/korvane-regular-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    auto write = [&dir](const char* name, const std::string& content) {
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    };
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // no writer: an open for reading would wait for one
    const std::string locked = write("locked", "x");
    fs::permissions(locked, fs::perms::none);
    const bool root = geteuid() == 0;

    constexpr std::size_t kLimit = 100;
    struct Case {
        const char* what;
        std::string path;
        std::size_t limit;
        bool ok;
        std::string text_or_why;
    };
    const Case cases[] = {
        {"empty", write("empty", ""), kLimit, true, ""},
        {"exactly the limit", write("full", bytes_of(kLimit)), kLimit, true, bytes_of(kLimit)},
        {"one byte over", write("over", bytes_of(kLimit + 1)), kLimit, false, "larger than 100 bytes"},
        {"many reads long", write("long", bytes_of(300000)), 1024 * 1024, true, bytes_of(300000)},
        {"over a limit in MB", write("big", bytes_of(1024 * 1024 + 1)), 1024 * 1024, false, "larger than 1 MB"},
        // Its size says 0, its reading goes on: caught as it is read.
        {"more than its size says", "/proc/self/status", kLimit, false, "larger than 100 bytes"},
        {"missing", (dir / "missing").string(), kLimit, false, "No such file or directory"},
        {"a folder", dir.string(), kLimit, false, "Is a directory"},
        {"a FIFO", fifo, kLimit, false, "not a regular file"},
        {"a device that never ends", "/dev/zero", kLimit, false, "not a regular file"},
        {"a device that is empty", "/dev/null", kLimit, false, "not a regular file"},
        {"unreadable", locked, kLimit, root, root ? "x" : "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const r8::FileText r = r8::read_regular_file(c.path, c.limit);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.text, c.text_or_why);
            EXPECT_EQ(r.why, "");
        } else {
            EXPECT_EQ(r.why, c.text_or_why);
            EXPECT_EQ(r.text, "");
        }
    }
    fs::remove_all(dir);
}

}  // namespace
