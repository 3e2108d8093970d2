// chanload in a real terminal: tmux runs it through r8sim at 80x25, keys go
// in with send-keys, and the pane's text comes back with capture-pane.
// Skipped where tmux is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "chanload/tests/log_lines.h"
#include "tests/tmux_session.h"

namespace {

namespace fs = std::filesystem;

class ChanloadTerminal : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    }
    const fs::path& dir() const { return scratch_.path(); }

    tmux_test::ScratchDir scratch_{"chanload-terminal"};
};

TEST_F(ChanloadTerminal, LoadsAtTheKeyboardAndLeavesTheVerificationReadable) {
    std::ofstream(dir() / "m.log", std::ios::binary) << chanload_test::log_file(3, true);
    tmux_test::Session t(dir());
    ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM +
                        "; rc=$?; stty -a > stty.txt; echo $rc > exit.txt; sleep 5"));
    ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
    t.keys("m.log Enter");
    ASSERT_TRUE(t.await("You have chosen   3 channels.")) << t.pane();
    t.keys("5 Enter");
    ASSERT_TRUE(t.await("3 OF 3 CHANNELS VERIFIED")) << t.pane();
    EXPECT_TRUE(t.shows("THE MEMORY CHANNELS ARE BEING LOADED"));
    EXPECT_TRUE(t.shows("3 of 3 channels sent"));
    EXPECT_TRUE(t.shows("3 of 3 channels checked"));
    t.keys("x");
    ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
    EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "0\n");
    // The terminal is back in its ordinary mode, and the result still reads.
    const std::string modes = tmux_test::slurp(dir() / "stty.txt");
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_TRUE(t.shows("3 OF 3 CHANNELS VERIFIED")) << t.pane();
    const std::string channels = tmux_test::slurp(dir() / "ch.txt");
    for (const char* line : {"05 14.23000 M1", "06 14.23000 M1", "07 14.23000 M1", "08 15.00000 M6"})
        EXPECT_NE(channels.find(line), std::string::npos) << line;
}

// Every screen that ends a run without loading stays in the terminal after
// the program has ended, with exit code 1.
TEST_F(ChanloadTerminal, FailureScreensStayReadableAfterTheEnd) {
    struct Case {
        const char* what;
        std::string content;     // of m.log
        const char* keys;        // after the file prompt shows
        std::vector<std::string> shown;
    };
    std::string bad_row = chanload_test::log_file(2, true);
    bad_row.replace(80 + 2 + 24, 8, "14,23000");
    const Case cases[] = {
        {"no such file", "", "n o p e Enter", {"Cannot open the file", "PROGRAM ABORTED NORMALLY"}},
        {"more than 500 rows", chanload_test::log_file(251, false), "m . l o g Enter",
         {"PROGRAM TERMINATED DUE TO INPUT FILE HAVING MORE THAN 500 LINES"}},
        {"more than 100 marked rows", chanload_test::log_file(101, true), "m . l o g Enter",
         {"PROGRAM TERMINATED: MORE THAN 100 LINES ARE MARKED WITH A PLUS"}},
        {"data overrun", chanload_test::log_file(3, true), "m . l o g Enter 9 8 Enter",
         {"DATA OVERRUN", "UNABLE TO LOAD MEMORY CHANNELS"}},
        {"a bad row", bad_row, "m . l o g Enter",
         {"LINE 2 OF THE FILE CANNOT BE LOADED:", "ITS FREQUENCY \"14,23000\"", "NOTHING WAS SENT"}},
        {"Esc at the file prompt", "", "m Escape", {"Nothing was loaded", "PROGRAM ABORTED NORMALLY"}},
        {"Ctrl-C at the start prompt", chanload_test::log_file(3, true), "m . l o g Enter 1 C-c",
         {"Nothing was loaded", "PROGRAM ABORTED NORMALLY"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir() / "exit.txt");
        std::filesystem::remove(dir() / "ch.txt");
        if (c.content.empty()) std::filesystem::remove(dir() / "m.log");
        else std::ofstream(dir() / "m.log", std::ios::binary) << c.content;
        tmux_test::Session t(dir());
        ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " --channels ch.txt -- " + CHANLOAD_PROGRAM +
                            "; echo $? > exit.txt; sleep 10"));
        ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
        t.keys(c.keys);
        ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
        EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "1\n");
        for (const std::string& s : c.shown) EXPECT_TRUE(t.shows(s)) << s << "\n" << t.pane();
        // The simulator saw no channel stored.
        EXPECT_EQ(tmux_test::slurp(dir() / "ch.txt").find("14.23000"), std::string::npos);
    }
}

// The SGR parameters in force where `text` begins on its row of the pane
// (after the row's last reset); empty when the text is not shown.
std::set<int> look_at(const std::string& pane, const std::string& text) {
    const std::size_t at = pane.find(text);
    if (at == std::string::npos) return {};
    const std::size_t row = pane.rfind('\n', at) == std::string::npos ? 0 : pane.rfind('\n', at) + 1;
    std::set<int> on;
    for (std::size_t i = pane.find("\x1b[", row); i < at; i = pane.find("\x1b[", i + 1)) {
        const std::size_t end = pane.find('m', i);
        if (end == std::string::npos || end > at) break;
        std::stringstream params(pane.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(params, p, ';');) {
            const int n = p.empty() ? 0 : std::atoi(p.c_str());
            const bool fg = (n >= 30 && n <= 39) || (n >= 90 && n <= 97);
            const bool bg = (n >= 40 && n <= 49) || (n >= 100 && n <= 107);
            if (n == 0) on.clear();
            // A new colour (or the default, 39 / 49) replaces the one before.
            std::erase_if(on, [&](int k) {
                return (fg && ((k >= 30 && k <= 37) || (k >= 90 && k <= 97))) ||
                       (bg && ((k >= 40 && k <= 47) || (k >= 100 && k <= 107)));
            });
            if (n != 0 && n != 39 && n != 49) on.insert(n);
        }
    }
    return on;
}

// The screen left in the terminal keeps its colours: a failure's bright
// white on red, the verification's bright white on green; plain without
// colours (NO_COLOR: a monochrome display).
TEST_F(ChanloadTerminal, LastScreenKeepsItsColoursAfterTheEnd) {
    std::string bad_row = chanload_test::log_file(2, true);
    bad_row.replace(80 + 2 + 24, 8, "14,23000");
    struct Case {
        const char* what;
        std::string env;
        std::string content;
        const char* keys;
        const char* text;
        std::set<int> looks;   // SGR: 97 bright white (or 1 and 37), 41 red, 42 green background
    };
    const Case cases[] = {
        {"a bad row", "", bad_row, "m . l o g Enter", "LINE 2 OF THE FILE CANNOT BE LOADED:", {97, 41}},
        {"verified", "", chanload_test::log_file(2, true), "m . l o g Enter 0 Enter", "2 OF 2 CHANNELS VERIFIED",
         {97, 42}},
        {"a bad row without colours", "NO_COLOR=1 ", bad_row, "m . l o g Enter", "LINE 2 OF THE FILE CANNOT BE LOADED:",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir() / "exit.txt");
        std::ofstream(dir() / "m.log", std::ios::binary) << c.content;
        tmux_test::Session t(dir());
        ASSERT_TRUE(t.start(c.env + R8SIM_PROGRAM + " -- " + CHANLOAD_PROGRAM + "; echo $? > exit.txt; sleep 10"));
        ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
        t.keys(c.keys);
        if (std::string(c.what) == "verified") {
            ASSERT_TRUE(t.await(c.text)) << t.pane();
            t.keys("x");
        }
        ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
        const std::string pane = t.pane_with_looks();
        std::set<int> looks = look_at(pane, c.text);
        // A bright colour on eight colours is the colour and bold.
        if (looks.contains(1) && looks.contains(37)) looks = {97, *std::prev(looks.end())};
        EXPECT_EQ(looks, c.looks) << pane;
    }
}

// A hundred channels through a paced line, then the same with faults: the
// differences' screen in a real terminal, kept after the end.
TEST_F(ChanloadTerminal, HundredChannelsVerifiedAndTheDifferencesScreen) {
    std::ofstream(dir() / "all.log", std::ios::binary) << chanload_test::log_file(100, true);
    {
        tmux_test::Session t(dir());
        ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " --paced -- " + CHANLOAD_PROGRAM +
                            "; echo $? > exit.txt; sleep 10"));
        ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
        t.keys("a l l . l o g Enter");
        // About 7.5 s over the paced line; far longer on a machine busy
        // with the sanitizer build of every other test.
        ASSERT_TRUE(tmux_test::wait_for([&] { return t.shows("100 OF 100 CHANNELS VERIFIED"); },
                                        std::chrono::seconds(60)))
            << t.pane();
        EXPECT_TRUE(t.shows("100 of 100 channels checked"));
        t.keys("x");
        ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
        EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "0\n");
        EXPECT_TRUE(t.shows("100 OF 100 CHANNELS VERIFIED")) << t.pane();
    }
    std::filesystem::remove(dir() / "exit.txt");
    {
        // Commands count from 1: "PO", then eleven a channel; the 41st is
        // channel 03's mode.
        tmux_test::Session t(dir());
        ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " --refuse 41 --bad-store 07 --silent-recall 09 -- " +
                            CHANLOAD_PROGRAM + "; echo $? > exit.txt; sleep 10"));
        ASSERT_TRUE(t.await("ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD:")) << t.pane();
        std::ofstream(dir() / "m.log", std::ios::binary)
            << chanload_test::log_file(3, true) + chanload_test::log_line({.mode = 'C'}) + "\r\n" +
                   chanload_test::log_file(8, true);
        t.keys("m . l o g Enter");
        ASSERT_TRUE(t.await("You have chosen  12 channels.")) << t.pane();
        t.keys("0 Enter");
        ASSERT_TRUE(t.await("THESE CHANNELS DO NOT HOLD WHAT THE FILE ASKED FOR")) << t.pane();
        EXPECT_TRUE(t.shows("CHANNEL 03 (LINE 4): MODE: USB INSTEAD OF CW")) << t.pane();
        EXPECT_TRUE(t.shows("CHANNEL 07 (LINE 8): FREQUENCY: 14.23100 INSTEAD OF 14.23000")) << t.pane();
        EXPECT_TRUE(t.shows("CHANNEL 09 (LINE 10): NO ANSWER")) << t.pane();
        EXPECT_TRUE(t.shows("3 OF 12 CHANNELS DIFFER FROM THE FILE")) << t.pane();
        EXPECT_TRUE(t.shows("PRESS ANY KEY TO END")) << t.pane();
        t.keys("Enter");
        ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
        EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "1\n");
        EXPECT_TRUE(t.shows("CHANNEL 09 (LINE 10): NO ANSWER")) << t.pane();
        EXPECT_TRUE(t.shows("3 OF 12 CHANNELS DIFFER FROM THE FILE")) << t.pane();
    }
}

// A backup in a real terminal, refused over an existing file, and one on
// standard output with the progress on standard error.
TEST_F(ChanloadTerminal, BackupShowsItsProgressAndResult) {
    tmux_test::Session t(dir());
    ASSERT_TRUE(t.start(std::string(R8SIM_PROGRAM) + " -- " + CHANLOAD_PROGRAM +
                        " --backup b.log; echo rc=$? > exit.txt; sleep 10"));
    ASSERT_TRUE(tmux_test::wait_for([&] { return !tmux_test::slurp(dir() / "exit.txt").empty(); })) << t.pane();
    EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "rc=0\n");
    EXPECT_TRUE(t.shows("100 CHANNELS WRITTEN TO b.log")) << t.pane();
    EXPECT_TRUE(t.shows("100 of 100 channels read")) << t.pane();
    const std::string b = tmux_test::slurp(dir() / "b.log");
    EXPECT_EQ(b.size(), 8200u);
    EXPECT_EQ(b.substr(20, 60), "00+ 15.00000  A 1 O S 6.0 A O F F CHANNEL 00                ");

    std::filesystem::remove(dir() / "exit.txt");
    tmux_test::Session again(dir());
    ASSERT_TRUE(again.start(std::string(R8SIM_PROGRAM) + " -- " + CHANLOAD_PROGRAM +
                            " --backup b.log; echo rc=$? > exit.txt; " + R8SIM_PROGRAM + " -- " +
                            CHANLOAD_PROGRAM + " --backup - > out.log 2> err.txt; echo rc=$? >> exit.txt; sleep 10"));
    ASSERT_TRUE(tmux_test::wait_for([&] { return tmux_test::slurp(dir() / "exit.txt").size() == 10; })) << again.pane();
    EXPECT_EQ(tmux_test::slurp(dir() / "exit.txt"), "rc=1\nrc=0\n");
    EXPECT_TRUE(again.shows("THE FILE EXISTS: NOTHING WAS READ")) << again.pane();
    EXPECT_EQ(tmux_test::slurp(dir() / "b.log"), b);
    // The same lines, but for the time they were read.
    const std::string out = tmux_test::slurp(dir() / "out.log");
    ASSERT_EQ(out.size(), 8200u);
    for (std::size_t at = 0; at < out.size(); at += 82) EXPECT_EQ(out.substr(at + 20, 62), b.substr(at + 20, 62));
    EXPECT_NE(tmux_test::slurp(dir() / "err.txt").find("100 of 100 channels read\n"), std::string::npos);
}

}  // namespace
