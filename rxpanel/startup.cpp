// Start-up: the title and panel windows with their texts and hot-key
// letters, the clock, and the serial port from r8init.in1.  Window
// positions unless said otherwise.
#include "network_port.h"
#include "startup.h"

#include <array>
#include <cstdio>
#include <string>

#include "pc/console.h"
#include "term/presenter.h"
#include "cursor_text.h"
#include "frame_box.h"
#include "panel_layout.h"
#include "link/port_table.h"
#include "net/listener.h"
#include "shared_line_mark.h"
#include "serial/line_settings.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kDouble = 'd';  // border selectors
constexpr int kSingle = 's';

enum class Ink { kText, kRule };

struct PanelText {
    int col, row;
    Ink ink;
    std::string text;
};

const std::string kRuleLine(77, static_cast<char>(kRule));

// Widths matter: the indicator slots are placed by absolute position.
const std::array<PanelText, 18> kPanelTexts{{
    {25, 4, Ink::kText, "PoweR: ( )On"},
    {25, 5, Ink::kText, "       ( )Off"},
    {44, 2, Ink::kText, " Frequency:   .   .   MHz."},
    {44, 3, Ink::kText, " Memory Channel: "},
    {45, 4, Ink::kText, "MODE: ( )AM      ( )FM"},
    {51, 5, Ink::kText, "( )CW      ( )RTTY"},
    {51, 6, Ink::kText, "( )LSB     ( )USB"},
    {3, 9, Ink::kText, "MEMO: "},
    {1, 10, Ink::kRule, kRuleLine},
    {3, 11, Ink::kText, "BANDWIDTHS:  ( )6      ( )4      ( )2.3      ( )1.8      ( )0.5   Khz."},
    {1, 12, Ink::kRule, kRuleLine},
    {9, 13, Ink::kText, "AGC:  ( )off      PREAMP:  ( )off      NOISE BLANKER:  ( )off"},
    {15, 14, Ink::kText, "( )slow              ( )attn                     ( )narrow"},
    {15, 15, Ink::kText, "( )fast              ( )preamp                   ( )wide"},
    {3, 17, Ink::kText, "VFO:  ( )a      ANT:  ( )1      STEP-(toggle)      NOTCH STATUS:  ( )off"},
    {9, 18, Ink::kText, "( )b            ( )2                                        ( )on"},
    {3, 19, Ink::kText, std::string(32, ' ') + "SYNCRO: ( )On"},
    {43, 20, Ink::kText, "( )Off"},
}};

struct HotKey {
    int col, row;
    char letter;
};

// Each overwrites the same letter of its label, in yellow.
constexpr std::array<HotKey, 12> kHotKeys{{
    {29, 4, 'R'}, {45, 2, 'F'}, {45, 4, 'M'}, {7, 11, 'W'}, {10, 13, 'G'}, {27, 13, 'P'},
    {54, 13, 'B'}, {3, 17, 'V'}, {19, 17, 'A'}, {35, 17, 'S'}, {36, 19, 'Y'}, {54, 17, 'N'},
}};

void paint_title(WINDOW* w1) {
    dosdate_t today;
    get_date(&today);
    w_prints(w1, -1, 1, yellow, blue, "--------KORVANE--------");
    w_printsf(w1, 68, 1, yellow, blue, "%d-%d-%d", today.month, today.day, today.year);
}

void paint_panel(WINDOW* w2) {
    for (const PanelText& t : kPanelTexts)
        w_prints(w2, t.col, t.row, t.ink == Ink::kRule ? lwhite : white, blue, t.text.c_str());
    for (const HotKey& k : kHotKeys) w_printc(w2, k.col, k.row, yellow, blue, k.letter);
}

}  // namespace

bool start_panel(Panel& panel) {
    init_video();
    if (cga.active) SNOW = 1;
    panel.startup_cursor_shape = get_cursor_size();
    curs(0);
    // Only a lack of memory fails these; without its windows there is no panel.
    if (preserve_screen(80, 25) <= 0) return false;
    cls(white, black);

    if (create_window(&panel.w1, 79, 3) <= 0 || create_window(&panel.w2, 79, 22) <= 0) return false;
    border_window(panel.w1, &panel.b1, kDouble, kDouble, bright + white, blue);
    border_window(panel.w2, &panel.b2, kSingle, kSingle, bright + white, blue);
    clear_window(panel.w1, &panel.c1, yellow, blue, ' ');
    clear_window(panel.w2, &panel.c2, white, blue, ' ');
    paint_title(panel.w1);
    paint_panel(panel.w2);
    if (display_window(panel.w1, 0, 0, 1) != 0 || display_window(panel.w2, 0, kPanelTop, 2) != 0) return false;

    draw_display_frame();
    if (install_int1c_(panel.w1, &p_clock, 1, 1, yellow, blue, isr_clock_) < 0) return false;
    isr_clock_();  // the time at once, not a tick later: the first screen is whole

    Init(panel);
    presenter::flush();  // the whole first frame now, not after the flush delay
    return true;
}

// Drawn straight onto the screen, in no window: a window hidden over it
// gives back the panel window's cells, without it.
void draw_display_frame() { my_box(42, 4, 71, 10, kSingle, kSingle, bright + white, blue); }

void show_cursor(const Panel& panel) {
    curs(1);
    const int shape = get_cursor_size();
    const int found = panel.startup_cursor_shape;
    if ((shape >> 8) >= 0x20 && found != 0 && (found >> 8) < 0x20)
        set_absolute_cursor_size(found >> 8, found & 0xFF, 0);
}

// The port kept in r8init.in1 is opened once (opening COM1 first and then
// that one again would set the line up twice for nothing).
void Init(Panel& panel) {
    panel.port = r8::read_port_index();
    open_chosen_port(panel, true);
    draw_port_status(panel);
}

void open_chosen_port(Panel& panel, bool handshake) {
    // A port that cannot be opened is not used: every command to it does
    // nothing, and ALT-C goes on to the next.  The frame line says why.
    panel.port_problem = r8::open_port(panel.port, handshake) == 0 ? r8::PortProblem::kNone : r8::last_port_problem();
}

void draw_port_status(Panel& panel) {
    char name[16];
    std::snprintf(name, sizeof name, "%4s", r8::msg.com[panel.port]);
    put_text_at(kPortNameCol, kStatusRow, kFrameAttribute, name);
    draw_network_mark(panel, true);
    draw_port_note(panel);
}

void draw_port_note(Panel& panel) {
    // Right of the port name, or of the marks beside it.
    const int col = after_frame_marks();
    // Drawn without moving the cursor, which a text before it may have left
    // where it belongs.
    if (panel.port_note_cells > 0)
        prints(panel.port_note_col, kStatusRow, white + bright, blue,
               std::string(static_cast<std::size_t>(panel.port_note_cells), static_cast<char>(kRule)).c_str());
    panel.port_note_cells = 0;
    if (panel.port_problem == r8::PortProblem::kNone) return;
    const std::string note = " NOT OPEN: " + std::string(r8::port_problem_word(panel.port_problem)) + " ";
    prints(col, kStatusRow, lwhite, red, note.c_str());
    panel.port_note_col = col;
    panel.port_note_cells = static_cast<int>(note.size());
}

std::string port_exit_note(const Panel& panel) {
    if (panel.port_problem == r8::PortProblem::kNone) return {};
    const auto device = cport::device_path(r8::com[panel.port]);
    return std::string("rxpanel: ") + r8::msg.com[panel.port] + " (" + (device ? *device : std::string("no device")) +
           ") was not opened: " + std::string(r8::port_problem_sentence(panel.port_problem)) +
           "; see the README's section on serial ports";
}

void Reinit(Panel& panel) { open_chosen_port(panel, true); }

}  // namespace rxpanel
