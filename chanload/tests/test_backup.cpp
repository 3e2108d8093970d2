// The backup's lines and its file: the station log's layout, and a file
// that is replaced only on purpose and never left half written.
#include "chanload/backup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "chanload/log_file.h"

namespace chanload {
namespace {

// Checks how one channel's answer becomes a log line, and how the finished text reaches the disk.
// Answers are made here from a raw record, whose status is decoded by the same r8 function for
// every case. The file tests each work in a temporary folder of their own: they call
// write_backup_file, then compare its result code and its message with what the folder really
// holds, since a stray temporary file counts as a failure as much as a wrong result does.
ChannelAnswer answer(int channel, const std::string& record) {
    ChannelAnswer a;
    a.channel = channel;
    a.answered = true;
    a.record = record;
    a.status = r8::decode_status(record);
    return a;
}

TEST(ChanloadBackup, LineHasTheStationLogLayout) {
    struct Case {
        const char* what;
        ChannelAnswer a;
        const char* line;
    };
    // Year, month, day, hour, minute, second; the line prints the month first, so this gives
    // 03-07-1994 09:05:02.
    const LogStamp when{1994, 3, 7, 9, 5, 2};
    // In the second case 7.05000 gets an extra leading blank to fill the eight-character field,
    // and channel 5 is written as 05 both after the time and in the memo. In the third, the "#"
    // behind the frequency is carried over from the record.
    const Case cases[] = {
        {"USB, slow, 6 kHz", answer(12, "*12 300<8  14.23000 mHz"),
         "03-07-1994 09:05:02 12+ 14.23000  A 1 O S 6.0 U O F F CHANNEL 12                "},
        {"below 10 MHz, CW, 1.8 kHz, preamp, third antenna, VFO B, notch, synchro", answer(5, "*05 6:594   7.05000 mHz"),
         "03-07-1994 09:05:02 05+  7.05000  B C P F 1.8 C N O O CHANNEL 05                "},
        {"FM drops what it cannot show", answer(99, "*99 30248  29.99999#mHz"),
         "03-07-1994 09:05:02 99+ 29.99999# A 1 O - -.- F - - - CHANNEL 99                "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = backup_line(c.a, when);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.size(), 80u);
        // The mark makes the loader take the row, so a backup can be loaded as it stands.
        EXPECT_EQ(line[kMarkColumn], kMark);
        EXPECT_TRUE(usable_for_backup(c.a));
    }
    // The record is a good one for channel 12, but 13 was asked for: an answer counts only for the
    // channel it names.
    EXPECT_FALSE(usable_for_backup(answer(13, "*12 300<8  14.23000 mHz")));   // another channel
    EXPECT_FALSE(usable_for_backup(answer(12, "*12 300<8  14,23000 mHz")));   // no frequency
    ChannelAnswer silent;
    silent.channel = 4;
    EXPECT_FALSE(usable_for_backup(silent));
}

class BackupFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/chanload-backup-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string read(const std::filesystem::path& p) const {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Looks at the top level of the folder only, and leaves out folders and links that lead
    // nowhere.
    int files() const {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir_)) n += e.is_regular_file();
        return n;
    }
    std::filesystem::path dir_;
};

TEST_F(BackupFile, ExistingFileIsReplacedOnlyWithForce) {
    const std::string path = (dir_ / "b.log").string();
    std::string why;
    EXPECT_EQ(write_backup_file(path, "first\r\n", false, why), BackupWrite::kWritten) << why;
    EXPECT_EQ(read(path), "first\r\n");
    // Without force the refusal must leave the first content untouched, which the read after it
    // proves.
    EXPECT_EQ(write_backup_file(path, "second\r\n", false, why), BackupWrite::kExists);
    EXPECT_NE(why.find("exists"), std::string::npos);
    EXPECT_EQ(read(path), "first\r\n");
    EXPECT_EQ(write_backup_file(path, "third\r\n", true, why), BackupWrite::kWritten) << why;
    EXPECT_EQ(read(path), "third\r\n");
    // No temporary file is left beside it.
    EXPECT_EQ(files(), 1);
    // A link to somewhere else counts as existing, and stays.
    std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "l.log");
    // The link's target does not exist, so a check that follows links would find the name free;
    // the link itself has to be looked at.
    EXPECT_EQ(write_backup_file((dir_ / "l.log").string(), "x", false, why), BackupWrite::kExists);
}

TEST_F(BackupFile, FileThatCannotBeWrittenLeavesNothing) {
    std::string why;
    EXPECT_EQ(write_backup_file((dir_ / "no-such-dir" / "b.log").string(), "x", false, why), BackupWrite::kFailed);
    EXPECT_FALSE(why.empty());
    // Root may write into a folder whatever its mode bits say, so this part would not fail as
    // expected there.
    if (geteuid() != 0) {
        std::filesystem::create_directory(dir_ / "ro");
        chmod((dir_ / "ro").c_str(), 0555);
        EXPECT_EQ(write_backup_file((dir_ / "ro" / "b.log").string(), "x", true, why), BackupWrite::kFailed);
        chmod((dir_ / "ro").c_str(), 0755);
    }
    EXPECT_EQ(files(), 0);
}

// Only a regular file is replaced, also when something else came under the
// name after the run began.
TEST_F(BackupFile, ForceReplacesNothingButARegularFile) {
    namespace fs = std::filesystem;
    const fs::path p = dir_ / "b.log";
    std::ofstream(dir_ / "kept.log") << "kept";
    struct Case {
        const char* what;
        bool (*make)(const fs::path&);
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& at) { return mkfifo(at.c_str(), 0600) == 0; }},
        {"a link to a regular file",
         [](const fs::path& at) {
             // A relative target is resolved from the link's own folder, so this leads to the
             // kept.log made above.
             fs::create_symlink("kept.log", at);
             return true;
         }},
        {"a folder", [](const fs::path& at) { return fs::create_directory(at); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(p);
        ASSERT_TRUE(c.make(p));
        // The type of the entry itself, without following a link; it must be the same after the
        // refusal.
        const auto type = fs::symlink_status(p).type();
        std::string why;
        EXPECT_EQ(write_backup_file(p.string(), "x", true, why), BackupWrite::kNotRegular);
        EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
        EXPECT_EQ(fs::symlink_status(p).type(), type);
        // Writing through the link would show up here.
        EXPECT_EQ(read(dir_ / "kept.log"), "kept");
    }
    fs::remove_all(p);
    EXPECT_EQ(files(), 1);   // kept.log, no temporary file
}

// A signal that ends the program while the file is written (here the file
// size limit, SIGXFSZ, in the write itself) takes the temporary file along.
TEST_F(BackupFile, SignalWhileWritingLeavesNoTemporaryFile) {
    const std::string path = (dir_ / "b.log").string();
    // The signal has to end a process, so a child does the writing and the test lives on to
    // inspect the folder.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // 8200 characters, as many as 100 lines of 82, go far beyond this limit of 100 bytes.
        const rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        std::string why;
        (void)write_backup_file(path, std::string(8200, 'x'), false, why);
        // Reached only if the signal did not end the child; the check for WIFSIGNALED then fails.
        // _exit keeps the child from running the test program's own exit work.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    // The parent must see the signal itself, so any cleaning up has to end with the process still
    // dying of SIGXFSZ.
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    int left = 0;
    for (auto& e : std::filesystem::directory_iterator(dir_)) {
        ++left;
        ADD_FAILURE() << "left behind: " << e.path();
    }
    EXPECT_EQ(left, 0);
}

TEST_F(BackupFile, NewFileTakesTheUsualPermissions) {
    // With a mask of 022 a file created as 0666 ends up as 0644. A temporary file made with 0600
    // and renamed unchanged would fail here.
    const mode_t old = umask(022);
    const std::string path = (dir_ / "b.log").string();
    std::string why;
    ASSERT_EQ(write_backup_file(path, "x", false, why), BackupWrite::kWritten);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // The mask belongs to the whole process, so later tests would inherit it.
    umask(old);
}

}  // namespace
}  // namespace chanload
