// The setting menus (keys R M W G P B V A N Y) and the step key S.
#pragma once

#include "panel.h"

namespace rxpanel {

// Each opens its setting's menu, sends what is picked and marks it on the
// panel, until Esc (power: one pick).
void power(Panel& panel);
void modemenu(Panel& panel);
void bandwidth(Panel& panel);
void agcmenu(Panel& panel);
void gainmenu(Panel& panel);
void blankermenu(Panel& panel);
void vfomenu(Panel& panel);
void antmenu(Panel& panel);
void notchmenu(Panel& panel);
void synchromenu(Panel& panel);
// S: the step toggled on the receiver, then the poll.
void step(Panel& panel);

}  // namespace rxpanel
