// Who is on the air: a small schedule against frequency, UTC time, weekday
// and date, and the row's text.
#include <gtest/gtest.h>

#include <string>

#include "rxpanel/on_air.h"
#include "rxpanel/schedule_lookup.h"
#include "rxpanel/schedule_table.h"

using namespace rxpanel;

namespace {

// 21 December 2026 is a Monday.
constexpr const char* kSchedule =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
    "9580;0800-1100;;AUS;R Australia;E;Pac;/Sh;1;;\r\n"
    "9580;1100-1200;;AUS;ABC Pacific;E;Pac;;1;;\r\n"
    "9580;0900-1000;;AUS;R Australia;E;Pac;/Ku;1;;\r\n"  // a second site of the same broadcast
    "9582.5;0830-0930;;CHN;China Radio Int.;M;Pac;;1;;\r\n"
    "6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;;\r\n"
    "6000;2300-0100;Su;D;Sunday Late;E;Eu;;1;;\r\n"
    "5000;0000-2400;;USA;WWV;E;Am;;1;;\r\n"
    "11700;1200-1300;1245;X;Digits;E;Eu;;1;;\r\n"
    "11710;1200-1300;Mo-Fr;X;Workdays;E;Eu;;1;;\r\n"
    "11720;1200-1300;Sa,Su;X;Weekend;E;Eu;;1;;\r\n"
    "11730;1200-1300;Tu-Th;X;Midweek;E;Eu;;1;;\r\n"
    "11740;1200-1300;Sa-Mo;X;Long Weekend;E;Eu;;1;;\r\n"
    "11750;1200-1300;24Dec;X;Christmas Eve;E;Eu;;1;;\r\n"
    "11760;1200-1300;;X;Winter;E;Eu;;1;0110;3103\r\n"
    "11770;1200-1300;;X;Summer;E;Eu;;1;3003;2510\r\n"
    "11780;1200-1300;irr;X;Irregular;E;Eu;;1;;\r\n"
    "11790;1200-1300;;X;From June;E;Eu;;1;0106;\r\n"
    "15000;1200-1300;;X;Two A;E;Eu;;1;;\r\n"
    "15000;1200-1300;;X;Two B;E;Eu;;1;;\r\n"
    "15010;1100-1300;;X;Early;E;Eu;;1;;\r\n"
    "15010;1200-1300;;X;Later;E;Eu;;1;;\r\n"
    "11800;1200-1300;SaSu;X;Run Together;E;Eu;;1;;\r\n"
    "11810;1200-1300;Sa/Su;X;Slashed;E;Eu;;1;;\r\n"
    "11820;1200-1300;MoWeFr;X;Three Days;E;Eu;;1;;\r\n"
    // One frequency crowded with the sites of a few broadcasts, out of
    // the order of their names.
    "15100;0000-2400;;X;Zulu;E;Eu;/1;1;;\r\n"
    "15100;0000-2400;;X;Bravo;E;Eu;/1;1;;\r\n"
    "15100;0000-2400;;X;Zulu;E;Eu;/2;1;;\r\n"
    "15100;0000-2400;;X;Charlie;E;Eu;;1;;\r\n"
    "15100;0000-2400;;X;Bravo;E;Eu;/2;1;;\r\n"
    "15100;1300-1400;;X;Delta;E;Eu;;1;;\r\n"
    "15102;0000-2400;;X;Zulu;E;Eu;;1;;\r\n"
    "15100;1300-1400;;X;Bravo;E;Eu;/3;1;;\r\n"
    "15100;0000-2400;;X;Zulu;E;Eu;/3;1;;\r\n";

struct Case {
    double khz;
    r8::Bandwidth bw;
    UtcTime t;
    const char* station;  // "" none
    int more;
};

constexpr UtcTime at(int year, int month, int day, int hour, int minute) { return {year, month, day, hour, minute}; }

TEST(OnAirLookup, FrequencyTimeWeekdayAndDates) {
    using B = r8::Bandwidth;
    const Case cases[] = {
        // The span holds its start and not its stop.
        {9580, B::k6, at(2026, 12, 21, 8, 0), "R Australia", 0},
        {9580, B::k6, at(2026, 12, 21, 7, 59), "", 0},
        {9580, B::k6, at(2026, 12, 21, 10, 59), "R Australia", 0},
        {9580, B::k6, at(2026, 12, 21, 11, 0), "ABC Pacific", 0},
        {9580, B::k6, at(2026, 12, 21, 12, 0), "", 0},
        // The other site is the same broadcast; the other station 2.5 kHz
        // off is one more, within the least window of every bandwidth.
        {9580, B::k6, at(2026, 12, 21, 9, 0), "R Australia", 1},
        {9580, B::k0_5, at(2026, 12, 21, 9, 0), "R Australia", 1},
        {9580, B::k4, at(2026, 12, 21, 9, 0), "R Australia", 1},
        {9577.4, B::k6, at(2026, 12, 21, 9, 0), "R Australia", 0},  // 5.1 kHz from the other
        {9583, B::k6, at(2026, 12, 21, 9, 0), "China Radio Int.", 1},  // the nearest first
        {9583.01, B::k6, at(2026, 12, 21, 9, 0), "China Radio Int.", 0},
        {9577, B::k6, at(2026, 12, 21, 9, 0), "R Australia", 0},    // 3 kHz: the edge of 6 kHz
        {9576.99, B::k6, at(2026, 12, 21, 9, 0), "", 0},
        {9577.5, B::k1_8, at(2026, 12, 21, 9, 0), "R Australia", 0},  // 2.5 kHz at the least
        {9577.49, B::k1_8, at(2026, 12, 21, 9, 0), "", 0},
        {9577, B::kNone, at(2026, 12, 21, 9, 0), "R Australia", 0},  // FM: as 6 kHz
        // Past midnight: Sunday's 2300-0100 runs into Monday, not Sunday
        // morning; it began before the 0000 row, so it is shown first.
        {6000, B::k6, at(2026, 12, 27, 23, 30), "Sunday Late", 0},
        {6000, B::k6, at(2026, 12, 28, 0, 30), "Sunday Late", 1},
        {6000, B::k6, at(2026, 12, 28, 0, 59), "Sunday Late", 1},
        {6000, B::k6, at(2026, 12, 28, 1, 0), "", 0},
        {6000, B::k6, at(2026, 12, 27, 0, 30), "R Habana Cuba", 0},
        {6000, B::k6, at(2026, 12, 22, 0, 30), "R Habana Cuba", 0},
        {6000, B::k6, at(2027, 1, 1, 0, 0), "R Habana Cuba", 0},
        // All day, every day.
        {5000, B::k6, at(2026, 12, 21, 0, 0), "WWV", 0},
        {5000, B::k6, at(2026, 12, 21, 23, 59), "WWV", 0},
        // Weekday digits, ranges and lists.
        {11700, B::k6, at(2026, 12, 22, 12, 0), "Digits", 0},  // Tuesday, 2
        {11700, B::k6, at(2026, 12, 23, 12, 0), "", 0},        // Wednesday
        {11710, B::k6, at(2026, 12, 25, 12, 0), "Workdays", 0},
        {11710, B::k6, at(2026, 12, 26, 12, 0), "", 0},
        {11720, B::k6, at(2026, 12, 27, 12, 0), "Weekend", 0},
        {11720, B::k6, at(2026, 12, 21, 12, 0), "", 0},
        {11730, B::k6, at(2026, 12, 24, 12, 0), "Midweek", 0},
        {11730, B::k6, at(2026, 12, 25, 12, 0), "", 0},
        {11740, B::k6, at(2026, 12, 21, 12, 0), "Long Weekend", 0},
        {11740, B::k6, at(2026, 12, 22, 12, 0), "", 0},
        {11780, B::k6, at(2026, 12, 23, 12, 0), "Irregular", 0},
        // One date; Start and Stop dates, also across the year's end.
        {11750, B::k6, at(2026, 12, 24, 12, 0), "Christmas Eve", 0},
        {11750, B::k6, at(2026, 12, 25, 12, 0), "", 0},
        {11760, B::k6, at(2026, 10, 1, 12, 0), "Winter", 0},
        {11760, B::k6, at(2027, 3, 31, 12, 0), "Winter", 0},
        {11760, B::k6, at(2027, 4, 1, 12, 0), "", 0},
        {11760, B::k6, at(2026, 9, 30, 12, 0), "", 0},
        {11770, B::k6, at(2027, 3, 30, 12, 0), "Summer", 0},
        {11770, B::k6, at(2027, 10, 25, 12, 0), "Summer", 0},
        {11770, B::k6, at(2027, 10, 26, 12, 0), "", 0},
        {11790, B::k6, at(2027, 6, 1, 12, 0), "From June", 0},
        {11790, B::k6, at(2027, 5, 31, 12, 0), "", 0},
        // Two stations on one frequency: the first that began, then the
        // first in the file.
        {15000, B::k6, at(2026, 12, 21, 12, 0), "Two A", 1},
        {15010, B::k6, at(2026, 12, 21, 12, 30), "Early", 1},
        {15010, B::k6, at(2026, 12, 21, 11, 30), "Early", 0},
        // Days run together or with a slash: the weekend only, not Monday.
        {11800, B::k6, at(2026, 12, 21, 12, 0), "", 0},
        {11800, B::k6, at(2026, 12, 26, 12, 0), "Run Together", 0},
        {11810, B::k6, at(2026, 12, 21, 12, 0), "", 0},
        {11810, B::k6, at(2026, 12, 27, 12, 0), "Slashed", 0},
        {11820, B::k6, at(2026, 12, 23, 12, 0), "Three Days", 0},
        {11820, B::k6, at(2026, 12, 24, 12, 0), "", 0},
        // Each other broadcast once, whatever its sites; the same station
        // on another frequency is another; the first in the file is shown.
        {15100, B::k6, at(2026, 12, 21, 12, 0), "Zulu", 3},
        {15100, B::k6, at(2026, 12, 21, 13, 30), "Zulu", 4},
        {15102, B::k6, at(2026, 12, 21, 12, 0), "Zulu", 3},
        // None.
        {12000, B::k6, at(2026, 12, 21, 12, 0), "", 0},
    };
    const Schedule s = parse_schedule(kSchedule);
    ASSERT_EQ(s.bad_rows, 0);
    for (const Case& c : cases) {
        const auto hz = static_cast<std::int32_t>(c.khz * 1000 + 0.5);
        const OnAirMatch m = find_on_air(s, hz, listening_half_width_hz(c.bw), c.t);
        const std::string got(m.best ? m.best->station : "");
        EXPECT_EQ(got, c.station) << c.khz << " kHz at " << c.t.year << "-" << c.t.month << "-" << c.t.day << " "
                                  << c.t.hour << ":" << c.t.minute;
        EXPECT_EQ(m.more, c.more) << c.khz << " kHz at " << c.t.hour << ":" << c.t.minute;
    }
}

TEST(OnAirLookup, Weekdays) {
    EXPECT_EQ(weekday(2026, 12, 21), 1);
    EXPECT_EQ(weekday(2026, 12, 27), 7);
    EXPECT_EQ(weekday(2000, 2, 29), 2);
    EXPECT_EQ(weekday(1970, 1, 1), 4);
}

TEST(OnAirText, StationLanguageTargetSpanAndMore) {
    ScheduleRow r;
    r.station = "R Australia";
    r.language = "E";
    r.target = "Pac";
    r.start = 8 * 60;
    r.stop = 11 * 60;
    EXPECT_EQ(on_air_text({&r, 2}), "R Australia (E) to Pac 0800-1100 +2 more");
    EXPECT_EQ(on_air_text({&r, 0}), "R Australia (E) to Pac 0800-1100");
    r.language = {};
    r.target = {};
    r.stop = 1440;
    EXPECT_EQ(on_air_text({&r, 0}), "R Australia 0800-2400");
    EXPECT_EQ(on_air_text({}), "");
    // A long name gives way to what follows it.
    const std::string long_name(80, 'N');
    r.station = long_name;
    r.target = "Pac";
    const std::string text = on_air_text({&r, 12});
    ASSERT_EQ(text.size(), static_cast<std::size_t>(kOnAirTextWidth));
    EXPECT_TRUE(text.ends_with(" to Pac 0800-2400 +12 more")) << text;
}

TEST(OnAirRecord, TunedFrequencyAndWindow) {
    struct FrequencyCase {
        const char* freq10;  // record positions 10-19
        std::int32_t hz;
    };
    const FrequencyCase cases[] = {
        {" 15.00500 ", 15005000}, {"  7.12345#", 7123450}, {"  0.15000 ", 150000},
        {" 1x.00500 ", 0},        {" 15-00500 ", 0},       {"          ", 0},
    };
    for (const FrequencyCase& c : cases) {
        r8::StatusRecord r;
        std::copy_n(c.freq10, 10, r.frequency.begin());
        EXPECT_EQ(record_hz(r), c.hz) << c.freq10;
    }
    using B = r8::Bandwidth;
    EXPECT_EQ(listening_half_width_hz(B::k6), 3000);
    for (B b : {B::k4, B::k2_3, B::k1_8, B::k0_5}) EXPECT_EQ(listening_half_width_hz(b), 2500);
    EXPECT_EQ(listening_half_width_hz(B::kNone), 3000);
}

}  // namespace
