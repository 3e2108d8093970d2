// Opening a log for appending, in a scratch folder: a regular file or a
// link that stays in the folder is appended to; a link out of the folder,
// a FIFO, a device or a folder is refused and gets nothing.
#include "link/folder_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Runs the log opener against whatever stands under QSL.LOG in a fresh scratch folder, with a
// victim file beside that folder to show any write that escapes. The append helper opens, writes
// one line and reports whether the open succeeded. Two tests walk tables of cases: each case
// empties the folder, builds its own entry and then checks the result on disk. Refusals are tried
// first in a child process and then again in the parent, which needs the message.
class LogAppend : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/korvane-folder-XXXXXX";
        // mkdtemp fills in the X's in place, so the template must be a writable array and the
        // folder's name is read from it only afterwards.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        // The victim is a sibling of the folder, not an entry in it, so "../" plus its file name
        // reaches it, and TearDown has to remove it separately.
        outside_ = dir_.string() + "-victim.txt";
        std::ofstream(outside_) << "victim\n";
    }
    void TearDown() override {
        fs::remove_all(dir_);
        fs::remove(outside_);
    }
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Opens the log, appends "line\n" when it opened, says whether it did.
    bool append(const fs::path& p, std::string* why) const {
        const int fd = r8::open_log_for_append(p.c_str(), why);
        if (fd < 0) return false;
        // EXPECT and not ASSERT here: a fatal assertion returns without a value, which a function
        // returning bool cannot do.
        EXPECT_EQ(::write(fd, "line\n", 5), 5);
        // Close-on-exec keeps the log's descriptor out of programs started later by exec.
        EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
        ::close(fd);
        return true;
    }
    fs::path dir_;
    fs::path outside_;
};

TEST_F(LogAppend, RegularFilesAndLinksWithinTheFolderAreAppendedTo) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& dir)> make;
        const char* written;   // the file that gets the line, in the folder
        std::string before;
    };
    const Case cases[] = {
        {"a missing log is created", [](const fs::path&) {}, "QSL.LOG", ""},
        {"a log is appended to", [](const fs::path& d) { std::ofstream(d / "QSL.LOG") << "old\n"; }, "QSL.LOG",
         "old\n"},
        {"a link to a file of the folder",
         [](const fs::path& d) {
             std::ofstream(d / "real.log") << "old\n";
             fs::create_symlink("real.log", d / "QSL.LOG");
         },
         "real.log", "old\n"},
        {"two links within the folder",
         [](const fs::path& d) {
             std::ofstream(d / "real.log") << "old\n";
             fs::create_symlink("real.log", d / "mid.log");
             fs::create_symlink("mid.log", d / "QSL.LOG");
         },
         "real.log", "old\n"},
        {"a link within the folder to a missing file creates it",
         [](const fs::path& d) { fs::create_symlink("real.log", d / "QSL.LOG"); }, "real.log", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the entries go, so dir_ itself stays valid from case to case. remove_all deletes a
        // link without following it.
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        c.make(dir_);
        std::string why;
        EXPECT_TRUE(append(dir_ / "QSL.LOG", &why)) << why;
        // The earlier contents must survive in front of the new line: "old\n" becomes
        // "old\nline\n", while a file just created holds "line\n" alone.
        EXPECT_EQ(contents(dir_ / c.written), c.before + "line\n");
        // symlink_status does not follow links, so this fails if the written name is itself a
        // link.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / c.written)));
    }
    // Relative to the current folder, as the programs name their logs.
    const fs::path old = fs::current_path();
    // The current folder belongs to the whole process, so it is put back below before TearDown
    // deletes the scratch folder. The checks between are non-fatal and cannot skip that step.
    fs::current_path(dir_);
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    fs::create_symlink("real.log", "QSL.LOG");
    // A bare name has no folder part to compare a link's target with, and a null message pointer
    // must be accepted.
    EXPECT_TRUE(append("QSL.LOG", nullptr));
    EXPECT_EQ(contents("real.log"), "line\n");
    fs::current_path(old);
}

TEST_F(LogAppend, NewLogTakesTheUsualPermissions) {
    // A creation mode of 0666 masked with 027 comes to 0640. The mask is process-wide, so it is
    // restored right after the open.
    const mode_t old = umask(027);
    EXPECT_TRUE(append(dir_ / "QSL.LOG", nullptr));
    umask(old);
    struct stat st {};
    ASSERT_EQ(stat((dir_ / "QSL.LOG").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(LogAppend, AnythingElseIsRefusedAndGetsNothing) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path& dir, const fs::path& outside)> make;   // false: cannot be made here
        const char* said;
    };
    const Case cases[] = {
        {"a link out of the folder",
         [](const fs::path& d, const fs::path& out) {
             // A relative target is resolved from the folder that holds the link, so ".." here is
             // the scratch folder's parent.
             fs::create_symlink("../" + out.filename().string(), d / "QSL.LOG");
             return true;
         },
         "leads out of its folder"},
        {"an absolute link",
         [](const fs::path& d, const fs::path& out) {
             fs::create_symlink(out, d / "QSL.LOG");
             return true;
         },
         "leads out of its folder"},
        {"a link within the folder to one that leads out",
         [](const fs::path& d, const fs::path& out) {
             // The first hop stays in the folder and only the second leaves it, so checking the
             // first target alone would miss this case.
             fs::create_symlink(out, d / "mid.log");
             fs::create_symlink("mid.log", d / "QSL.LOG");
             return true;
         },
         "leads out of its folder"},
        {"a link to the folder itself",
         [](const fs::path& d, const fs::path&) {
             fs::create_symlink(".", d / "QSL.LOG");
             return true;
         },
         "leads out of its folder"},
        {"a loop of links",
         [](const fs::path& d, const fs::path&) {
             // The two links name each other and never reach a file; the opener reports this with
             // the same words as a link that leaves.
             fs::create_symlink("b.log", d / "QSL.LOG");
             fs::create_symlink("QSL.LOG", d / "b.log");
             return true;
         },
         "leads out of its folder"},
        {"a link to a device", [](const fs::path& d, const fs::path&) {
             fs::create_symlink("/dev/null", d / "QSL.LOG");
             return true;
         },
         "leads out of its folder"},
        {"a FIFO without a reader",
         [](const fs::path& d, const fs::path&) { return mkfifo((d / "QSL.LOG").c_str(), 0600) == 0; },
         "not a regular file"},
        {"a character device",
         [](const fs::path& d, const fs::path&) {
             // On Linux, device 1,3 is the null device. Creating a node needs privilege, so for an
             // ordinary user mknod fails and the case is skipped.
             return mknod((d / "QSL.LOG").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         },
         "not a regular file"},
        {"a folder", [](const fs::path& d, const fs::path&) { return fs::create_directory(d / "QSL.LOG"); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
        if (!c.make(dir_, outside_)) {
            std::printf("skipped: %s cannot be made here\n", c.what);
            continue;
        }
        // Kept for comparison after both attempts: a refusal must not delete the entry or replace
        // it with a regular file.
        const auto type = fs::symlink_status(dir_ / "QSL.LOG").type();
        std::string why;
        // In a child: an open that blocked would end the test instead of
        // hanging it.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // If the open blocks, as a write-only open of a FIFO without a reader can, the alarm's
            // signal kills the child and WIFEXITED below is false.
            alarm(5);
            // Exit code 0 means refused, the reverse of append's result. _exit leaves without
            // running the test program's own cleanup a second time.
            _exit(append(dir_ / "QSL.LOG", &why) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "the open blocked";
        ASSERT_EQ(WEXITSTATUS(status), 0) << "it was opened";
        // The child's message was lost with its copy of memory, so the parent repeats the call to
        // get one. The fatal checks above ensure this happens only after the child returned in
        // time and was refused.
        const int fd = r8::open_log_for_append((dir_ / "QSL.LOG").c_str(), &why);
        EXPECT_LT(fd, 0);
        if (fd >= 0) ::close(fd);
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        EXPECT_EQ(fs::symlink_status(dir_ / "QSL.LOG").type(), type);
        EXPECT_EQ(contents(outside_), "victim\n");
    }
}

}  // namespace
