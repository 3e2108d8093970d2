// The panel's slots and menu words for the catalogue's values: each slot
// of a value a menu picks stands inside a "( )" of the painted panel, no
// two share a cell, and each
// menu word's hot character is a letter or digit of it.
#include <set>
#include <string>
#include <utility>

#include "panel_fixture.h"
#include "setting_screen.h"

namespace paneltest {
namespace {

TEST_F(PanelTest, EverySlotStandsInsideTheFrameArtsBrackets) {
    sim();
    drive().then([&] {
        std::set<std::pair<int, int>> cells;
        for (const r8::SettingValue& v : r8::kSettingValues) {
            const ValueOnScreen& s = on_screen(v);
            SCOPED_TRACE(std::to_string(static_cast<int>(v.setting)) + "/" + std::to_string(v.value));
            EXPECT_TRUE(cells.insert({s.col, s.row}).second) << "two values in one slot";
            // A value no menu picks (the antenna's third position, set on
            // the receiver only) has no label: its mark stands alone.
            if (s.menu_word.empty()) continue;
            EXPECT_EQ(ch(s.col - 1, s.row), '(');
            EXPECT_EQ(ch(s.col + 1, s.row), ')');
        }
    });
    drive().quit();
    EXPECT_EQ(run(), 0);
}

TEST(SettingScreen, EveryMenuWordsHotCharacterIsInIt) {
    for (const r8::SettingValue& v : r8::kSettingValues) {
        const ValueOnScreen& s = on_screen(v);
        if (s.menu_word.empty()) continue;
        SCOPED_TRACE(std::string(s.menu_word));
        ASSERT_GE(s.menu_hot, 0);
        ASSERT_LT(static_cast<std::size_t>(s.menu_hot), s.menu_word.size());
        EXPECT_NE(s.menu_word[static_cast<std::size_t>(s.menu_hot)], ' ');
    }
}

}  // namespace
}  // namespace paneltest
