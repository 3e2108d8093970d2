// The panel's indicator slots and how marks are drawn into them.  Screen
// positions; marks go straight to the screen, not into w2's buffer, so a
// popup closing over a slot gives back the empty "( )".
#include "panel_marks.h"

#include <array>

#include "link/settings.h"
#include "setting_screen.h"
#include "winlib/winlib.h"


using namespace winlib;

namespace rxpanel {

namespace {
// A setting's slots in its enumerators' order.
template <r8::Setting S>
constexpr auto slots_of() {
    std::array<Slot, r8::value_count(S)> out{};
    for (const r8::SettingValue& v : r8::kSettingValues)
        if (v.setting == S) out[v.value - 1u] = {on_screen(v).col, on_screen(v).row};
    return out;
}
constexpr auto kPowerSlots = slots_of<r8::Setting::kPower>();
constexpr auto kModeSlots = slots_of<r8::Setting::kMode>();
constexpr auto kBandwidthSlots = slots_of<r8::Setting::kBandwidth>();
constexpr auto kAgcSlots = slots_of<r8::Setting::kAgc>();
constexpr auto kGainSlots = slots_of<r8::Setting::kGain>();
constexpr auto kBlankerSlots = slots_of<r8::Setting::kBlanker>();
constexpr auto kVfoSlots = slots_of<r8::Setting::kVfo>();
constexpr auto kAntennaSlots = slots_of<r8::Setting::kAntenna>();
constexpr auto kNotchSlots = slots_of<r8::Setting::kNotch>();
constexpr auto kSynchroSlots = slots_of<r8::Setting::kSynchro>();
}  // namespace

namespace slots {
const SlotGroup kPower{kPowerSlots};
const SlotGroup kMode{kModeSlots};
const SlotGroup kBandwidth{kBandwidthSlots};
const SlotGroup kAgc{kAgcSlots};
const SlotGroup kGain{kGainSlots};
const SlotGroup kBlanker{kBlankerSlots};
const SlotGroup kVfo{kVfoSlots};
const SlotGroup kAntenna{kAntennaSlots};
const SlotGroup kNotch{kNotchSlots};
const SlotGroup kSynchro{kSynchroSlots};
}  // namespace slots

void mark_group(SlotGroup group, int index, char ch) {
    for (int i = 0; i < static_cast<int>(group.size()); ++i)
        printc(group[i].col, group[i].row, yellow, blue, i == index ? static_cast<unsigned char>(ch) : ' ');
}

}  // namespace rxpanel
