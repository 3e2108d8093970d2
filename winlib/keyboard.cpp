// Keyboard through the BIOS keyboard service (interrupt 16h).
#include "winlib/winlib.h"

namespace winlib {

int enhanced_kbd_found = 0;
delay_fn pause = nullptr;

}  // namespace winlib
