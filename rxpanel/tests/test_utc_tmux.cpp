// The clock's zone in a real terminal: rxpanel under tmux against the r8sim
// program, in a time zone far from UTC (so the hour and the date both
// differ from UTC's), with --utc, with KORVANE_UTC=1 and without either.
// The title's clock and date, and the stamp of an ALT-D line in QSL.LOG.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tests/tmux_session.h"

namespace {

#if defined(RXPANEL_PROGRAM) && defined(R8SIM_PROGRAM)

using tmux_test::slurp;
using tmux_test::wait_for;

struct Stamp {
    std::string title_date;  // the title's "m-d-yyyy"
    std::string log_date;    // QSL.LOG's "mm-dd-yyyy"
    std::string hh_mm;
};

// The time t, offset_s east of UTC, as the panel writes it.
Stamp stamp_at(std::time_t t, long offset_s) {
    const std::time_t shifted = t + offset_s;
    std::tm tm{};
    gmtime_r(&shifted, &tm);
    char title[48], log[48], hm[24];
    std::snprintf(title, sizeof title, "%d-%d-%d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    std::snprintf(log, sizeof log, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    std::snprintf(hm, sizeof hm, "%02d:%02d", tm.tm_hour, tm.tm_min);
    return {title, log, hm};
}

bool matches(const Stamp& a, const Stamp& b) { return a.log_date == b.log_date && a.hh_mm == b.hh_mm; }

TEST(UtcInATerminal, ClockDateAndLogStampFollowTheOption) {
    if (!tmux_test::available()) GTEST_SKIP() << "tmux is not installed";
    // A zone whose date differs from UTC's now: 14 hours ahead late in the
    // UTC day, 12 behind early in it.  POSIX zones need no zone files.
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    const bool late = utc.tm_hour >= 10;
    const char* zone = late ? "KOR-14" : "KOR+12";
    const long offset_s = late ? 14 * 3600L : -12 * 3600L;

    struct Case {
        std::string env;
        std::string args;
        bool utc;
    };
    const Case cases[] = {
        {"", "--utc", true},
        {"", "", false},
        {"KORVANE_UTC=1", "", true},
        {"KORVANE_UTC=0", "", false},
    };
    for (const Case& c : cases) {
        const std::string& args = c.args;
        const std::string& env = c.env;
        const bool want_utc = c.utc;
        SCOPED_TRACE(env + " " + args);
        tmux_test::ScratchDir scratch("rxpanel_utc_tmux");
        const std::filesystem::path& dir = scratch.path();
        tmux_test::Session s(dir);
        const std::string script = "env LC_ALL=C.UTF-8 TERM=screen TZ=" + std::string(zone) + " " + env + " sh -c '" +
                                   R8SIM_PROGRAM + " -- " + RXPANEL_PROGRAM + " " + args +
                                   "; echo rc=$? > rc.txt; sleep 60'";
        ASSERT_TRUE(s.start(script));
        ASSERT_TRUE(s.await("--------KORVANE--------")) << s.pane();

        const long shown_offset = want_utc ? 0 : offset_s;
        const std::time_t before = std::time(nullptr);
        const std::string title = s.line(1);
        const std::time_t after = std::time(nullptr);
        // "║hh:mm:ss UTC ..." or "║hh:mm:ss    ..."; the border is three bytes.
        ASSERT_GT(title.size(), 20u) << title;
        const std::string clock = title.substr(3, 5);
        EXPECT_TRUE(clock == stamp_at(before, shown_offset).hh_mm || clock == stamp_at(after, shown_offset).hh_mm)
            << title;
        EXPECT_EQ(title.substr(11, 4), want_utc ? " UTC" : "    ") << title;
        const std::string date = stamp_at(before, shown_offset).title_date;
        EXPECT_NE(title.find(date), std::string::npos) << title << " wants " << date;

        // ALT-D, an empty memo: the line's date and time.
        s.keys("M-d");
        ASSERT_TRUE(s.await("Memo: ")) << s.pane();
        const std::time_t log_before = std::time(nullptr);
        s.keys("Enter");
        EXPECT_TRUE(wait_for([&] { return slurp(dir / "QSL.LOG").size() >= 82; })) << s.pane();
        const std::time_t log_after = std::time(nullptr);
        const std::string line = slurp(dir / "QSL.LOG");
        ASSERT_GE(line.size(), 19u);
        const Stamp logged{"", line.substr(0, 10), line.substr(11, 5)};
        EXPECT_TRUE(matches(logged, stamp_at(log_before, shown_offset)) ||
                    matches(logged, stamp_at(log_after, shown_offset)))
            << line << " wants " << stamp_at(log_before, shown_offset).log_date << " "
            << stamp_at(log_before, shown_offset).hh_mm;

        s.keys("M-x");
        EXPECT_TRUE(wait_for([&] {
            if (std::filesystem::exists(dir / "rc.txt")) return true;
            s.keys("x");
            return false;
        })) << s.pane();
        EXPECT_EQ(slurp(dir / "rc.txt"), "rc=0\n");
    }
}

#endif

}  // namespace
