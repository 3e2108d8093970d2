// F4's list as data: which rows are on the air, which is nearest the tuned
// frequency, where typed kHz go, and the texts and command digits of a row.
// Also which values of KORVANE_UTC ask for UTC.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rxpanel/on_air_list.h"
#include "rxpanel/utc_clock.h"

using namespace rxpanel;

namespace {

// Monday 21 December 2026.
constexpr UtcTime at(int hour, int minute) { return {2026, 12, 21, hour, minute}; }

// The rows are out of frequency order on purpose of the checks below: 15400 comes first, yet a
// listing must end with it. They cover a station heard all day, two rows sharing 9580 with
// overlapping times, a broadcast that runs past midnight, a fraction of a kilohertz, and a row for
// Sundays only.
constexpr const char* kText =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
    "15400;0000-2400;;ARG;R Senal;S;SAm;;1;;\r\n"
    "5950;0800-1000;;HOL;Demo Shortwave;D;Eu;;1;;\r\n"
    "9580;0800-1100;;AUS;R Australia;E;Pac;/Sh;1;;\r\n"
    "9580;0900-1000;;AUS;R Australia;E;Pac;/Sh2;1;;\r\n"
    "7850.25;0000-2400;;CAN;CHU Time Signal Station With A Long Name;E;NAm;;1;;\r\n"
    "6000;2300-0100;;CUB;R Habana Cuba;S;NAm;;1;;\r\n"
    "9650;0800-0900;Su;ESP;REE;S;Eu;;1;;\r\n";

// Whole kilohertz only: the integer division turns 7850250 Hz into 7850, so the expected lists
// below leave out the .25.
std::vector<std::int32_t> khz_of(const std::vector<const ScheduleRow*>& rows) {
    std::vector<std::int32_t> out;
    for (const ScheduleRow* r : rows) out.push_back(r->hz / 1000);
    return out;
}

TEST(OnAirList, RowsOnTheAirInOrderOfFrequency) {
    const Schedule s = parse_schedule(kText);
    struct Case {
        UtcTime t;
        std::vector<std::int32_t> khz;
    };
    // A start minute counts as on the air and a stop minute does not: 0800-1000 is listed at 8:00
    // and gone at 10:00. Whole vectors are compared, so order and repeated frequencies matter too.
    const Case cases[] = {
        {at(9, 30), {5950, 7850, 9580, 9580, 15400}},
        {at(8, 0), {5950, 7850, 9580, 15400}},
        {at(10, 0), {7850, 9580, 15400}},  // 0800-1000 has ended, 0900-1000 too
        {at(23, 30), {6000, 7850, 15400}},
        {at(0, 59), {6000, 7850, 15400}},  // the 2300-0100 that began on Sunday
        {at(1, 0), {7850, 15400}},
        {{2026, 12, 20, 8, 30}, {5950, 7850, 9580, 9650, 15400}},  // Sunday: the Sunday row too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.t.day) + " " + std::to_string(c.t.hour) + ":" + std::to_string(c.t.minute));
        EXPECT_EQ(khz_of(rows_on_air(s, c.t)), c.khz);
    }
}

TEST(OnAirList, NearestRowAndTypedKilohertz) {
    const Schedule s = parse_schedule(kText);
    // The rows are plain pointers, so the schedule must stay in a named local for as long as they
    // are used.
    const std::vector<const ScheduleRow*> rows = rows_on_air(s, at(9, 30));  // 5950 7850.25 9580 9580 15400
    struct Nearest {
        std::int32_t hz;
        std::size_t row;
    };
    // The change of row falls halfway between neighbours. Between 5950000 and 7850250 that is
    // 6900125, so 6900126 already gives row 1. 12490000 is exactly halfway from 9580000 to
    // 15400000 and stays with the lower.
    const Nearest nearest[] = {
        {0, 0},          {5950000, 0}, {6900000, 0}, {6900126, 1}, {7850250, 1},
        {9000000, 2},    {9580000, 2},  // the first of the frequency's rows
        {9581000, 2},    {12490000, 2}, {12490001, 4}, {29999990, 4},
        {8715125, 1},    // a tie: the lower frequency
    };
    for (const Nearest& n : nearest) EXPECT_EQ(nearest_row(rows, n.hz), n.row) << n.hz;
    // An empty list also gives 0, which is then no valid index, so callers must check for rows
    // first.
    EXPECT_EQ(nearest_row({}, 9580000), 0u);

    struct Typed {
        const char* digits;
        std::size_t row;
    };
    // Digits are first matched against the start of a row's kHz, and the lowest match wins.
    // Failing that, they are read as a complete number of kHz: "8" means 8 kHz and gives row 0,
    // where 8000 kHz would give row 1.
    const Typed typed[] = {
        {"9", 2},     {"958", 2}, {"9580", 2}, {"1", 4},   {"15", 4}, {"7850", 1},
        {"78502", 4},  // no row begins so: the nearest to 78502 kHz, the highest
        {"2", 0},      // nearest to 2 kHz
        {"6000", 0},   // no 6000 now: the nearest
        {"8", 0},      // nearest to 8 kHz: the lowest
    };
    for (const Typed& t : typed) EXPECT_EQ(row_for_typed_khz(rows, t.digits), t.row) << t.digits;
}

TEST(OnAirList, TextsAndCommandDigits) {
    struct Khz {
        std::int32_t hz;
        const char* text;
        const char* digits;  // nullptr: the command cannot carry it
    };
    // The command carries two digits of MHz and five decimals, so 16400 Hz becomes 00.01640 and
    // 100 MHz does not fit. The kHz text keeps single hertz and drops trailing zeros.
    const Khz cases[] = {
        {9580000, "9580", "09.58000"},    {7850250, "7850.25", "07.85025"}, {16400, "16.4", "00.01640"},
        {5950000, "5950", "05.95000"},    {153000, "153", "00.15300"},      {29999990, "29999.99", "29.99999"},
        {1000, "1", "00.00100"},          {9580005, "9580.005", "09.58000"},  // to 10 Hz
        {100000000, "100000", nullptr},
    };
    EXPECT_FALSE(tune_digits(-10).has_value());
    for (const Khz& c : cases) {
        EXPECT_EQ(khz_text(c.hz), c.text) << c.hz;
        const std::optional<std::string> d = tune_digits(c.hz);
        if (c.digits == nullptr) {
            EXPECT_FALSE(d.has_value()) << c.hz;
        } else {
            // ASSERT leaves the test here on failure, so the empty optional is not dereferenced
            // below.
            ASSERT_TRUE(d.has_value()) << c.hz;
            EXPECT_EQ(*d, c.digits);
        }
    }

    const Schedule s = parse_schedule(kText);
    const std::vector<const ScheduleRow*> rows = rows_on_air(s, at(9, 30));
    // The station column cuts a long name after 33 characters, and the trailing blanks are part of
    // the expected text.
    const std::string lines[] = {
        "     5950  0800-1000  Demo Shortwave                    D        Eu     ",
        "  7850.25  0000-2400  CHU Time Signal Station With A Lo E        NAm    ",
        "     9580  0800-1100  R Australia                       E        Pac    ",
    };
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        EXPECT_EQ(list_row_text(*rows[i]), lines[i]);
        EXPECT_EQ(list_row_text(*rows[i]).size(), static_cast<std::size_t>(kListTextWidth));
    }
}

TEST(OnAirList, OpensOnTheRowNearestTheTunedFrequency) {
    const Schedule s = parse_schedule(kText);
    struct Case {
        std::int32_t tuned_hz;
        std::size_t selected;
    };
    // With 0 Hz tuned the lowest row is selected. 7000000 is 1050000 from row 0 but 850250 from
    // row 1.
    const Case cases[] = {{0, 0}, {9585000, 2}, {15000000, 4}, {7000000, 1}};
    for (const Case& c : cases) {
        const OnAirListing l = list_on_air(s, at(9, 30), c.tuned_hz);
        EXPECT_EQ(l.rows.size(), 5u);
        EXPECT_EQ(l.selected, c.selected) << c.tuned_hz;
    }
    // At 1:30 just the two 0000-2400 rows remain.
    EXPECT_EQ(list_on_air(s, at(1, 30), 9580000).rows.size(), 2u);
}

TEST(UtcOption, EnvironmentValues) {
    struct Case {
        const char* value;
        bool utc;
    };
    // Only the exact text "1" turns UTC on; "10" shows that a matching first character is not
    // enough, and nullptr stands for an unset variable.
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", false}, {"10", false}};
    for (const Case& c : cases) EXPECT_EQ(utc_from_env(c.value), c.utc) << (c.value ? c.value : "(unset)");
}

}  // namespace
