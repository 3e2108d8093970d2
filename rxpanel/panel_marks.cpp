// The panel's indicator slots and how marks are drawn into them.  Screen
// positions; marks go straight to the screen, not into w2's buffer, so a
// popup closing over a slot gives back the empty "( )".
#include "panel_marks.h"

#include <array>
#include "winlib/winlib.h"


using namespace winlib;

namespace rxpanel {

namespace {
constexpr std::array<Slot, 2> kPowerSlots{{{33, 7}, {33, 8}}};
constexpr std::array<Slot, 6> kModeSlots{{{52, 7}, {63, 7}, {52, 8}, {63, 8}, {52, 9}, {63, 9}}};
constexpr std::array<Slot, 5> kBandwidthSlots{{{17, 14}, {27, 14}, {37, 14}, {49, 14}, {61, 14}}};
constexpr std::array<Slot, 3> kAgcSlots{{{16, 16}, {16, 17}, {16, 18}}};
constexpr std::array<Slot, 3> kGainSlots{{{37, 16}, {37, 17}, {37, 18}}};
constexpr std::array<Slot, 3> kBlankerSlots{{{65, 16}, {65, 17}, {65, 18}}};
constexpr std::array<Slot, 2> kVfoSlots{{{10, 20}, {10, 21}}};
constexpr std::array<Slot, 3> kAntennaSlots{{{26, 20}, {26, 21}, {26, 22}}};
constexpr std::array<Slot, 2> kNotchSlots{{{70, 20}, {70, 21}}};
constexpr std::array<Slot, 2> kSynchroSlots{{{44, 22}, {44, 23}}};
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
