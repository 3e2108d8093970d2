// winlib_demo: a few overlapping windows with borders and shadows and the
// running clock, shown in the terminal.  Any key ends it.
#include <cstdio>

#include "term/presenter.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace {

COLORS title_colours{14, 1, 0, 0, 0, 0, 0};
COLORS note_colours{0, 3, 0, 0, 0, 0, 0};
COLORS list_colours{15, 4, 0, 0, 0, 0, 0};
COLORS help_colours{0, 7, 0, 0, 0, 0, 0};
BORDER title_border{15, 1, 'd', 'd'};
BORDER note_border{15, 3, 's', 's'};
BORDER list_border{14, 4, 'd', 's'};
BORDER help_border{1, 7, 's', 'd'};
// Shared by the three shadowed windows. boxed passes -1 for type and colour, so shadow_window
// takes them from here and writes the same values back.
SHADOW shadow{4, 0x08, ' '};

// The shadow has to come before the border: border_window reads p_shadow to make its box one row
// and one column smaller, while a shadow added afterwards would fall inside the box. The -1
// arguments to border_window take the border's values from b. Returns null when the window cannot
// be created.
WINDOW* boxed(int width, int height, COLORS* c, BORDER* b, bool shadowed) {
    WINDOW* w = nullptr;
    if (create_window(&w, width, height) <= 0) return nullptr;
    if (shadowed) shadow_window(w, &shadow, -1, -1, -1);
    border_window(w, b, -1, -1, -1, -1);
    clear_window(w, c, -1, -1, -1);
    return w;
}

}  // namespace

int main() {
    pc_reset(pc_profile_from_env());
    if (!presenter::start()) {
        std::fprintf(stderr, "winlib_demo: needs a terminal of at least 80x25\n");
        return 1;
    }
    init_video();
    // From here on write_cells takes the retrace-synchronised path, unless BIOS is set.
    if (cga.active) SNOW = 1;
    curs(0);
    clear_box(0, 0, screen.cols - 1, screen.rows - 1, lblue, black, 0xB0);
    prints(-1, 24, lwhite, blue, " winlib demonstration - press any key to end ");
    const bool preserved = preserve_screen(80, 25) > 0;

    WINDOW* title = boxed(79, 3, &title_colours, &title_border, false);
    WINDOW* note = boxed(44, 10, &note_colours, &note_border, true);
    WINDOW* list = boxed(30, 12, &list_colours, &list_border, true);
    WINDOW* help = boxed(36, 7, &help_colours, &help_border, true);
    if (!preserved || !title || !note || !list || !help) {
        restore_video();
        presenter::stop();
        return 1;
    }
    w_prints(title, -1, 1, yellow, blue, "KORVANE window library");
    w_prints(note, 2, 2, black, cyan, "Windows overlap by priority level:");
    w_prints(note, 2, 3, black, cyan, "this one lies at level 3, under two");
    w_prints(note, 2, 4, black, cyan, "others, and casts a shadow.");
    const char* items[] = {"Power", "Mode", "Bandwidth", "AGC", "Preamp", "Antenna", "Notch"};
    // Labels count from 1 while i counts from 0: i = 0 puts "1  Power" on row 2 and i = 6 puts "7
    // Notch" on row 8.
    for (int i = 0; i < 7; ++i) w_printsf(list, 3, 2 + i, lwhite, red, "%d  %s", i + 1, items[i]);
    w_prints(help, 2, 2, black, white, "Level 1: on top of everything.");
    w_prints(help, 2, 3, blue, white, "Shadow corners show what lies");
    w_prints(help, 2, 4, blue, white, "beneath.");

    // Fresh windows at levels that exist: only a fault in the library fails these.
    const bool shown = display_window(title, 0, 0, 1) == 0 && display_window(note, 4, 5, 3) == 0 &&
                       display_window(list, 38, 7, 2) == 0 && display_window(help, 20, 14, 1) == 0;
    // The clock is installed only once all four windows are up, because || stops at its first true
    // operand.
    if (!shown || install_int1c_(title, &p_clock, 1, 1, yellow, blue, isr_clock_) < 0) {
        restore_video();
        presenter::stop();
        return 1;
    }
    // Called once by hand so that the time shows at once; the call also asks for the first
    // wake-up, through wake_when_the_time_changes.
    isr_clock_();

    bios_key(0);

    // The clock goes before its window is freed, since isr_clock_ writes through the window's
    // p_win and addr.
    deinstall_int1c_(p_clock);
    free_window_memory(&help);
    free_window_memory(&list);
    free_window_memory(&note);
    free_window_memory(&title);
    restore_video();
    curs(1);
    presenter::stop();
    return 0;
}
