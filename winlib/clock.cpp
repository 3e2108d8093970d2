// The on-screen clock, run from the timer tick.
#include "winlib/winlib.h"

namespace winlib {

char clock_atime[9] = "00:00:00";
char* p_clock_atime;
CLOCK* p_clock;

}  // namespace winlib
