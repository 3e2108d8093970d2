// UTC for the whole program: every clock it reads as local time (the BIOS
// tick count behind the title's clock, the date, the log stamps) takes the
// C library's zone, so setting that zone to UTC moves them all together
// and no stamp can be in one zone and its date in another.
#include "utc_clock.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "panel.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kZoneCol = 10, kZoneRow = 1;  // the title window's, after "hh:mm:ss "
bool g_utc = false;

}  // namespace

bool utc_from_env(const char* value) { return value != nullptr && std::strcmp(value, "1") == 0; }

void use_utc_time() {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    g_utc = true;
}

bool utc_time_in_use() { return g_utc; }

void draw_clock_zone(const Panel& panel) {
    if (g_utc && panel.w1 != nullptr) w_prints(panel.w1, kZoneCol, kZoneRow, yellow, blue, "UTC");
}

}  // namespace rxpanel
