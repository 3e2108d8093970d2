// Key words through the BIOS keyboard service (interrupt 16h): reading,
// peeking, the shift state.  A key word is scan code high, character low.
// Only the calls that take a key (bios_key(0), inkey with a key waiting,
// get_key) wait in the pump; the peeks return at once.
#pragma once

namespace winlib {

extern int enhanced_kbd_found;      // use 10h-12h; nothing sets it

int bios_kbd(int fn);
int bios_key(int fn);
int kbd_state_(int fn, int mask);
int key_ready();
int clear_kbd();
int inkey();
int get_key(int* scan, int* ch);
int return_keyinfo();

}  // namespace winlib
