// The schedule file: its rows and fields, the days a row holds, and the
// characters of its names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rxpanel/schedule_charset.h"
#include "rxpanel/schedule_table.h"

using namespace rxpanel;

namespace {

constexpr const char* kHeader =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n";

// Weekday bits, Monday first.
constexpr std::uint8_t days(std::initializer_list<int> list) {
    std::uint8_t m = 0;
    for (int d : list) m = static_cast<std::uint8_t>(m | (1u << (d - 1)));
    return m;
}

TEST(ScheduleFile, RowsAndTheirFields) {
    const Schedule s = parse_schedule(std::string(kHeader) +
                                      "6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;;\r\n"
                                      "7300;2115-2145;Su;AUS;HCJB;A;NAf;/G-w;1;;\r\n"
                                      "16.4;0000-2400;;NOR;Time Signal;-;Eu;;1;0110;3103\r\n"
                                      "7850.25;2300-0100;;CAN;CHU;;;;;;\r\n");
    EXPECT_EQ(s.bad_rows, 0);
    ASSERT_EQ(s.rows.size(), 4u);
    // In order of frequency.
    EXPECT_EQ(s.rows[0].hz, 16400);
    EXPECT_EQ(s.rows[0].stop, 1440);
    EXPECT_EQ(s.rows[0].first_date, 1001);
    EXPECT_EQ(s.rows[0].last_date, 331);
    EXPECT_EQ(s.rows[1].station, "R Habana Cuba");
    EXPECT_EQ(s.rows[1].language, "S");
    EXPECT_EQ(s.rows[1].target, "NAm");
    EXPECT_EQ(s.rows[1].start, 0);
    EXPECT_EQ(s.rows[1].stop, 60);
    EXPECT_EQ(s.rows[1].days.weekdays, ScheduleDays::kDaily);
    EXPECT_EQ(s.rows[2].hz, 7300000);
    EXPECT_EQ(s.rows[2].days.weekdays, days({7}));
    EXPECT_EQ(s.rows[3].hz, 7850250);
    EXPECT_EQ(s.rows[3].start, 23 * 60);
    EXPECT_EQ(s.rows[3].stop, 60);
    EXPECT_EQ(s.rows[3].language, "");
}

TEST(ScheduleFile, LinesThatAreNoRowAreCountedNeverAReasonToStop) {
    struct Case {
        const char* line;
        bool row;
    };
    const Case cases[] = {
        {"6000;0000-0100;;CUB;R Habana Cuba", true},  // the fields after the station may be missing
        {"6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;;;", true},
        {" 6000 ; 0000-0100 ;;CUB; R Habana Cuba ;S", true},
        {"6000;0000-0100;irr;CUB;R Habana Cuba", true},  // a note in the days is no fault
        {"6000;0000-0000;;CUB;R Habana Cuba", true},
        {"6000", false},
        {"6000;0000-0100;;CUB", false},
        {"6000;0000-0100;;CUB;", false},  // no station
        {"60x0;0000-0100;;CUB;R Habana Cuba", false},
        {"-6000;0000-0100;;CUB;R Habana Cuba", false},
        {"0;0000-0100;;CUB;R Habana Cuba", false},
        {"6000.;0000-0100;;CUB;R Habana Cuba", false},
        {"6000;0000-2500;;CUB;R Habana Cuba", false},
        {"6000;0000-0160;;CUB;R Habana Cuba", false},
        {"6000;2400-0100;;CUB;R Habana Cuba", false},  // 2400 ends a span, never begins one
        {"6000;0000-2401;;CUB;R Habana Cuba", false},
        {"6000;0000_0100;;CUB;R Habana Cuba", false},
        {"6000;000-0100;;CUB;R Habana Cuba", false},
        {"6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;3202;", false},
        {"6000;0000-0100;;CUB;R Habana Cuba;S;NAm;hab;1;;311", false},
        {"6000;0000-0100;;CUB;\"R Habana; Cuba", false},  // a quote left open
        {"6000;0000-0100;SaSu;CUB;R Habana Cuba", true},
        {"6000;0000-0100;Sa/Su;CUB;R Habana Cuba", true},
        {"6000;0000-0100;Test;CUB;R Habana Cuba", true},
        {"6000;0000-0100;Sa+Su;CUB;R Habana Cuba", false},  // days not understood: never daily
        {"6000;0000-0100;31Feb;CUB;R Habana Cuba", false},
        {"just some words", false},
    };
    for (const Case& c : cases) {
        const Schedule s = parse_schedule(std::string(kHeader) + c.line + "\r\n" + "9580;0800-1100;;AUS;R Australia\r\n");
        EXPECT_EQ(s.rows.size(), c.row ? 2u : 1u) << c.line;
        EXPECT_EQ(s.bad_rows, c.row ? 0 : 1) << c.line;
    }
}

TEST(ScheduleFile, HeaderEmptyLinesLineEndsAndByteOrderMark) {
    // LF alone, an empty line, a last line without its end, the header
    // after a mark: none of it is a bad row.
    const Schedule s =
        parse_schedule(std::string("\xEF\xBB\xBF") + kHeader + "\n\r\n6000;0000-0100;;CUB;A\n  \n7300;2115-2145;Su;AUS;B");
    EXPECT_EQ(s.bad_rows, 0);
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[0].station, "A");
    EXPECT_EQ(s.rows[1].station, "B");
}

TEST(ScheduleFile, QuotedFieldsHoldSemicolonsAndQuotes) {
    const Schedule s = parse_schedule("9400;1900-2000;;BUL;\"R \"\"Free\"\"; Europe\";\"E;G\";Eu\r\n");
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].station, "R \"Free\"; Europe");
    EXPECT_EQ(s.rows[0].language, "E;G");
    EXPECT_EQ(s.rows[0].target, "Eu");
}

TEST(ScheduleFile, NamesInTheCodePageThePanelShows) {
    // Windows-1252 without a mark, UTF-8 after one.
    const Schedule cp1252 = parse_schedule("9650;0000-0100;;ESP;R Exterior Espa\xF1" "a;S;Eu\r\n");
    ASSERT_EQ(cp1252.rows.size(), 1u);
    EXPECT_EQ(cp1252.rows[0].station, "R Exterior Espa\xA4" "a");
    const Schedule utf8 = parse_schedule("\xEF\xBB\xBF" "9650;0000-0100;;ESP;R Exterior Espa\xC3\xB1" "a;S;Eu\r\n");
    ASSERT_EQ(utf8.rows.size(), 1u);
    EXPECT_EQ(utf8.rows[0].station, "R Exterior Espa\xA4" "a");
}

TEST(ScheduleDays, EveryFormOfTheDaysField) {
    struct Case {
        const char* field;
        bool understood;
        std::uint8_t weekdays;
        std::vector<std::uint16_t> dates;
    };
    const Case cases[] = {
        {"", true, ScheduleDays::kDaily, {}},
        {"1245", true, days({1, 2, 4, 5}), {}},
        {"67", true, days({6, 7}), {}},
        {"156", true, days({1, 5, 6}), {}},
        {"1234567", true, ScheduleDays::kDaily, {}},
        {"Mo", true, days({1}), {}},
        {"Mo-Fr", true, days({1, 2, 3, 4, 5}), {}},
        {"Tu-Th", true, days({2, 3, 4}), {}},
        {"Sa-Mo", true, days({6, 7, 1}), {}},
        {"Sa,Su", true, days({6, 7}), {}},
        {"Mo,We-Fr", true, days({1, 3, 4, 5}), {}},
        // Names run together, and lists with a slash.
        {"SaSu", true, days({6, 7}), {}},
        {"MoWeFr", true, days({1, 3, 5}), {}},
        {"TuTh", true, days({2, 4}), {}},
        {"Sa/Su", true, days({6, 7}), {}},
        {"MoWe-Fr", true, days({1, 3, 4, 5}), {}},
        {"Mo/We,Fr", true, days({1, 3, 5}), {}},
        {" Sa / Su ", true, days({6, 7}), {}},
        {"24Dec", true, ScheduleDays::kDaily, {1224}},
        {"1Jan", true, ScheduleDays::kDaily, {101}},
        {"24Dec,25Dec", true, ScheduleDays::kDaily, {1224, 1225}},
        {"24Dec/25Dec", true, ScheduleDays::kDaily, {1224, 1225}},
        // Notes: the row may be on the air any day.
        {"irr", true, ScheduleDays::kDaily, {}},
        {"alt", true, ScheduleDays::kDaily, {}},
        {"Test", true, ScheduleDays::kDaily, {}},
        {"TEST", true, ScheduleDays::kDaily, {}},
        // Not understood: never taken as daily.
        {"1289", false, 0, {}},
        {"0", false, 0, {}},
        {"Mo-Xx", false, 0, {}},
        {"MoX", false, 0, {}},
        {"Mo-", false, 0, {}},
        {"Sa,", false, 0, {}},
        {"/Su", false, 0, {}},
        {"SaSu-", false, 0, {}},
        {"mo", false, 0, {}},
        {"31Feb", false, 0, {}},
        {"Sa,24Dec", false, 0, {}},
        {"1Jan,2Jan,3Jan,4Jan,5Jan", false, 0, {}},  // more dates than a row holds
        {"irregular", false, 0, {}},
        {"1-5", false, 0, {}},
    };
    for (const Case& c : cases) {
        const std::optional<ScheduleDays> d = parse_days(c.field);
        ASSERT_EQ(d.has_value(), c.understood) << c.field;
        if (!d) continue;
        EXPECT_EQ(d->weekdays, c.weekdays) << c.field;
        ASSERT_EQ(d->date_count, static_cast<int>(c.dates.size())) << c.field;
        for (std::size_t i = 0; i < c.dates.size(); ++i) EXPECT_EQ(d->dates[i], c.dates[i]) << c.field;
    }
}

TEST(ScheduleCharacters, Windows1252ToCodePage437) {
    struct Case {
        unsigned char in;
        unsigned char out;
    };
    const Case cases[] = {
        {'A', 'A'},   {0xE9, 0x82},  // e acute, which the code page has
        {0xF1, 0xA4}, {0xDF, 0xE1},  // n tilde, sharp s
        {0xA0, 0xFF}, {0xB0, 0xF8},  // no-break space, degree
        {0xE3, 'a'},  {0xD5, 'O'},   // a and O tilde: the plain letter
        {0xC1, 'A'},  {0xF8, 'o'},   // A acute, o slash
        {0x8A, 'S'},  {0x9E, 'z'},   // S and z caron
        {0x92, '\''}, {0x93, '"'},   // typographic quotes
        {0x96, '-'},                 // en dash
        {0x80, '?'},  {0xD7, '?'},   // euro, multiplication: no letter
        {0x81, '?'},  {0x8D, '?'},   // undefined in Windows-1252
        {0x09, '?'},  {0x7F, '?'},   // controls
    };
    for (const Case& c : cases) {
        const std::string out = cp1252_to_cp437(std::string(1, static_cast<char>(c.in)));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(static_cast<unsigned char>(out[0]), c.out) << "byte " << int(c.in);
    }
}

TEST(ScheduleCharacters, Utf8ToCodePage437) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Espa\xC3\xB1" "a", "Espa\xA4" "a"},
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "L\xA2" "dz"},  // Polish letters the code page partly lacks
        {"\xE2\x80\x99", "'"},
        {"\xD0\x96", "?"},                  // Cyrillic: no letter of the code page
        {"\xE2\x82\xAC", "?"},              // euro
        {"\xF0\x9F\x93\xBB", "?"},          // a four-byte character
        {"a\xC3", "a?"},                    // cut short
        {"\xC3(", "?("},                    // a lead byte without its follower
        {"\xC0\xAF", "??"},                 // an overlong form
        {"\xED\xA0\x80", "???"},            // a surrogate
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_cp437(c.in), c.out) << c.in;
}

}  // namespace
