// The settings catalogue's own consistency: what every program relies on
// when it looks a value up by its argument or its log letter.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/status_record.h"

using namespace r8;

namespace {

std::string name_of(const SettingValue& v) {
    return "setting " + std::to_string(static_cast<int>(v.setting)) + " value " + std::to_string(v.value);
}

}  // namespace

TEST(SettingsCatalogue, EachSettingKindStandsAtItsOwnIndex) {
    for (std::size_t i = 0; i < kSettingKinds.size(); ++i)
        EXPECT_EQ(static_cast<std::size_t>(kSettingKinds[i].setting), i);
}

// Every enumerator from 1 up has one row, with no gap: value - 1 is the
// panel's slot index, and its menus list values in that order.
TEST(SettingsCatalogue, EveryValueOfASettingHasOneRow) {
    for (const SettingKind& k : kSettingKinds) {
        SCOPED_TRACE(static_cast<int>(k.setting));
        const std::size_t n = value_count(k.setting);
        EXPECT_GE(n, 2u);
        for (std::size_t value = 1; value <= n; ++value)
            EXPECT_NE(find_value(k.setting, static_cast<std::uint8_t>(value)), nullptr) << value;
        EXPECT_EQ(find_value(k.setting, 0), nullptr);
    }
}

// The receiver tells values apart by command letter and argument (AGC and
// antenna share "A"); the log and the loader's rows by the letter.
TEST(SettingsCatalogue, NoTwoValuesShareACommandOrALogLetter) {
    std::set<std::pair<char, char>> commands;
    std::set<std::pair<Setting, char>> letters;
    for (const SettingValue& v : kSettingValues) {
        SCOPED_TRACE(name_of(v));
        EXPECT_TRUE(commands.insert({kind_of(v.setting).letter, v.arg}).second) << v.arg;
        EXPECT_EQ(find_command(kind_of(v.setting).letter, v.arg), &v);
        if (!v.log.empty()) {
            EXPECT_TRUE(letters.insert({v.setting, v.log[0]}).second) << v.log;
        }
    }
}

TEST(SettingsCatalogue, WordsAreWhatTheirReadersTake) {
    for (const SettingValue& v : kSettingValues) {
        SCOPED_TRACE(name_of(v));
        // The loader reads a value by its log letter; "-" is no indication.
        EXPECT_TRUE(v.loader_word.empty() || !v.log.empty());
        EXPECT_TRUE(v.log.empty() || v.log[0] != '-');
        // Upper case only: the loader refuses a lower-case letter.
        for (char c : v.log) EXPECT_FALSE(c >= 'a' && c <= 'z') << v.log;
    }
}

// Whatever the settings, the digits encoded for them decode to them again
// (as far as the record shows them in FM).
TEST(SettingsCatalogue, EveryCombinationOfValuesEncodesAndDecodesAlike) {
    std::vector<Setting> shown;  // the settings a record holds
    for (const SettingKind& k : kSettingKinds)
        if (k.setting != Setting::kPower) shown.push_back(k.setting);
    std::vector<std::uint8_t> value(shown.size(), 1);  // an odometer over their values
    for (;;) {
        StatusRecord want;
        for (std::size_t i = 0; i < shown.size(); ++i) set_value(want, shown[i], value[i]);
        const std::array<char, kDigitCount> d = status_digits(want);
        const std::string digits(d.data(), d.size());
        const StatusRecord got = decode_status("*12 " + digits + "  15.00500 mHz");
        for (Setting s : shown) {
            const bool dropped = want.mode == Mode::kFm && !kind_of(s).shown_in_fm;
            ASSERT_EQ(value_of(got, s), dropped ? 0 : value_of(want, s))
                << "setting " << static_cast<int>(s) << " from digits " << digits;
        }
        std::size_t i = 0;
        while (i < shown.size() && ++value[i] > value_count(shown[i])) value[i++] = 1;
        if (i == shown.size()) break;
    }
}
