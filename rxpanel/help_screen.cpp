// The help page of F1: the keys and what they do, over the whole screen
// until a key is pressed.
//
// Coordinates: window positions of the help window (80 x 25 at screen
// (0, 0), so they equal screen positions).
#include "help_screen.h"

#include <array>

#include "winlib/winlib.h"
#include "record_follow.h"
#include "startup.h"
#include "pc/keyboard.h"
#include "pc/console.h"

using namespace winlib;

namespace rxpanel {

namespace {

struct HelpLine {
    int col;  // -1 centres
    int row;
    const char* text;
};

// 0x18 and 0x19 are the PC's up and down arrows.
constexpr std::array<HelpLine, 23> kHelpPage{{
    {-1, 1, "KORVANE HELP FILE"},
    {2, 2, "From the base menu, pressing the highlighted letters alone will activate the"},
    {2, 3, "function. Pressing ESC from any additional function or additional menu will"},
    {2, 4, "exit that function or menu. Some functions are activated by holding down the"},
    {2, 5, "ALT key while simultaneously pressing an additional key."},
    {3, 7, "ALT-C  -Changes the COM port. Possibilities are COM1 COM2 COM3 and COM4"},
    {3, 8, "        The file R8INIT.IN1 must be in the same directory"},
    {3, 9, "        If not, press ALT-C until correct. Then ALT-X to Exit and re-enter"},
    {3, 10, "        program normally. Or ALT-S to suspend and SPACE to reset program."},
    {3, 11, "ALT-D  -Saves current radio information to diskfile QSL.LOG"},
    {3, 12, "        prompts for a short memo, pressing RETURN files the information."},
    {3, 13, "ALT-L  -Loads current radio setup to a memmory channel."},
    {3, 14, "        Prompts for the channel you want."},
    {3, 15, "        Pressing ENTER stuffs it to the radio and exits."},
    {3, 16, "        ESC aborts the operation and returns to main menu."},
    {3, 17, "ALT-M  -Switches into memory mode. Pressing U or \x18 -up one channel."},
    {3, 18, "        Pressing D or \x19 -down one channel. ESC exits memory mode."},
    {3, 19, "        Pressing G prompts for the memory channel and jumps to it directly."},
    {3, 20, "ALT-S  -Suspends program control of the radio."},
    {3, 21, "        (Pressing the spacebar will resume program control of the radio."},
    {3, 22, "ALT-X  -Exits the program."},
    {3, 23, "F4 -On the air now. Up/Dn/PgUp/PgDn tune, Left/Right the step. F takes 5.95"},
    {-1, 24, "PRESS ANY KEY TO EXIT THIS SCREEN"},
}};

}  // namespace

// F1: the help page over the whole screen until a key is pressed.
void r8help(Panel& panel) {
    init_video();
    if (cga.active) SNOW = 1;
    curs(0);
    const bool preserved = preserve_screen(80, 25) > 0;

    // Made for this showing and released after it, so repeated F1 neither
    // fills the window table nor grows the heap.  Without it there is no
    // page to show and nothing to wait for.
    WINDOW* help_window = nullptr;
    BORDER help_border{};
    COLORS help_colors{};
    if (!preserved || create_window(&help_window, 80, 25) <= 0) {
        if (help_window != nullptr) free_window_memory(&help_window);
        show_cursor(panel);
        return;
    }
    border_window(help_window, &help_border, 'd', 'd', yellow, blue);
    clear_window(help_window, &help_colors, white, blue, -1);
    for (const auto& line : kHelpPage) w_prints(help_window, line.col, line.row, bright + white, blue, line.text);
    if (display_window(help_window, 0, 0, 1) != 0) {
        free_window_memory(&help_window);
        show_cursor(panel);
        return;
    }

    // The page closes at the first key, taken whole: an extended key's scan
    // code left behind would reach the key loop as a letter and open a menu
    // (Down is "P", Home "G", Ins "R", F7 "A").
    {
        // Records are kept while the page covers the panel, and the last one
        // is drawn the moment it closes.
        const FollowRecords follow(panel, FollowRecords::Covers::kWholePanel);
        kbd::read_key();
        hide_window(help_window);
    }
    free_window_memory(&help_window);
    // Visible again: curs(1) alone would give back the hidden shape that
    // init_video recorded above.
    show_cursor(panel);
}

}  // namespace rxpanel
