// The schedule in a real terminal: rxpanel --schedule under tmux against
// the r8sim program.  The row used is on the air all day, every day, so
// the program's own clock cannot change what it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/tmux_session.h"

namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM)

using tmux_test::slurp;
using tmux_test::wait_for;

TEST(ScheduleInATerminal, TheRowTheCountAndTheLoggedName) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    tmux_test::ScratchDir scratch("rxpanel_sked_tmux");
    const std::filesystem::path& dir = scratch.path();
    // The simulator starts on 15.00000 MHz; Windows-1252 n tilde is F1.
    std::ofstream(dir / "sked.csv", std::ios::binary)
        << "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
           "15000;0000-2400;;ESP;R Exterior de Espa\xF1" "a;S;Eu;;1;;\r\n"
           "not a row\r\n";
    tmux_test::Session t(dir);
    const std::string script = std::string("env LC_ALL=C.UTF-8 TERM=screen sh -c '") + R8SIM_PROGRAM + " -- " +
                               RXPANEL_PROGRAM + " --schedule sked.csv; echo rc=$? > rc.txt; sleep 60'";
    ASSERT_TRUE(t.start(script));
    ASSERT_TRUE(t.await("--------KORVANE--------")) << t.pane();
    EXPECT_TRUE(t.await(" 1 BAD ROWS ")) << t.pane();

    // F1 and back: the poll draws a record, and the row with it.
    t.keys("F1");
    ASSERT_TRUE(t.await("Pressing G prompts")) << t.pane();
    t.keys("Escape");
    // Row 19, from column 3, between the frame's sides.
    const std::string row = "\xE2\x94\x82  ON AIR: R Exterior de Espa\xC3\xB1" "a (S) to Eu 0000-2400   ";
    EXPECT_TRUE(wait_for([&] { return t.line(19).starts_with(row); })) << t.pane();

    // ALT-D with the memo left empty logs the name in the log's code page.
    t.keys("M-d");
    ASSERT_TRUE(t.await("Memo: ")) << t.pane();
    t.keys("Enter");
    EXPECT_TRUE(wait_for([&] { return slurp(dir / "QSL.LOG").size() >= 82; }));
    const std::string log = slurp(dir / "QSL.LOG");
    ASSERT_EQ(log.size(), 82u) << log;
    EXPECT_EQ(log.substr(54), "R Exterior de Espa\xA4" "a" + std::string(6, ' ') + "\r\n");

    t.keys("M-x");
    EXPECT_TRUE(wait_for([&] {
        if (std::filesystem::exists(dir / "rc.txt")) return true;
        t.keys("x");
        return false;
    })) << t.pane();
    EXPECT_EQ(slurp(dir / "rc.txt"), "rc=0\n");
}

#endif

}  // namespace
