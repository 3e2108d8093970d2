// Key words through the BIOS keyboard service (interrupt 16h): reading,
// peeking, the shift state.  A key word is scan code high, character low.
// The calls that take a key (bios_key(0), get_key, return_keyinfo) wait
// in the pump until one comes; a peek (bios_key(1), key_ready_or_sleep, inkey) with
// nothing waiting lets the pump sleep until its next event, then answers.
#pragma once

namespace winlib {

int bios_kbd(int fn);
int bios_key(int fn);
int kbd_state_(int fn, int mask);
// Whether a key waits, after the pump has slept until its next event when
// none did (the design's key_ready; kbd::key_ready never sleeps).
int key_ready_or_sleep();
int clear_kbd();
int inkey();
int get_key(int* scan, int* ch);
int return_keyinfo();

}  // namespace winlib
