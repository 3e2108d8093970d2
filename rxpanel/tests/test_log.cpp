// The station log's line format and the way a line reaches QSL.LOG.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "rxpanel/rxpanel.h"

using namespace winlib;
using namespace rxpanel;

namespace fs = std::filesystem;

namespace {

constexpr LogStamp kMarch7{1994, 3, 7, 9, 5, 2};

// A record with the given status digits at positions 4-8.
std::string record(const std::string& digits, const std::string& head = "*12") {
    return head + " " + digits + "  15.00500 mHz";
}

std::string memo(const std::string& text) { return text + std::string(26 - text.size(), ' '); }

TEST(QslLine, MemoryChannelCwRecordGivesTheWholeLine) {
    const std::string line = qsl_line(r8::decode_status(record("28998")), kMarch7, memo("Test").c_str());
    // Notch "F": value 8 has bit 1 clear (the receiver's own encoding).
    EXPECT_EQ(line, "03-07-1994 09:05:02 12  15.00500  A 2 P F 1.8 C O F F Test" + std::string(22, ' '));
    EXPECT_EQ(line.size(), 80u);
}

TEST(QslLine, ColumnsAreFixed) {
    const std::string line = qsl_line(r8::decode_status(record("28998")), LogStamp{2026, 12, 31, 23, 59, 58}, memo("x").c_str());
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(0, 19), "12-31-2026 23:59:58");
    EXPECT_EQ(line[22], ' ');  // the loader's selection mark goes here
    EXPECT_EQ(line.substr(23, 10), " 15.00500 ");
    EXPECT_EQ(line[43], '.');
    EXPECT_EQ(line[54], 'x');
}

TEST(QslLine, FmDropsAgcBandwidthBlankerNotchAndSynchro) {
    // AGC slow, attenuator with notch on, FM on antenna 1, VFO B with synchro on.
    const std::string line = qsl_line(r8::decode_status(record("36204")), kMarch7, memo("").c_str());
    EXPECT_EQ(line[34], 'B');
    EXPECT_EQ(line[36], '1');
    EXPECT_EQ(line[38], 'A');
    EXPECT_EQ(line[46], 'F');
    for (int col : {40, 42, 44, 48, 50, 52}) EXPECT_EQ(line[col], '-') << "column " << col;
}

TEST(QslLine, OddPositionEightGivesNoVfoAndNoSynchro) {
    for (char d : std::string("13579;=?")) {
        const std::string line = qsl_line(r8::decode_status(record(std::string("2899") + d)), kMarch7, memo("").c_str());
        EXPECT_EQ(line[34], '-') << d;
        EXPECT_EQ(line[52], '-') << d;
    }
}

TEST(QslLine, NotchAndGainFromPositionFive) {
    // Notch from bit 1 for 0-11, "-" for 12-15; gain from bits 2-3.
    struct Case {
        char digit;
        char gain, notch;
    };
    const Case cases[] = {
        {'0', 'O', 'F'}, {'1', 'O', 'F'}, {'2', 'O', 'O'}, {'3', 'O', 'O'}, {'4', 'A', 'F'}, {'5', 'A', 'F'},
        {'6', 'A', 'O'}, {'7', 'A', 'O'}, {'8', 'P', 'F'}, {'9', 'P', 'F'}, {':', 'P', 'O'}, {';', 'P', 'O'},
        {'<', '-', '-'}, {'=', '-', '-'}, {'>', '-', '-'}, {'?', '-', '-'},
    };
    for (const Case& c : cases) {
        const std::string line = qsl_line(r8::decode_status(record(std::string("2") + c.digit + "998")), kMarch7, memo("").c_str());
        EXPECT_EQ(line[38], c.gain) << c.digit;
        EXPECT_EQ(line[50], c.notch) << c.digit;
    }
}

TEST(QslLine, MemoKeepsCaseAndControlCharactersBecomeBlanks) {
    EXPECT_EQ(qsl_line(r8::decode_status(record("28998")), kMarch7, memo("abc").c_str()).substr(54), "abc" + std::string(23, ' '));
    std::string m = memo("a\nb\rc");
    const std::string line = qsl_line(r8::decode_status(record("28998")), kMarch7, m.c_str());
    EXPECT_EQ(line.substr(54, 5), "a b c");
    EXPECT_EQ(line.size(), 80u);
}

TEST(QslLine, ShortRecordGivesDashesAndBlanks) {
    const std::string line = qsl_line(r8::decode_status("*12 2"), kMarch7, memo("").c_str());
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line.substr(23, 10), std::string(10, ' '));
    // Only position 4 arrived: AGC fast, blanker off, nothing else.
    EXPECT_EQ(line[40], 'F');
    EXPECT_EQ(line[48], 'O');
    for (int col : {34, 36, 38, 42, 44, 46, 50, 52}) EXPECT_EQ(line[col], '-') << "column " << col;
}

// A temporary working directory for each test.
class LogFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/korvane-log-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        chmod(dir_.c_str(), 0700);
        fs::remove_all(dir_);
    }
    std::string path() const { return (dir_ / kQslLog).string(); }
    static std::string contents(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

const std::string kLine1(80, 'a');
const std::string kLine2(80, 'b');

TEST_F(LogFile, CreatesThenAppendsWithCrLf) {
    EXPECT_EQ(append_qsl_line(path().c_str(), kLine1), LogResult::kWritten);
    EXPECT_EQ(append_qsl_line(path().c_str(), kLine2), LogResult::kWritten);
    EXPECT_EQ(contents(path()), kLine1 + "\r\n" + kLine2 + "\r\n");
}

TEST_F(LogFile, DirectoryInItsPlaceIsAnOpenFailure) {
    fs::create_directory(path());
    EXPECT_EQ(append_qsl_line(path().c_str(), kLine1), LogResult::kOpenFailed);
    EXPECT_TRUE(fs::is_empty(path()));
}

TEST_F(LogFile, ReadOnlyDirectoryIsAnOpenFailure) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
    chmod(dir_.c_str(), 0500);
    EXPECT_EQ(append_qsl_line(path().c_str(), kLine1), LogResult::kOpenFailed);
    EXPECT_FALSE(fs::exists(path()));
}

// Only a regular file is a log: a FIFO (with or without a reader; without
// one a blocking open would wait for ever) or a device in its place is
// refused at the open and gets nothing.
TEST_F(LogFile, NotARegularFileIsAnOpenFailureAndGetsNothing) {
    enum class Place { kFifo, kFifoWithReader, kDevice };
    for (Place place : {Place::kFifo, Place::kFifoWithReader, Place::kDevice}) {
        SCOPED_TRACE(static_cast<int>(place));
        fs::remove(path());
        int reader = -1;
        if (place == Place::kDevice) {
            fs::create_symlink("/dev/full", path());
        } else {
            ASSERT_EQ(mkfifo(path().c_str(), 0600), 0);
            if (place == Place::kFifoWithReader) reader = open(path().c_str(), O_RDONLY | O_NONBLOCK);
        }
        EXPECT_EQ(append_qsl_line(path().c_str(), kLine1), LogResult::kOpenFailed);
        if (place != Place::kDevice) {
            EXPECT_TRUE(fs::is_fifo(path()));
        }
        if (reader >= 0) {
            char buf[8];
            EXPECT_LE(read(reader, buf, sizeof buf), 0) << "the FIFO got bytes";
            close(reader);
        }
    }
}

// QSL.LOG is never written through a link that leads out of its folder;
// a link within the folder leads to the log it names.
TEST_F(LogFile, LinkOutOfTheFolderIsAnOpenFailureAndGetsNothing) {
    const fs::path victim = dir_.string() + "-victim.txt";
    std::ofstream(victim) << "victim\n";
    fs::create_symlink("../" + victim.filename().string(), path());
    EXPECT_EQ(append_qsl_line(path().c_str(), kLine1), LogResult::kOpenFailed);
    EXPECT_EQ(contents(victim), "victim\n");
    EXPECT_TRUE(fs::is_symlink(path()));
    fs::remove(victim);

    fs::remove(path());
    fs::create_symlink("kept.log", path());
    EXPECT_EQ(append_qsl_line(path().c_str(), kLine1), LogResult::kWritten);
    EXPECT_EQ(contents(dir_ / "kept.log"), kLine1 + "\r\n");
}

// A file already at the size limit takes nothing more: EFBIG, reported as a
// write failure (the program ignores SIGXFSZ, as this test does).
TEST_F(LogFile, FileAtTheSizeLimitIsAWriteFailure) {
    const std::string full(4096, 'x');
    std::ofstream(path(), std::ios::binary) << full;
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = full.size();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const LogResult r = append_qsl_line(path().c_str(), kLine1);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(r, LogResult::kWriteFailed);
    EXPECT_EQ(contents(path()), full);
}

TEST_F(LogFile, ShortWriteLeavesNoPartLine) {
    ASSERT_EQ(append_qsl_line(path().c_str(), kLine1), LogResult::kWritten);
    // The file may grow by 40 bytes only: the second line is written in part.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = old;
    lim.rlim_cur = 82 + 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
    const LogResult r = append_qsl_line(path().c_str(), kLine2);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(r, LogResult::kWriteFailed);
    EXPECT_EQ(contents(path()), kLine1 + "\r\n");
}

}  // namespace
