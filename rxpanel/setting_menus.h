// The setting menus (keys R M W G P B V A N Y) and the step key S.
#pragma once

#include "panel.h"

namespace rxpanel {

// Each opens its setting's menu, sends what is picked and marks it on the
// panel, until Esc (power: one pick).
void power(Panel& panel);        // R: the power menu
void modemenu(Panel& panel);     // M: the mode menu
void bandwidth(Panel& panel);    // W: the bandwidth menu
void agcmenu(Panel& panel);      // G: the AGC menu
void gainmenu(Panel& panel);     // P: the preamp and attenuator menu
void blankermenu(Panel& panel);  // B: the noise blanker menu
void vfomenu(Panel& panel);      // V: the VFO menu
void antmenu(Panel& panel);      // A: the antenna menu
void notchmenu(Panel& panel);    // N: the notch menu
void synchromenu(Panel& panel);  // Y: the synchro menu
// S: the step toggled on the receiver, then the poll.
void step(Panel& panel);

}  // namespace rxpanel
