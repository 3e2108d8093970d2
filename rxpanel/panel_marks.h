// The panel's indicator slots (screen positions of the character inside
// each "( )") and how marks are drawn into them.
#pragma once

#include <span>

#include "panel_layout.h"

namespace rxpanel {

struct Slot {
    int col, row;
};
// The slots of one setting, top or left first; slot i shows enumerator i + 1
// of the decoder's value (r8::Mode, r8::Bandwidth, ...).
using SlotGroup = std::span<const Slot>;
namespace slots {
extern const SlotGroup kPower;     // On, Off
extern const SlotGroup kMode;      // AM, FM, CW, RTTY, LSB, USB
extern const SlotGroup kBandwidth; // 6, 4, 2.3, 1.8, 0.5 kHz
extern const SlotGroup kAgc;       // off, slow, fast
extern const SlotGroup kGain;      // off, attn, preamp
extern const SlotGroup kBlanker;   // off, narrow, wide
extern const SlotGroup kVfo;       // a, b
extern const SlotGroup kAntenna;   // 1, 2, third position
extern const SlotGroup kNotch;     // off, on
extern const SlotGroup kSynchro;   // On, Off
}  // namespace slots

// Writes ch into slot `index` and blanks every other slot of the group, in
// table order; index -1 blanks them all.  Straight to the screen, yellow on
// blue.
void mark_group(SlotGroup group, int index, char ch = kMark);

}  // namespace rxpanel
