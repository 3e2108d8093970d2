// The timer-tick hook on interrupt 1Ch: up to three handlers per tick.
#include "winlib/winlib.h"

namespace winlib {

tick_handler a_isrs[3];
InterruptHandler old_int1C;

}  // namespace winlib
