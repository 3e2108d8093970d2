// The setting menus (keys R M W G P B V A N Y) and the step key S.
#pragma once

namespace rxpanel {

void power();
void modemenu();
void bandwidth();
void agcmenu();
void gainmenu();
void blankermenu();
void vfomenu();
void step();
void antmenu();
void notchmenu();
void synchromenu();

}  // namespace rxpanel
