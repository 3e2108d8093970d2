// Tuning as a listener does, on the real program against the simulator:
// the point in the frequency entry, F4's list of what is on the air now,
// and the ON AIR row as the minutes pass and the schedule file changes.
// Screen positions; virtual time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pump/pump.h"
#include "rxpanel/on_air.h"
#include "rxpanel/on_air_list.h"
#include "rxpanel/tests/panel_fixture.h"
#include "rxpanel/tests/test_dialogs_watch.h"

using namespace rxpanel;

namespace {

using dialogtest::TextWatch;
using paneltest::PanelTest;

constexpr int kOnAirRow = 19;
constexpr int kListTextCol = 4, kFirstItemRow = 7;  // inside the list's box at (2, 4)
constexpr std::uint8_t kSelectedAttr = 0x70;       // black on light grey
constexpr std::uint8_t kItemAttr = 0x17;           // white on blue
constexpr const char* kHeader =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n";

// Monday 21 December 2026, 09:00 UTC.
constexpr UtcTime kMonday9{2026, 12, 21, 9, 0};

const std::string kSchedule = std::string(kHeader) +
                              "9580;0800-1100;;AUS;R Australia;E;Pac;/Sh;1;;\r\n"
                              "5950;0000-2400;;HOL;Demo Shortwave;D;Eu;;1;;\r\n"
                              "9582.5;0830-0930;;CHN;China Radio Int.;M;Pac;;1;;\r\n"
                              "9650;0800-1000;;ESP;R Exterior de Espana;S;Eu;;1;;\r\n"
                              "11750;1200-1300;;G;Not Yet;E;Eu;;1;;\r\n";

class ListenerTuning : public PanelTest {
  protected:
    void finish() {
        drive().key(kbd::alt('X'));
        drive().key(kbd::kEnter);
    }
    // Tunes the simulated receiver and has the panel draw its record.
    void draw_record_at(std::uint32_t freq_10hz) {
        drive().key(kbd::plain('S'));
        drive().then([this, freq_10hz] { send_record_at(freq_10hz); });
    }
    void send_record_at(std::uint32_t freq_10hz) {
        auto& rx = sim().receiver();
        r8sim::Setup s = rx.setup();
        s.freq_10hz = freq_10hz;
        rx.set_setup(s);
        sim().inject(rx.status_record());
    }
    static std::vector<std::uint16_t> panel_cells() {
        std::vector<std::uint16_t> cells;
        for (int r = 3; r < 25; ++r)
            for (int c = 0; c < 80; ++c) cells.push_back(static_cast<std::uint16_t>(ch(c, r) | attr(c, r) << 8));
        return cells;
    }
};

// ---------------------------------------------------------------- the point

TEST_F(ListenerTuning, PointInTheFrequencyEntry) {
    struct Case {
        const char* keys;
        const char* mask;  // before Enter
        const char* sent;
        bool refused;      // the error box was shown
    };
    const Case cases[] = {
        {"5.95", "05.950.00 ", "F05.95000 \rRA\r", false},
        {"0595000", "05.950.00 ", "F05.95000 \rRA\r", false},  // the same bytes typed in full
        {"15.4", "15.400.00 ", "F15.40000 \rRA\r", false},
        {"5.", "05.000.00 ", "F05.00000 \rRA\r", false},
        {"09.58", "09.580.00 ", "F09.58000 \rRA\r", false},
        {"5.95000", "05.950.00 ", "F05.95000 \rRA\r", false},
        {".5", "5 .   .   ", "F5 .      \rRA\r", true},  // no digit before it
        {"123.", "12.3  .   ", "F12.3     \rRA\r", true},  // among the kilohertz
        {"5..", "05.000.00 ", "F05.00000 \rRA\r", true},   // a second point
        {"15.4.", "15.400.00 ", "F15.40000 \rRA\r", true},
        {"1423.", "14.23 .   ", "F14.23    \rRA\r", true},
    };
    sim();
    std::unique_ptr<TextWatch> error;  // the error box's cells, for one case
    for (const Case& c : cases) {
        drive().then([&] {
            take_received();
            error = std::make_unique<TextWatch>(10, 8, 7);
        });
        drive().keys("F");
        drive().keys(c.keys);
        drive().then([&] { EXPECT_EQ(text(15, 5, 10), c.mask) << c.keys; });
        drive().key(kbd::kEnter);
        drive().then([&] {
            EXPECT_EQ(take_received(), c.sent) << c.keys;
            EXPECT_EQ(error->saw(" Error "), c.refused) << c.keys;
        });
    }
    finish();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- F4

TEST_F(ListenerTuning, WithoutAScheduleFourSaysHowToGiveOne) {
    sim();
    drive().then([&] { take_received(); });
    drive().key(kbd::kF4);
    drive().then([&] {
        const std::string bottom = text(0, 24, 80);
        EXPECT_NE(bottom.find(" NO SCHEDULE: GIVE --schedule FILE OR SET KORVANE_SCHEDULE "), std::string::npos)
            << bottom;
        EXPECT_EQ(take_received(), "");
    });
    drive().key(kbd::kSpace);  // acknowledged, and taken by the message only
    drive().then([&] {
        EXPECT_EQ(text(0, 24, 80).find("NO SCHEDULE"), std::string::npos);
        EXPECT_EQ(take_received(), "");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ListenerTuning, FourListsWhatIsOnTheAirAndEnterTunesTheRowChosen) {
    set_utc_clock(panel(), [] { return kMonday9; });
    use_schedule(panel(), parse_schedule(kSchedule));
    const Schedule expected = parse_schedule(kSchedule);
    const std::vector<const ScheduleRow*> on_air = rows_on_air(expected, kMonday9);
    ASSERT_EQ(on_air.size(), 4u);  // 5950, 9580, 9582.5, 9650
    draw_record_at(958000);
    drive().then([&] { take_received(); });
    drive().key(kbd::kF4);
    drive().then([&] {
        EXPECT_EQ(take_received(), "");  // opening sends nothing
        EXPECT_EQ(text(kListTextCol, 5, 24), "09:00 UTC, 4 on the air ");
        for (std::size_t i = 0; i < on_air.size(); ++i) {
            const int row = kFirstItemRow + static_cast<int>(i);
            EXPECT_EQ(text(kListTextCol, row, kListTextWidth), list_row_text(*on_air[i]));
            // The tuned 9580 is selected.
            EXPECT_EQ(attr(kListTextCol, row), i == 1 ? kSelectedAttr : kItemAttr) << i;
        }
        EXPECT_EQ(text(kListTextCol, kFirstItemRow + 4, kListTextWidth), std::string(kListTextWidth, ' '));
    });
    drive().key(kbd::kDown);
    drive().then([&] { EXPECT_EQ(attr(kListTextCol, kFirstItemRow + 2), kSelectedAttr); });
    drive().key(kbd::kPgUp);
    drive().then([&] { EXPECT_EQ(attr(kListTextCol, kFirstItemRow), kSelectedAttr); });
    drive().keys("965");
    drive().then([&] {
        EXPECT_EQ(attr(kListTextCol, kFirstItemRow + 3), kSelectedAttr);
        EXPECT_NE(text(kListTextCol, 5, kListTextWidth).find("kHz: 965"), std::string::npos);
        EXPECT_EQ(take_received(), "");
    });
    drive().key(kbd::kEnter);
    std::string by_list;
    drive().then([&] {
        by_list = take_received();
        EXPECT_EQ(by_list, "F09.65000 \rRA\r");
        EXPECT_EQ(sim_->receiver().frequency(), " 9.65000");
        // The panel follows: the record is drawn, the ON AIR row names it.
        EXPECT_EQ(text(56, 5, 9), " 9.650.00");
        EXPECT_EQ(text(3, kOnAirRow, 38), "ON AIR: R Exterior de Espana (S) to Eu");
        EXPECT_EQ(ch(42, 4), 0xDA);  // the display's frame is back
    });
    // The frequency entry sends the same bytes.
    drive().keys("F9.65");
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(take_received(), by_list); });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ListenerTuning, EscClosesTheListSendingNothingAndRecordsAreDrawnAsItCloses) {
    set_utc_clock(panel(), [] { return kMonday9; });
    use_schedule(panel(), parse_schedule(kSchedule));
    std::vector<std::uint16_t> before;
    draw_record_at(958000);
    drive().then([&] {
        take_received();
        before = panel_cells();
    });
    drive().key(kbd::kF4);
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(take_received(), "");
        const std::vector<std::uint16_t> after = panel_cells();
        for (std::size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i], before[i]) << "column " << i % 80 << " row " << 3 + i / 80;
    });
    // A record that comes while the list is open (a client tuned, say) is
    // kept under it and drawn as it closes.
    drive().key(kbd::kF4);
    drive().then([&] { send_record_at(595000); });
    drive().then([&] {
        EXPECT_EQ(text(kListTextCol, kFirstItemRow, 9), "     5950");
        EXPECT_EQ(attr(kListTextCol, kFirstItemRow + 1), kSelectedAttr);  // as it opened
    });
    drive().key(kbd::kEsc);
    drive().then([&] {
        EXPECT_EQ(take_received(), "");
        EXPECT_EQ(text(56, 5, 9), " 5.950.00");
        EXPECT_EQ(text(3, kOnAirRow, 22), "ON AIR: Demo Shortwave");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ListenerTuning, NothingOnTheAirListsNothingAndEnterSendsNothing) {
    set_utc_clock(panel(), [] { return UtcTime{2026, 12, 21, 9, 0}; });
    use_schedule(panel(), parse_schedule(std::string(kHeader) + "11750;1200-1300;;G;Not Yet;E;Eu;;1;;\r\n"));
    sim();
    drive().then([&] { take_received(); });
    drive().key(kbd::kF4);
    drive().then([&] {
        EXPECT_EQ(text(kListTextCol, 5, 24), "09:00 UTC, 0 on the air ");
        EXPECT_EQ(text(kListTextCol, kFirstItemRow, 28), "Nothing on the air just now.");
    });
    drive().key(kbd::kDown);
    drive().key(kbd::kEnter);
    drive().then([&] { EXPECT_EQ(take_received(), ""); });
    finish();
    EXPECT_EQ(run(), 0);
}

TEST_F(ListenerTuning, TheListScrollsToKeepTheSelectionShown) {
    // 20 rows, 14 shown at a time; no record yet, so the first is selected.
    std::string text_of = kHeader;
    for (int i = 0; i < 20; ++i)
        text_of += std::to_string(6000 + 5 * i) + ";0000-2400;;CUB;Station " + std::to_string(i) + ";S;NAm;;1;;\r\n";
    set_utc_clock(panel(), [] { return kMonday9; });
    use_schedule(panel(), parse_schedule(text_of));
    sim();
    struct Step {
        std::uint16_t key;
        int top;       // the row of the schedule in the list's first line
        int selected;  // the row selected
    };
    const Step steps[] = {
        {kbd::kF4, 0, 0},   {kbd::kPgDn, 1, 14}, {kbd::kDown, 2, 15}, {kbd::kEnd, 6, 19},
        {kbd::kUp, 6, 18},  {kbd::kPgUp, 4, 4},  {kbd::kHome, 0, 0},  {kbd::kUp, 0, 0},
        {kbd::plain('6'), 0, 0}, {kbd::plain('0'), 0, 0}, {kbd::plain('9'), 5, 18},  // 6090 kHz
        {kbd::kBackspace, 0, 0},  // back to "60": the first row beginning so
    };
    for (const Step& st : steps) {
        drive().key(st.key);
        drive().then([&] {
            const std::string first = text(kListTextCol + 11, kFirstItemRow, 40);
            EXPECT_NE(first.find("Station " + std::to_string(st.top) + " "), std::string::npos)
                << kbd::name_of_key(st.key) << ": " << first;
            const int line = kFirstItemRow + st.selected - st.top;
            EXPECT_EQ(attr(kListTextCol, line), kSelectedAttr) << kbd::name_of_key(st.key);
            EXPECT_NE(text(kListTextCol, line, 40).find("Station " + std::to_string(st.selected) + " "),
                      std::string::npos)
                << kbd::name_of_key(st.key);
        });
    }
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(take_received(), ""); });
    finish();
    EXPECT_EQ(run(), 0);
}

// ---------------------------------------------------------------- the minutes

// The lookup's clock is the virtual time of day, taken as UTC.
UtcTime virtual_utc() {
    const std::int64_t tod = pump::time_of_day_ms();
    return {2026, 12, 21, static_cast<int>(tod / 3'600'000), static_cast<int>(tod / 60'000 % 60)};
}

std::string hhmm(int minutes) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d%02d", minutes / 60 % 24, minutes % 60);
    return buf;
}

int minute_now() { return virtual_utc().hour * 60 + virtual_utc().minute; }

TEST_F(ListenerTuning, TheOnAirRowFollowsTheMinutesWithoutAKeyOrARecord) {
    set_utc_clock(panel(), virtual_utc);
    int start = 0;
    draw_record_at(958000);
    drive().then([&] {
        // On the air from the next minute for two minutes.
        start = minute_now() + 1;
        use_schedule(panel(), parse_schedule(std::string(kHeader) + "9580;" + hhmm(start) + "-" + hhmm(start + 2) +
                                             ";;AUS;R Australia;E;Pac;;1;;\r\n"));
        take_received();
        EXPECT_EQ(text(3, kOnAirRow, 8), "        ");
        const std::int64_t to_next = 60'000 - pump::time_of_day_ms() % 60'000;
        pump::sleep_ms(to_next + 200);
        ASSERT_EQ(minute_now(), start);
        std::string row = "ON AIR: R Australia (E) to Pac " + hhmm(start) + "-" + hhmm(start + 2);
        row.resize(48, ' ');
        EXPECT_EQ(text(3, kOnAirRow, 48), row);
        // Just before its stop minute, and as that begins.
        pump::sleep_ms(2 * 60'000 - 400);
        EXPECT_EQ(text(3, kOnAirRow, 19), "ON AIR: R Australia");
        pump::sleep_ms(400);
        EXPECT_EQ(minute_now(), start + 2);
        EXPECT_EQ(text(3, kOnAirRow, 48), std::string(48, ' '));
        // Neither a status request nor anything else went out for it.
        EXPECT_EQ(take_received(), "");
    });
    finish();
    EXPECT_EQ(run(), 0);
}

void write_file(const char* path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST_F(ListenerTuning, AChangedScheduleFileIsReadAgainWithinAMinute) {
    set_utc_clock(panel(), [] { return kMonday9; });
    write_file("sked.csv", std::string(kHeader) + "9580;0800-1100;;AUS;R Australia;E;Pac;;1;;\r\n");
    std::string why;
    ASSERT_TRUE(load_schedule(panel(), "sked.csv", &why)) << why;
    draw_record_at(958000);
    drive().then([&] {
        take_received();
        EXPECT_EQ(text(3, kOnAirRow, 19), "ON AIR: R Australia");
        // The next season's file.
        write_file("sked.csv", std::string(kHeader) + "9580;0000-2400;;NZL;R New Zealand Pacific;E;Pac;;1;;\r\n" +
                                   "6000;0000-2400;;CUB;R Habana Cuba;S;NAm;;1;;\r\n");
        pump::sleep_ms(61'000);
        EXPECT_EQ(text(3, kOnAirRow, 29), "ON AIR: R New Zealand Pacific");
        // Halfway written: no row in it yet.  The schedule stays as it was.
        write_file("sked.csv", std::string(kHeader) + "60");
        pump::sleep_ms(61'000);
        EXPECT_EQ(text(3, kOnAirRow, 29), "ON AIR: R New Zealand Pacific");
        EXPECT_EQ(take_received(), "");
    });
    // The new file's rows are F4's too.
    drive().key(kbd::kF4);
    drive().then([&] { EXPECT_EQ(text(kListTextCol, 5, 24), "09:00 UTC, 2 on the air "); });
    drive().key(kbd::kEsc);
    finish();
    EXPECT_EQ(run(), 0);
}

}  // namespace
