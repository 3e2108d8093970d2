// The key loop, shutdown and the program's entry: arguments, the terminal
// checks and the presenter around the run.
#include "program_shell.h"

#include <unistd.h>

#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "term/presenter.h"
#include "serial/cport.h"
#include "channel_store.h"
#include "closing_screen.h"
#include "command_line.h"
#include "freq_entry.h"
#include "help_screen.h"
#include "memory_mode.h"
#include "network_port.h"
#include "net/shared_line.h"
#include "shared_line_mark.h"
#include "on_air.h"
#include "channel_list.h"
#include "on_air_list.h"
#include "net/listener.h"
#include "panel_layout.h"
#include "port_switch.h"
#include "scan_run.h"
#include "setting_menus.h"
#include "startup.h"
#include "station_log.h"
#include "step_tuning.h"
#include "status_poll.h"
#include "suspend.h"
#include "utc_clock.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

using Handler = void (*)(Panel&);

struct KeyBinding {
    int key;
    Handler handler;
};

// Plain keys, upper case (lower case acts the same).
constexpr std::array<KeyBinding, 12> kPlainKeys{{
    {'A', antmenu}, {'B', blankermenu}, {'F', freq},  {'G', agcmenu}, {'M', modemenu}, {'N', notchmenu},
    {'P', gainmenu}, {'R', power},      {'S', step},  {'V', vfomenu}, {'W', bandwidth}, {'Y', synchromenu},
}};

// ALT-D: memo, then the next record goes to the log.
void log_entry(Panel& panel) {
    // Without its box (no memory left) the operator saw nothing: log nothing.
    if (note(panel) < 0) return;
    r8::rx_flush();
    r8::send(r8::cmd::kStatusRequest);
    filepoll(panel);
    r8::rx_flush();
}

// ALT-L: the current setup into the channel typed; Esc sends nothing.
void store_channel(Panel& panel) {
    if (mem_ch(panel) >= 0) {
        const char tens = static_cast<char>(panel.memch[0] & 0xFF), units = static_cast<char>(panel.memch[1] & 0xFF);
        r8::send(r8::cmd::store(tens, units));
        note_channel_stored(panel, tens, units);
    }
    r8::rx_flush();
}

// ALT-M.
void memory_mode(Panel& panel) {
    memory(panel);
    r8::rx_flush();
}

// F1: the help page takes the panel's straight-to-screen marks away; the
// port name and power mark come back at once, the rest with the next record.
void help(Panel& panel) {
    r8help(panel);
    draw_port_status(panel);
    w_printc(panel.w2, kPowerCol, kPowerOnRow - kPanelTop, yellow, blue, kMark);
    w_printc(panel.w2, kPowerCol, kPowerOffRow - kPanelTop, white, blue, ' ');
    r8::send(r8::cmd::kStatusRequest);
    poll_rad(panel);
}

// ALT-X: the key loop ends after this key.
void ask_to_quit(Panel& panel) { panel.quitting = true; }

// Extended keys, by their key words.
const std::array<KeyBinding, 17>& extended_keys() {
    static const std::array<KeyBinding, 17> keys{{
        {kbd::alt('S'), suspend_link}, {kbd::alt('D'), log_entry},   {kbd::alt('L'), store_channel},
        {kbd::alt('X'), ask_to_quit},  {kbd::alt('C'), switch_port}, {kbd::alt('M'), memory_mode},
        {kbd::kF1, help},              {kbd::kF2, band_scan},        {kbd::kF3, memory_scan},
        {kbd::kF4, on_air_now},            {kbd::kF5, channel_list},
        {kbd::kUp, step_up},           {kbd::kDown, step_down},      {kbd::kPgUp, page_up},
        {kbd::kPgDn, page_down},       {kbd::kRight, larger_step},   {kbd::kLeft, smaller_step},
    }};
    return keys;
}

template <std::size_t N>
Handler find(const std::array<KeyBinding, N>& table, int key) {
    for (const KeyBinding& b : table)
        if (b.key == key) return b.handler;
    return nullptr;
}

// An extended key is known by its scan code alone, as the console's getch
// hands it over (a grey key's E0h prefix does not matter).
Handler find_extended(int scan) {
    for (const KeyBinding& b : extended_keys())
        if ((b.key >> 8) == scan) return b.handler;
    return nullptr;
}

void print_usage(std::FILE* to) { std::fprintf(to, "%s\n", kUsageLine); }

}  // namespace

bool key_command(Panel& panel) {
    // With the control port or the shared line open, records that other
    // programs asked for are drawn while the panel waits for its next key.
    if (net::listening() || net::sharing_line()) poll_rad(panel);
    const std::uint16_t word = kbd::read_key();
    const Handler h = kbd::is_extended(word) ? find_extended(word >> 8) : find(kPlainKeys, std::toupper(word & 0xFF));
    if (h) h(panel);
    if (panel.quitting) {
        panel.quitting = false;
        shutdown_panel(panel);
        return false;
    }
    return true;
}

void shutdown_panel(Panel& panel) {
    show_cursor(panel);
    hide_window(panel.w1);
    hide_window(panel.w2);
    restore_video();
    Uninit(panel);
}

void Uninit(Panel& panel) {
    close_network_port(panel);
    close_shared_line(panel);
    panel.exit_note = port_exit_note(panel);
    if (!r8::write_port_index(panel.port)) {
        if (!panel.exit_note.empty()) panel.exit_note += '\n';
        panel.exit_note += "rxpanel: r8init.in1 cannot be written here; the port chosen is not kept";
    }
    r8::close_port();
    deinstall_int1c_(p_clock);
    r8final();
    normvideo();
    clrscr();
    show_cursor(panel);
}

int run_panel(Panel& panel) {
    if (!start_panel(panel)) {
        restore_video();
        panel.exit_note = "rxpanel: not enough memory for the panel's windows";
        return 1;
    }
    draw_clock_zone(panel);
    draw_tuning_step(panel);
    show_schedule_at_start(panel);
    show_network_warning(panel);
    while (key_command(panel)) {}
    return 0;
}

int program_main(int argc, char** argv) {
    // An unknown display is refused before anything else is looked at.
    if (const std::string problem = pc_profile_env_problem(); !problem.empty()) {
        std::fprintf(stderr, "rxpanel: %s\n", problem.c_str());
        return 2;
    }
    const CommandLine cl = parse_command_line(std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc - 1)),
                                              std::getenv("KORVANE_SCHEDULE"), std::getenv("KORVANE_SHARE_LINE"));
    if (!cl.ok) {
        std::fprintf(stderr, "%s\n", cl.error.c_str());
        print_usage(stderr);
        return 2;
    }
    if (cl.options.action == PanelAction::kHelp) {
        std::printf(
            "rxpanel: full-screen control panel for a Drake R8 receiver on COM1-COM4.\n"
            "Keys: R M W G P B V A N Y open the setting menus, S toggles the step, F enters a\n"
            "frequency, ALT-M memory mode, ALT-L stores a channel, ALT-D logs to QSL.LOG,\n"
            "ALT-C next port, ALT-S suspend, F1 help, ALT-X exit; F2 scans a band and F3 the\n"
            "memory channels, stopping at every signal (hits logged to SCAN.LOG with Enter).\n"
            "COMn is the device in $KORVANE_COMn (default /dev/ttyS0-3); the port chosen is\n"
            "kept in r8init.in1 in the current directory.  F takes a point after the\n"
            "megahertz: 5.95 Enter tunes 5.95000 MHz, 15.4 Enter 15.40000.\n"
            "Up/Down tune a step, PgUp/PgDn ten, Right/Left choose it (0.01 to 100 kHz).\n"
            "--listen[=ADDRESS:PORT] also answers rig-control programs (Hamlib's rigctld\n"
            "protocol, \"NET rigctl\") on 127.0.0.1:4532 or the address given.\n"
            "--schedule FILE (or $KORVANE_SCHEDULE) reads a broadcast schedule\n"
            "(kHz;Time(UTC);Days;ITU;Station;...) and shows the station on the air on\n"
            "the tuned frequency; an empty ALT-D memo logs its name.  F4 lists every\n"
            "transmission on the air now: ENTER tunes the one chosen.  The schedule file\n"
            "is read again when it changes.\n"
            "--utc (or KORVANE_UTC=1) puts the clock and the QSL.LOG and SCAN.LOG stamps\n"
            "in UTC; without it they are local time.\n"
            "F5 lists the 100 memory channels (read once a session, about 3 s, the receiver\n"
            "put back after): ENTER recalls one, N names it in CHANNEL.NAM, S stores the\n"
            "receiver's setup into it, R reads them again, ESC closes.\n"
            "--share-line PATH (or $KORVANE_SHARE_LINE) lends the receiver's line to\n"
            "programs written for it (chanload with KORVANE_COM1=PATH; a Hamlib with the\n"
            "Drake R-8, model 9001): PATH links to a terminal that speaks the receiver's\n"
            "protocol while the panel runs; \" LINE \" shows while one has it open.\n");
        return 0;
    }
    if (cl.options.action == PanelAction::kVersion) {
        std::fputs(version_text(), stdout);
        return 0;
    }
    // Before any clock is read: the title's, the date's and the logs' alike.
    if (cl.options.utc || utc_from_env(std::getenv("KORVANE_UTC"))) use_utc_time();
    const std::optional<net::ListenAddress>& listen = cl.options.listen;
    Panel panel;
    if (!cl.options.schedule.empty()) {
        std::string why;
        if (!load_schedule(panel, cl.options.schedule, &why)) {
            std::fprintf(stderr, "rxpanel: %s\n", why.c_str());
            return 2;
        }
    }
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fputs("rxpanel: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    // A log write past the file-size limit must fail with EFBIG and be
    // reported, not end the program with the entry lost.
    std::signal(SIGXFSZ, SIG_IGN);
    // A client that goes away while it is being answered must not end the
    // program.
    std::signal(SIGPIPE, SIG_IGN);
    if (listen) {
        std::string why;
        if (!open_network_port(panel, *listen, &why)) {
            std::fprintf(stderr, "rxpanel: cannot listen on %s\n", why.c_str());
            return 1;
        }
        if (const std::string warning = network_warning(*listen); !warning.empty())
            std::fprintf(stderr, "%s\n", warning.c_str());
    }
    if (!cl.options.share_line.empty()) {
        std::string why;
        if (!open_shared_line(panel, cl.options.share_line, &why)) {
            std::fprintf(stderr, "rxpanel: cannot share the line: %s\n", why.c_str());
            return 1;
        }
    }
    pc_reset(pc_profile_from_env());
    if (!presenter::start()) {
        std::fputs("rxpanel: cannot use this terminal\n", stderr);
        return 1;
    }
    int rc = run_panel(panel);
    presenter::stop();
    if (!panel.exit_note.empty()) std::fprintf(stderr, "%s\n", panel.exit_note.c_str());
    return rc;
}

}  // namespace rxpanel
