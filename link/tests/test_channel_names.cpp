// CHANNEL.NAM: its lines, the Windows-1252 names as UTF-8, and a file that
// is only ever replaced whole and only where the folder says.
#include "link/channel_names.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "link/cp1252.h"

namespace r8 {
namespace {

namespace fs = std::filesystem;

// Checks channel names on three levels: text parsed and printed in memory, the code-page
// conversion, and a file read and replaced on disk. Tables of cases drive the first two, while the
// disk tests share a fixture that makes a fresh folder for each test. The helper here reduces the
// fixed array to a map of its filled slots, so one comparison shows both that the expected names
// arrived and that no other channel got one. The tests of refused and failed writes look at the
// folder as well as the result: the old bytes must still be there and no extra file beside them.
std::map<int, std::string> named(const ChannelNames& n) {
    std::map<int, std::string> out;
    for (int i = 0; i < kNamedChannels; ++i)
        if (!n.name[static_cast<std::size_t>(i)].empty()) out[i] = n.name[static_cast<std::size_t>(i)];
    return out;
}

TEST(ChannelNames, LinesOfTheFile) {
    struct Case {
        const char* what;
        std::string text;
        std::map<int, std::string> names;
        int bad;
    };
    // A good line is two digits, one blank and 1 to 16 bytes of name. Bad lines are counted one by
    // one and do not stop the parse: "05 " and "05" make 2, and the blank line between channels 5
    // and 6 makes 1 while both names are kept. A CR without LF does not end a line, so "05 A\rB"
    // is a single bad line, not two.
    const Case cases[] = {
        {"empty", "", {}, 0},
        {"CR LF", "07 BBC WORLD\r\n42 RADIO NACIONAL\r\n", {{7, "BBC WORLD"}, {42, "RADIO NACIONAL"}}, 0},
        {"LF, last line without its end", "00 A\n99 Z", {{0, "A"}, {99, "Z"}}, 0},
        {"sixteen characters fit", "05 0123456789ABCDEF\r\n", {{5, "0123456789ABCDEF"}}, 0},
        {"seventeen do not", "05 0123456789ABCDEFG\r\n", {}, 1},
        {"one digit", "5 NAME\r\n", {}, 1},
        {"no blank", "05NAME\r\n", {}, 1},
        {"no name", "05 \r\n05\r\n", {}, 2},
        {"a tab in the name", "05 A\tB\r\n", {}, 1},
        {"a blank line", "05 A\r\n\r\n06 B\r\n", {{5, "A"}, {6, "B"}}, 1},
        {"a channel named twice keeps the first", "05 A\r\n05 B\r\n", {{5, "A"}}, 1},
        {"blanks in and after a name are its own", "05 A  B \r\n", {{5, "A  B "}}, 0},
        {"Windows-1252 bytes", "12 Espa\xF1" "a \x80\r\n", {{12, "Espa\xF1" "a \x80"}}, 0},
        {"a lone CR", "05 A\rB\r\n", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChannelNames n = parse_channel_names(c.text);
        EXPECT_EQ(named(n), c.names);
        EXPECT_EQ(n.bad_lines, c.bad);
    }
}

TEST(ChannelNames, TextHasTheNamedChannelsInOrder) {
    ChannelNames n;
    n.name[42] = "RADIO NACIONAL";
    n.name[7] = "BBC WORLD";
    n.name[0] = "ZERO";
    EXPECT_EQ(channel_names_text(n), "00 ZERO\r\n07 BBC WORLD\r\n42 RADIO NACIONAL\r\n");
    EXPECT_EQ(named(parse_channel_names(channel_names_text(n))), named(n));
    n.name[3] = std::string(17, 'x');   // unfit names are never written
    // Written out, this name would split its line: "04 a" would read back as a shortened name and
    // "b" as a bad line.
    n.name[4] = "a\nb";
    EXPECT_EQ(channel_names_text(n), "00 ZERO\r\n07 BBC WORLD\r\n42 RADIO NACIONAL\r\n");
}

TEST(Cp1252, ToAndFromUtf8) {
    struct Case {
        const char* what;
        std::string cp1252;
        std::string utf8;
    };
    // The literals are broken before an "a" because a hex escape swallows every hex digit after
    // it. Latin-1 bytes keep their value as code point, so F1 becomes C3 B1, but 0x80-0x9F need a
    // mapping of their own: 80 is U+20AC and takes three bytes, E2 82 AC.
    const Case cases[] = {
        {"ASCII", "BBC WORLD", "BBC WORLD"},
        {"Latin-1", "Espa\xF1" "a \xE9\xFF", "Espa\xC3\xB1" "a \xC3\xA9\xC3\xBF"},
        {"the euro and a dash of 0x80-0x9F", "\x80\x96\x9F", "\xE2\x82\xAC\xE2\x80\x93\xC5\xB8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(cp1252::to_utf8(c.cp1252), c.utf8);
        EXPECT_EQ(cp1252::from_utf8(c.utf8), c.cp1252);
        EXPECT_TRUE(cp1252::is_utf8(c.utf8));
    }
    EXPECT_EQ(cp1252::to_utf8("\x81"), "\xEF\xBF\xBD");   // undefined in the code page
    // Two kinds of refusal: the first two are sound UTF-8 without a byte in the code page, the
    // others are malformed. The last, F1, announces a four-byte sequence that never comes.
    const std::string_view refused[] = {
        "\xE4\xB8\xAD",       // a character the code page lacks
        "\xF0\x9F\x93\xBB",   // nor this, of four bytes
        "\xC3",               // cut short
        "\xC0\xA9",           // overlong
        "\xED\xA0\x80",       // a surrogate
        "\xF1",               // Windows-1252 itself
    };
    for (const std::string_view r : refused) EXPECT_FALSE(cp1252::from_utf8(r)) << testing::PrintToString(r);
    // Only the encoding is judged here, so a character that from_utf8 refuses still passes.
    EXPECT_TRUE(cp1252::is_utf8("\xF0\x9F\x93\xBB"));
    EXPECT_FALSE(cp1252::is_utf8("Espa\xF1" "a"));
}

// The file lives in the subfolder "in", one level below the temporary folder, so that a link can
// lead out of its folder and still end inside what TearDown removes.
class ChannelNamesFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this has to be a writable array.
        char tmpl[] = "/tmp/channel-names-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        fs::create_directory(dir_ / "in");
        path_ = (dir_ / "in" / kChannelNamesFile).string();
        names_.name[7] = "BBC WORLD";
        names_.name[42] = "RADIO NACIONAL";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A file that cannot be opened reads as an empty string, so a comparison with old_ also fails
    // when the file is gone.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    int files_in_folder() const {
        int n = 0;
        // is_regular_file follows links, so is_symlink is asked too, to count a link whose target
        // is missing or is no file. A link and its target in the same folder count as two; FIFOs
        // and folders count as none.
        for (const auto& e : fs::directory_iterator(dir_ / "in")) n += e.is_regular_file() || e.is_symlink();
        return n;
    }
    fs::path dir_;
    std::string path_;
    ChannelNames names_;
    // Channel 1 is not in names_, so old content that survived a replacement would show.
    const std::string old_ = "01 OLD NAME\r\n";
};

TEST_F(ChannelNamesFile, MissingFileHasNoNamesAndWrittenFileReadsBack) {
    const ChannelNamesRead none = read_channel_names(path_);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(named(none.names).empty());
    std::string why;
    ASSERT_TRUE(write_channel_names(path_, names_, &why)) << why;
    EXPECT_EQ(read(path_), "07 BBC WORLD\r\n42 RADIO NACIONAL\r\n");
    const ChannelNamesRead back = read_channel_names(path_);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(named(back.names), named(names_));
    EXPECT_EQ(files_in_folder(), 1);   // no temporary file beside it
}

TEST_F(ChannelNamesFile, ReplacedFileKeepsItsPermissionsAndNewOneTakesTheUsual) {
    // A fixed umask makes the expected mode independent of the caller's: 0666 less 022 is 0644.
    const mode_t old = umask(022);
    std::string why;
    ASSERT_TRUE(write_channel_names(path_, names_, &why)) << why;
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    // 0600 differs from what a new file would get, so the last check can tell kept permissions
    // from default ones.
    chmod(path_.c_str(), 0600);
    ASSERT_TRUE(write_channel_names(path_, names_, &why)) << why;
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    umask(old);
}

TEST_F(ChannelNamesFile, LinkWithinTheFolderHasItsFileReplaced) {
    std::ofstream(dir_ / "in" / "names.txt", std::ios::binary) << old_;
    fs::create_symlink("names.txt", path_);
    std::string why;
    ASSERT_TRUE(write_channel_names(path_, names_, &why)) << why;
    // A rename over the link itself would leave a regular file here and names.txt with its old
    // content.
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(read(dir_ / "in" / "names.txt"), "07 BBC WORLD\r\n42 RADIO NACIONAL\r\n");
    EXPECT_EQ(files_in_folder(), 2);
}

// Nothing under the name but a regular file of its folder is written; what
// stands there stays as it was.
TEST_F(ChannelNamesFile, OnlyARegularFileOfTheFolderIsWritten) {
    std::ofstream(dir_ / "outside", std::ios::binary) << old_;
    struct Case {
        const char* what;
        bool (*make)(const fs::path& at, const fs::path& dir);
        const char* why;
    };
    const Case cases[] = {
        {"a link out of the folder",
         [](const fs::path& at, const fs::path& dir) {
             fs::create_symlink(dir / "outside", at);
             return true;
         },
         "leads out of its folder"},
        {"a relative link out of the folder",
         [](const fs::path& at, const fs::path&) {
             fs::create_symlink("../outside", at);
             return true;
         },
         "leads out of its folder"},
        {"a FIFO", [](const fs::path& at, const fs::path&) { return mkfifo(at.c_str(), 0600) == 0; },
         "not a regular file"},
        {"a folder", [](const fs::path& at, const fs::path&) { return fs::create_directory(at); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case made. On a link this removes the link and not its target,
        // so "outside" survives for the next case.
        fs::remove_all(path_);
        ASSERT_TRUE(c.make(path_, dir_));
        // symlink_status does not follow the link, so a link replaced by a regular file would show
        // as a changed type.
        const auto type = fs::symlink_status(path_).type();
        std::string why;
        EXPECT_FALSE(write_channel_names(path_, names_, &why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(fs::symlink_status(path_).type(), type);
        EXPECT_EQ(read(dir_ / "outside"), old_);
        // A link counts as one entry, a FIFO or folder as none; anything above that would be a
        // leftover temporary file.
        EXPECT_EQ(files_in_folder(), type == fs::file_type::symlink ? 1 : 0);
    }
}

// Read, a FIFO or a device is refused at once: the open never waits for a
// writer.
TEST_F(ChannelNamesFile, FifoIsRefusedWithoutWaiting) {
    // No writer ever opens this FIFO, so a blocking open would hang the test instead of failing
    // it.
    ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
    const ChannelNamesRead r = read_channel_names(path_);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.why.find("not a regular file"), std::string::npos) << r.why;
    // This device has no end, so a reader that went on to end of file would never return.
    const ChannelNamesRead dev = read_channel_names("/dev/zero");
    EXPECT_FALSE(dev.ok);
}

TEST_F(ChannelNamesFile, BadLinesAreSkippedAndCounted) {
    std::ofstream(path_, std::ios::binary) << "07 BBC WORLD\r\nrubbish\r\n42 RADIO NACIONAL\r\n5 X\r\n";
    const ChannelNamesRead r = read_channel_names(path_);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(named(r.names), named(names_));
    EXPECT_EQ(r.names.bad_lines, 2);
}

// A write that fails (here the file-size limit, its signal ignored) and a
// crash in the middle of the write (the same limit's signal ends the
// program, the temporary file left behind) both leave the old file whole,
// and the next write replaces it.
TEST_F(ChannelNamesFile, FailedOrCrashedWriteLeavesTheOldFileWhole) {
    std::ofstream(path_, std::ios::binary) << old_;
    ChannelNames many;
    // Each line comes to 21 bytes (two digits, a blank, 16 characters, CR LF), so five lines
    // already pass the limit of 100 set below.
    for (int i = 0; i < kNamedChannels; ++i) many.name[static_cast<std::size_t>(i)] = std::string(16, 'n');
    // The failure has to run first: the crash leaves its temporary file in the folder, which would
    // upset the count of 1 checked after a failure.
    for (const bool crash : {false, true}) {
        SCOPED_TRACE(crash ? "crash" : "failure");
        // The limit and the ignored signal apply to the child alone; the parent goes on to write
        // files without them.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit
            // return an error (EFBIG), which the caller can report.
            if (!crash) signal(SIGXFSZ, SIG_IGN);
            const rlimit small{100, 100};
            setrlimit(RLIMIT_FSIZE, &small);
            std::string why;
            const bool ok = write_channel_names(path_, many, &why);
            // _exit keeps the child from running the fixture's TearDown and the rest of the tests.
            // The exit code carries the verdict to the parent: 3 for a reported failure, 4 for an
            // unexpected success or another message.
            _exit(!ok && why.find("failed") != std::string::npos ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (crash) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 3);
            EXPECT_EQ(files_in_folder(), 1);   // the failure took its temporary file along
        }
        EXPECT_EQ(read(path_), old_);
        EXPECT_EQ(named(read_channel_names(path_).names), (std::map<int, std::string>{{1, "OLD NAME"}}));
    }
    // A temporary file a crash left behind is in nobody's way.
    std::ofstream(dir_ / "in" / ".CHANNEL.NAM.abcdef") << "07 HALF";
    std::string why;
    ASSERT_TRUE(write_channel_names(path_, names_, &why)) << why;
    EXPECT_EQ(named(read_channel_names(path_).names), named(names_));
}

}  // namespace
}  // namespace r8
