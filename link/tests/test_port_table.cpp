// The configuration file r8init.in1, in a scratch folder: what is read,
// what is written, and that nothing but a regular file (or a link that
// stays in the folder, which is replaced) is ever opened or written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "link/port_table.h"

namespace fs = std::filesystem;

namespace {

mode_t umask_now() {
    const mode_t m = umask(0);
    umask(m);
    return m;
}

// Runs fn in a child and gives its exit code, or -1 when it did not exit
// (killed after a few seconds: a call that blocks fails instead of hanging).
int in_child(const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(5);
        _exit(fn());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::string file_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

class ConfigFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("korvane_link_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        folder_ = dir_ / "run";
        fs::create_directories(folder_);
        path_ = (folder_ / r8::kConfigFile).string();
    }
    void TearDown() override { fs::remove_all(dir_); }
    void write_bytes(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string read_bytes() { return file_bytes(path_); }
    // Every entry under the scratch folder, links not followed: its kind
    // and its bytes or target.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            const auto name = e.path().lexically_relative(dir_).string();
            const auto st = e.symlink_status();
            if (fs::is_symlink(st)) out[name] = "link " + fs::read_symlink(e.path()).string();
            else if (fs::is_regular_file(st)) out[name] = "file " + file_bytes(e.path()) + " mode " +
                                                          std::to_string(static_cast<int>(st.permissions()));
            else if (fs::is_fifo(st)) out[name] = "fifo";
            else if (fs::is_directory(st)) out[name] = "folder";
            else out[name] = "other";
        }
        return out;
    }
    fs::path dir_, folder_;
    std::string path_;
};

TEST_F(ConfigFile, MissingOrEmptyMeansCom1) {
    EXPECT_EQ(r8::read_port_index(path_.c_str()), 0);
    write_bytes("");
    EXPECT_EQ(r8::read_port_index(path_.c_str()), 0);
}

TEST_F(ConfigFile, StoredIndexAndBytesAboveThree) {
    struct Row { std::string bytes; int index; };
    const Row rows[] = {{std::string(1, '\0'), 0}, {"\x01", 1}, {"\x02", 2}, {"\x03", 3},
                        {"\x04", 0}, {"\x09", 0}, {"\xff", 0}, {"\x02\x03", 2}};
    for (const Row& r : rows) {
        write_bytes(r.bytes);
        EXPECT_EQ(r8::read_port_index(path_.c_str()), r.index) << int(static_cast<unsigned char>(r.bytes[0]));
    }
}

TEST_F(ConfigFile, WriteTruncatesToOneByte) {
    write_bytes("garbage and more");
    ASSERT_TRUE(r8::write_port_index(3, path_.c_str()));
    EXPECT_EQ(read_bytes(), std::string("\x03"));
    ASSERT_TRUE(r8::write_port_index(0, path_.c_str()));
    EXPECT_EQ(read_bytes(), std::string(1, '\0'));
}

TEST_F(ConfigFile, UncreatableFileIsReported) {
    EXPECT_FALSE(r8::write_port_index(1, (dir_ / "no" / "such" / "dir" / "r8init.in1").c_str()));
}

TEST_F(ConfigFile, WriteReplacesTheNameOnly) {
    // A hard link to the file keeps the old byte; the file keeps its mode.
    write_bytes("\x01");
    fs::permissions(path_, fs::perms(0640));
    fs::create_hard_link(path_, folder_ / "other.txt");
    ASSERT_TRUE(r8::write_port_index(3, path_.c_str()));
    EXPECT_EQ(read_bytes(), "\x03");
    EXPECT_EQ(file_bytes(folder_ / "other.txt"), "\x01");
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms(0640));
    // Nothing else is left in the folder.
    const auto after = snapshot();
    EXPECT_EQ(after.size(), 3u);  // run, run/r8init.in1, run/other.txt
}

TEST_F(ConfigFile, ReadOnlyFileKeepsItsChoice) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    write_bytes("\x02");
    fs::permissions(path_, fs::perms(0444));
    EXPECT_FALSE(r8::write_port_index(1, path_.c_str()));
    EXPECT_EQ(read_bytes(), "\x02");
    EXPECT_EQ(r8::read_port_index(path_.c_str()), 2);
}

// What stands under the name, what reading gives, whether writing saves,
// and what the name is afterwards ("" for unchanged); every other entry of
// the scratch folder must stay as it was.  Each call runs in a child that
// must return at once.
struct NameCase {
    const char* what;
    std::function<void(const fs::path& folder, const fs::path& outside)> make;
    int read;
    bool saved;
};

TEST_F(ConfigFile, OnlyRegularFilesAndLinksInTheFolder) {
    const auto link_to = [](std::string target) {
        return [target](const fs::path& folder, const fs::path&) {
            fs::create_symlink(target, folder / r8::kConfigFile);
        };
    };
    const NameCase cases[] = {
        {"a FIFO", [](const fs::path& f, const fs::path&) { ASSERT_EQ(mkfifo((f / r8::kConfigFile).c_str(), 0644), 0); },
         0, false},
        {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f / r8::kConfigFile); }, 0,
         false},
        {"a link to a file in the folder", link_to("important.txt"), 3, true},
        {"a link to a link to a file in the folder", [](const fs::path& f, const fs::path&) {
             fs::create_symlink("second", f / r8::kConfigFile);
             fs::create_symlink("important.txt", f / "second");
         }, 3, true},
        {"a link to a FIFO in the folder", [](const fs::path& f, const fs::path&) {
             ASSERT_EQ(mkfifo((f / "pipe").c_str(), 0644), 0);
             fs::create_symlink("pipe", f / r8::kConfigFile);
         }, 0, true},
        {"a link to nothing in the folder", link_to("gone"), 0, true},
        {"a link out of the folder", link_to("../outside.txt"), 0, false},
        {"an absolute link", [](const fs::path& f, const fs::path& outside) {
             fs::create_symlink(outside, f / r8::kConfigFile);
         }, 0, false},
        {"a link to the device of nothing", link_to("/dev/null"), 0, false},
        {"a link to itself", link_to(r8::kConfigFile), 0, false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir_);
        fs::create_directories(folder_);
        const fs::path outside = dir_ / "outside.txt";
        std::ofstream(outside, std::ios::binary) << "\x02 outside";
        std::ofstream(folder_ / "important.txt", std::ios::binary) << "\x03 important";
        c.make(folder_, outside);
        const auto before = snapshot();

        EXPECT_EQ(in_child([&] { return r8::read_port_index(path_.c_str()); }), c.read);
        EXPECT_EQ(snapshot(), before);

        EXPECT_EQ(in_child([&] { return r8::write_port_index(1, path_.c_str()) ? 1 : 0; }), c.saved ? 1 : 0);
        auto expected = before;
        if (c.saved) {
            const auto name = fs::path(path_).lexically_relative(dir_).string();
            const auto mode = static_cast<int>(fs::perms(0666) & ~fs::perms(umask_now()));
            expected[name] = "file \x01 mode " + std::to_string(mode);
        }
        EXPECT_EQ(snapshot(), expected);
    }
}

TEST(PortTable, Values) {
    EXPECT_EQ(r8::com[0] & 0xFFF, 0x3F8);
    EXPECT_EQ(r8::com[1] & 0xFFF, 0x2F8);
    EXPECT_EQ(r8::com[2] & 0xFFF, 0x3E8);
    EXPECT_EQ(r8::com[3] & 0xFFF, 0x2E8);
    EXPECT_EQ(r8::com[0] >> 12, 0xC);
    EXPECT_EQ(r8::com[1] >> 12, 0xB);
    EXPECT_STREQ(r8::msg.com[2], "COM3");
}

}  // namespace
