// Memory after 1000 openings of a setting menu against after 10: the heap
// in use (mallinfo2) and the resident set, with the window table's count.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "panel_terminal.h"
#include "link/commands.h"
#include "link/record_stream.h"
#include "rxpanel.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "sim/r8sim.h"

using namespace winlib;
using namespace rxpanel;

namespace {

// The second field of statm is the resident set in pages; times 4 gives KB for 4 KB pages, so 1500
// pages read as 6000. If the read fails, the result is 0.
long resident_kb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * 4;
}

// Window numbers start at 1, so slot 0 of w_chain is left out of the count.
int windows_in_use() {
    int n = 0;
    for (int i = 1; i <= kMaxWindows; ++i)
        if (w_chain[i]) ++n;
    return n;
}

// Each call starts again at the first key, so 10 openings go once through all seven keys and then
// repeat W, G and P. Esc is queued behind the key, so nothing has to be typed while key_command()
// runs.
void open_and_close(Panel& panel, int times) {
    static const char kKeys[] = "WGPBANY";
    for (int i = 0; i < times; ++i) {
        // key_command() takes both, so the buffer always has room again.
        if (!kbd::push_key(kbd::plain(kKeys[i % 7])) || !kbd::push_key(kbd::kEsc)) std::abort();
        key_command(panel);
    }
}

}  // namespace

int main() {
    pump::use_virtual_clock(12LL * 3600 * 1000);
    // Without the fake terminal, standard output stays as it was, so plain printf serves for the
    // results here.
    panelbench::PanelStage stage(false);
    if (!stage.ok()) return 1;
    Panel panel;
    if (!start_panel(panel)) return 1;

    // Every key has been used once before the first figures, which keeps first-use allocations out
    // of the growth.
    open_and_close(panel, 10);
    const auto heap10 = mallinfo2().uordblks;
    const long rss10 = resident_kb();
    const int win10 = windows_in_use();
    // 10 + 990 makes the 1000 openings reported.
    open_and_close(panel, 990);
    const auto heap1000 = mallinfo2().uordblks;
    const long rss1000 = resident_kb();
    const int win1000 = windows_in_use();
    open_and_close(panel, 1000);
    const auto heap2000 = mallinfo2().uordblks;

    std::printf("bench_panel_menus: after 10 openings: heap in use %zu bytes, resident %ld KB, %d windows\n", heap10,
                rss10, win10);
    // The heap figures are unsigned; the casts let a shrinking heap show as negative growth.
    std::printf("bench_panel_menus: after 1000 openings: heap in use %zu bytes, resident %ld KB, %d windows "
                "(growth %lld bytes of heap)\n",
                heap1000, rss1000, win1000, static_cast<long long>(heap1000) - static_cast<long long>(heap10));
    std::printf("bench_panel_menus: after 2000 openings: heap in use %zu bytes (growth over the last 1000: %lld bytes)\n",
                heap2000, static_cast<long long>(heap2000) - static_cast<long long>(heap1000));
    return 0;
}
