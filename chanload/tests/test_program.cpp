// The chanload program itself, started as a script would start it: answers
// on standard input, plain lines on standard output, the simulator on COM1
// through `r8sim --`, and its exit code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "chanload/tests/log_lines.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program through the shell and judges it by its exit code, its two output streams
// and the channel list the simulator writes. Each test gets a fresh directory: write puts the log
// and the answers there, run starts a command in it, and file reads the results back. Every run
// overwrites out.txt and err.txt, so they must be read before the next one. The answers hold the
// file name on the first line and the start channel on the second.
class ChanloadProgram : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/chanload-program-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs a shell command line in the directory; returns the exit code.
    int run(const std::string& command) {
        std::string line = "cd '" + dir_.string() + "' && " + command + " > out.txt 2> err.txt";
        int status = std::system(line.c_str());
        // -1 lies outside the exit codes 0 to 255, so a shell ended by a signal cannot match an
        // expected code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string file(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    void write(const std::string& name, const std::string& content) const {
        // The temporary stream closes at the end of this statement, so the content is in the file
        // before a following run starts.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    fs::path dir_;
};

TEST_F(ChanloadProgram, LoadsFromAScriptThroughTheSimulator) {
    chanload_test::LogLine l;
    l.freq = " 9.87654";
    l.mode = 'C';
    write("m.log", chanload_test::log_line(l) + "\r\n" + chanload_test::log_file(2, true));
    write("answers", "m.log\n40\n");
    int rc = run(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM + " < answers");
    EXPECT_EQ(rc, 0) << file("err.txt");
    std::string out = file("out.txt");
    EXPECT_NE(out.find("You have chosen   3 channels.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("3 of 3 channels sent\n"), std::string::npos) << out;
    std::string channels = file("ch.txt");
    // Three lines from start channel 40 fill 40 to 42. The blank in " 9.87654" comes back as a
    // zero, and mode C as M4 where the other two lines give M1. Channel 43 shows that the load
    // stopped there.
    EXPECT_NE(channels.find("40 09.87654 M4 W6 AS G0 BF VA A1 NF SF"), std::string::npos) << channels;
    EXPECT_NE(channels.find("41 14.23000 M1"), std::string::npos) << channels;
    EXPECT_NE(channels.find("42 14.23000 M1"), std::string::npos) << channels;
    EXPECT_NE(channels.find("43 15.00000 M6"), std::string::npos) << channels;
}

TEST_F(ChanloadProgram, ExitsWithOneWhenThePortTookNothing) {
    write("m.log", chanload_test::log_file(2, true));
    write("answers", "m.log\n0\n");
    // Nothing creates this path, so opening the port fails after both answers were accepted.
    int rc = run("KORVANE_COM1=" + (dir_ / "absent").string() + " " + CHANLOAD_PROGRAM + " < answers");
    EXPECT_EQ(rc, 1);
    std::string out = file("out.txt");
    EXPECT_NE(out.find("THE SERIAL PORT COULD NOT BE USED\n2 OF 2 CHANNELS WERE NOT SENT\n0 of 2 channels sent\n"),
              std::string::npos)
        << out;
}

// Nothing loaded: exit code 1, and the screen's words on standard output.
TEST_F(ChanloadProgram, FailureScreensEndWithOne) {
    write("answers", "missing.log\n");
    EXPECT_EQ(run(std::string(CHANLOAD_PROGRAM) + " < answers"), 1);
    EXPECT_NE(file("out.txt").find("Cannot open the file\nPROGRAM ABORTED NORMALLY\n"), std::string::npos);

    write("m.log", chanload_test::log_file(3, true));
    // Three channels from 98 would need 98, 99 and 100, and the last channel is 99.
    write("answers", "m.log\n98\n");
    EXPECT_EQ(run(std::string(CHANLOAD_PROGRAM) + " < answers"), 1);
    EXPECT_NE(file("out.txt").find("DATA OVERRUN\nUNABLE TO LOAD MEMORY CHANNELS\n"), std::string::npos);

    // The answers end before the start channel: no load at channel 00.
    write("answers", "m.log\n");
    EXPECT_EQ(run(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM + " < answers"), 1);
    EXPECT_NE(file("out.txt").find("Nothing was loaded\nPROGRAM ABORTED NORMALLY\n"), std::string::npos);
    EXPECT_EQ(file("ch.txt").find("00 14.23000"), std::string::npos) << file("ch.txt");

    // A VFO and a mode the receiver has no command for: refused, channel 00
    // keeps what it held.
    write("m.log", chanload_test::log_line({.vfo = 'b', .mode = 'u'}) + "\r\n");
    write("answers", "m.log\n0\n");
    EXPECT_EQ(run(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM + " < answers"), 1);
    // The mode is wrong too, but only the VFO is named: the closing line follows it directly.
    EXPECT_NE(file("out.txt").find("LINE 1 OF THE FILE CANNOT BE LOADED:\nITS VFO (COLUMN 34) \"b\" IS NONE OF A B -\n"
                                   "NOTHING WAS SENT TO THE RECEIVER\n"),
              std::string::npos)
        << file("out.txt");
    EXPECT_EQ(file("out.txt").find("VERIFIED"), std::string::npos);
    EXPECT_EQ(file("ch.txt").find("00 14.23000"), std::string::npos) << file("ch.txt");

    // No line marked: nothing to load.
    write("m.log", chanload_test::log_file(3, false));
    // The answers file is still the one from the case before; only the log has changed.
    EXPECT_EQ(run(std::string(R8SIM_PROGRAM) + " -- " + CHANLOAD_PROGRAM + " < answers"), 1);
    EXPECT_NE(file("out.txt").find("NO LINE OF THE FILE IS MARKED"), std::string::npos) << file("out.txt");
}

TEST_F(ChanloadProgram, CommandLine) {
    struct Case {
        const char* args;
        int rc;
        const char* out;   // in standard output
        const char* err;   // in standard error
    };
    // An empty out or err is found in any text, so it leaves that stream unchecked. The other
    // strings need only occur somewhere in it.
    const Case cases[] = {
        {"--help", 0, "--backup FILE", ""},
        {"--help", 0, "--no-verify", ""},
        {"--version", 0, "chanload (KORVANE) ", ""},
        {"--bogus", 2, "", "usage: chanload [--no-verify] | --backup FILE [--force] | --help | --version\n"},
        {"extra", 2, "", "chanload: unknown argument 'extra'\nusage: chanload"},
        {"--help --version", 2, "", "usage: chanload"},
        {"--backup", 2, "", "--backup needs a file name"},
        {"--backup --force", 2, "", "--backup needs a file name"},
        {"--force", 2, "", "--force goes with --backup"},
        {"--backup b.log --no-verify", 2, "", "usage: chanload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // With no input to read, a command line wrongly taken as a normal start meets the end of
        // its answers instead of waiting.
        EXPECT_EQ(run(std::string(CHANLOAD_PROGRAM) + " " + c.args + " < /dev/null"), c.rc);
        EXPECT_NE(file("out.txt").find(c.out), std::string::npos) << file("out.txt");
        EXPECT_NE(file("err.txt").find(c.err), std::string::npos) << file("err.txt");
    }
    // The arguments carry their own leading blank because they are joined straight to the
    // program's path. A bad display setting gives 2 even for --help, which otherwise ends with 0.
    for (const char* args : {"", " --help", " --backup b.log"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(run("KORVANE_DISPLAY=plasma " + std::string(CHANLOAD_PROGRAM) + args + " < /dev/null"), 2);
        // The display's own one-line complaint, nothing else.
        const std::string err = file("err.txt");
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(err.rfind("chanload: KORVANE_DISPLAY=plasma ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_EQ(err.back(), '\n');
        EXPECT_EQ(file("out.txt"), "");
    }
}

}  // namespace
