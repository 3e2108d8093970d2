// The panel's words and places for the receiver's setting values: the slot
// (screen position of the character inside its "( )") that marks a value,
// and its item in the setting's popup menu.  The receiver's own facts of
// each value (command argument, log text, loader word, rig-control name)
// are the catalogue's (link/settings.h); this table holds one row per
// catalogue row, found by the catalogue's value index.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "link/settings.h"

namespace rxpanel {

struct ValueOnScreen {
    std::size_t index = r8::kSettingValues.size();  // the catalogue row it belongs to
    int col = -1, row = -1;                          // its slot, screen position
    std::string_view menu_word;                      // its popup item; empty: no item
    int menu_hot = 0;                                // the hot character's position in menu_word
};

namespace screen_row {
template <typename E>
constexpr ValueOnScreen row(E e, int col, int row, std::string_view menu_word, int menu_hot) {
    return {r8::value_index(e), col, row, menu_word, menu_hot};
}

// The rows placed at their catalogue index; every catalogue row must have
// exactly one.
template <std::size_t N>
constexpr std::array<ValueOnScreen, r8::kSettingValues.size()> by_index(const std::array<ValueOnScreen, N>& rows) {
    static_assert(N == r8::kSettingValues.size(), "one row per catalogue value");
    std::array<ValueOnScreen, r8::kSettingValues.size()> out{};
    for (const ValueOnScreen& r : rows) out[r.index] = r;  // an index past the end does not compile
    return out;
}
}  // namespace screen_row

// Menu words are string literals: the menus hand their data() on as C
// strings.  The slots line up with the frame art of the panel
// (startup.cpp); a test checks each stands between "(" and ")".
// clang-format off
inline constexpr auto kValuesOnScreen = [] {
    using namespace r8;
    using screen_row::row;
    return screen_row::by_index(std::array{
        //  value              slot      menu word         hot
        row(Power::kOn,        33, 7,  " On    ",         1),
        row(Power::kOff,       33, 8,  " oFf  ",          2),
        row(Mode::kUsb,        63, 9,  "    USB",         4),
        row(Mode::kLsb,        52, 9,  "    LSB",         4),
        row(Mode::kRtty,       63, 8,  "   RTTY",         3),
        row(Mode::kCw,         52, 8,  "     CW",         5),
        row(Mode::kFm,         63, 7,  "     FM",         5),
        row(Mode::kAm,         52, 7,  "     AM",         5),
        row(Bandwidth::k6,     17, 14, " 6 KHz",          1),
        row(Bandwidth::k4,     27, 14, " 4 KHz",          1),
        row(Bandwidth::k2_3,   37, 14, " 2 KHz",          1),
        row(Bandwidth::k1_8,   49, 14, " 1 KHz",          1),
        row(Bandwidth::k0_5,   61, 14, "0.5 KHz",         2),
        row(Agc::kOff,         16, 16, " Off  ",          1),
        row(Agc::kSlow,        16, 17, " Slow  ",         1),
        row(Agc::kFast,        16, 18, " Fast  ",         1),
        row(Gain::kAttenuator, 37, 17, " Attn   ",        1),
        row(Gain::kOff,        37, 16, " Off    ",        1),
        row(Gain::kPreamp,     37, 18, " Preamp ",        1),
        row(Blanker::kNarrow,  65, 17, " Narrow        ", 1),
        row(Blanker::kOff,     65, 16, " Off    ",        1),
        row(Blanker::kWide,    65, 18, " Wide ",          1),
        row(Vfo::kA,           10, 20, " A   ",           1),
        row(Vfo::kB,           10, 21, " B",              1),
        row(Antenna::k1,       26, 20, " 1   ",           1),
        row(Antenna::k2,       26, 21, " 2",              1),
        row(Antenna::kThird,   26, 22, "",                0),
        row(Notch::kOn,        70, 21, " On ",            1),
        row(Notch::kOff,       70, 20, " oFf          ",  2),
        row(Synchro::kOn,      44, 22, " On      ",       1),
        row(Synchro::kOff,     44, 23, " oFf     ",       2),
    });
}();
// clang-format on

// Every catalogue row has its screen row.
static_assert([] {
    for (std::size_t i = 0; i < kValuesOnScreen.size(); ++i)
        if (kValuesOnScreen[i].index != i) return false;
    return true;
}());

// The screen row of a catalogue value.
constexpr const ValueOnScreen& on_screen(const r8::SettingValue& v) {
    return kValuesOnScreen[r8::value_index(v.setting, v.value)];
}

}  // namespace rxpanel
