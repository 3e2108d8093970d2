// The ten setting menus as one mechanism over a table, and the step key.
// Each menu's popup stands at screen position (3, 4); its prompt stands in
// the bottom frame line from screen column 40.
#include "setting_menus.h"
#include "key_pass_through.h"

#include <array>
#include <string>

#include "pc/keyboard.h"
#include "panel_marks.h"
#include "startup.h"
#include "status_poll.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/receive_queue.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

namespace cmd = r8::cmd;

struct MenuItemDef {
    const char* text;
    int hot;              // position of the hot character in the text
    r8::Command command;
    int slot;             // slot marked in the menu's group before sending; -1 none
    bool status_request;  // "RA" CR and the poll follow the command
    bool reset;           // blank every indicator (power off)
};

// The menus, in the order of their table.
enum class Menu { kPower, kBandwidth, kMode, kAgc, kGain, kBlanker, kVfo, kAntenna, kNotch, kSynchro, kCount };

struct MenuDef {
    Menu menu;
    const char* title;
    unsigned tcol;
    const SlotGroup* slots;
    char marker;
    bool one_pick;        // closes after one pick (power)
    bool idle_pass_through;  // key pass-through while waiting for a key; else once at opening
    int count;
    std::array<MenuItemDef, 6> items;
};

constexpr int kMenus = static_cast<int>(Menu::kCount);

// Popup menus, one per setting key.
const std::array<MenuDef, kMenus> kMenuTable{{
    {Menu::kPower, " POWER ", 1, &slots::kPower, kMark, true, false, 2,
     {{{" On    ", 1, cmd::power(cmd::power_arg::kOn), 0, true, false},
       {" oFf  ", 2, cmd::power(cmd::power_arg::kOff), 1, false, true}}}},
    {Menu::kBandwidth, " BW ", 2, &slots::kBandwidth, kMark, false, true, 5,
     {{{" 6 KHz", 1, cmd::bandwidth(cmd::bandwidth_arg::k6), 0, false, false},
       {" 4 KHz", 1, cmd::bandwidth(cmd::bandwidth_arg::k4), 1, false, false},
       {" 2 KHz", 1, cmd::bandwidth(cmd::bandwidth_arg::k2_3), 2, false, false},
       {" 1 KHz", 1, cmd::bandwidth(cmd::bandwidth_arg::k1_8), 3, false, false},
       {"0.5 KHz", 2, cmd::bandwidth(cmd::bandwidth_arg::k0_5), 4, false, false}}}},
    {Menu::kMode, " MODES ", 1, &slots::kMode, kMark, false, false, 6,
     {{{"     AM", 5, cmd::mode(cmd::mode_arg::kAm), -1, true, false},
       {"     FM", 5, cmd::mode(cmd::mode_arg::kFm), -1, true, false},
       {"     CW", 5, cmd::mode(cmd::mode_arg::kCw), -1, true, false},
       {"   RTTY", 3, cmd::mode(cmd::mode_arg::kRtty), -1, true, false},
       {"    LSB", 4, cmd::mode(cmd::mode_arg::kLsb), -1, true, false},
       {"    USB", 4, cmd::mode(cmd::mode_arg::kUsb), -1, true, false}}}},
    {Menu::kAgc, " AGC ", 1, &slots::kAgc, kMark, false, true, 3,
     {{{" Off  ", 1, cmd::agc(cmd::agc_arg::kOff), 0, false, false},
       {" Slow  ", 1, cmd::agc(cmd::agc_arg::kSlow), 1, false, false},
       {" Fast  ", 1, cmd::agc(cmd::agc_arg::kFast), 2, false, false}}}},
    {Menu::kGain, " PREAMP ", 1, &slots::kGain, kMark, false, true, 3,
     {{{" Off    ", 1, cmd::gain(cmd::gain_arg::kOff), 0, false, false},
       {" Attn   ", 1, cmd::gain(cmd::gain_arg::kAttenuator), 1, false, false},
       {" Preamp ", 1, cmd::gain(cmd::gain_arg::kPreamp), 2, false, false}}}},
    {Menu::kBlanker, " NOISE BLANKER ", 1, &slots::kBlanker, kMark, false, true, 3,
     {{{" Off    ", 1, cmd::blanker(cmd::blanker_arg::kOff), 0, false, false},
       {" Narrow        ", 1, cmd::blanker(cmd::blanker_arg::kNarrow), 1, false, false},
       {" Wide ", 1, cmd::blanker(cmd::blanker_arg::kWide), 2, false, false}}}},
    {Menu::kVfo, " VFO ", 1, &slots::kVfo, kMark, false, false, 2,
     {{{" A   ", 1, cmd::vfo(cmd::vfo_arg::kA), 0, true, false},
       {" B", 1, cmd::vfo(cmd::vfo_arg::kB), 1, true, false}}}},
    {Menu::kAntenna, " ANT ", 1, &slots::kAntenna, kMark, false, true, 2,
     {{{" 1   ", 1, cmd::antenna(cmd::antenna_arg::k1), 0, false, false},
       {" 2", 1, cmd::antenna(cmd::antenna_arg::k2), 1, false, false}}}},
    {Menu::kNotch, " NOTCH STATUS ", 1, &slots::kNotch, kNotchMenuMark, false, true, 2,
     {{{" oFf          ", 2, cmd::notch(cmd::notch_arg::kOff), 0, false, false},
       {" On ", 1, cmd::notch(cmd::notch_arg::kOn), 1, false, false}}}},
    {Menu::kSynchro, " SYNCHRO ", 1, &slots::kSynchro, kMark, false, true, 2,
     {{{" On      ", 1, cmd::synchro(cmd::synchro_arg::kOn), 0, false, false},
       {" oFf     ", 2, cmd::synchro(cmd::synchro_arg::kOff), 1, false, false}}}},
}};

constexpr int kPopupCol = 3, kPopupRow = 4;
constexpr const char* kPrompt = " Press ESC to exit ";
const std::string kPromptCover(19, static_cast<char>(kRule));

// The library's records of one menu (popup, colours, border, keys, exit
// keys, item texts, hot characters, window), filled from the table.
struct MenuRecords {
    POPUP popstruct{};
    COLORS pc{};
    BORDER pb{};
    MENU_KEYS pmk{};
    std::array<int, 2> exits{};
    std::array<MENU_TEXT, 7> pop{};
    std::array<int, 7> hchars{};
    WINDOW* w = nullptr;
};

std::array<MenuRecords, kMenus> records;

MenuRecords& records_of(int index) {
    const MenuDef& d = kMenuTable[index];
    MenuRecords& m = records[index];
    m.pc = COLORS{7, 0, 14, 0, 7, 14, 7};
    m.pb = BORDER{14, 1, 's', 's'};
    m.exits = {kbd::kEsc, 0};
    m.pmk = MENU_KEYS{};
    m.pmk.topkey = kbd::kHome;
    m.pmk.bottomkey = kbd::kEnd;
    m.pmk.upkey = kbd::kUp;
    m.pmk.downkey = kbd::kDown;
    m.pmk.selectkey = kbd::kEnter;
    m.pmk.pgupkey = kbd::kPgUp;
    m.pmk.pgdnkey = kbd::kPgDn;
    m.pmk.exitkeys = m.exits.data();
    for (int i = 0; i < d.count; ++i) {
        m.pop[i] = d.items[i].text;
        m.hchars[i] = d.items[i].hot;
    }
    m.pop[d.count] = nullptr;
    m.hchars[d.count] = -1;
    m.popstruct = POPUP{};
    m.popstruct.p_colors = &m.pc;
    m.popstruct.p_border = &m.pb;
    m.popstruct.p_shadow = nullptr;
    m.popstruct.p_keys = &m.pmk;
    m.popstruct.tfc = 14;
    m.popstruct.tbc = 1;
    m.popstruct.tcol = d.tcol;
    m.popstruct.title = d.title;
    m.popstruct.bch = ' ';
    m.popstruct.text = m.pop.data();
    m.popstruct.hchar = m.hchars.data();
    return m;
}

// A popup that cannot be made is not shown or read from: the menu does
// nothing.
bool open_menu(MenuRecords& m) {
    init_video();
    curs(0);
    preserve_screen(80, 25);
    m.w = nullptr;
    int rc = create_popup_menu(&m.w, &m.popstruct, nullptr, 0, 0);
    if (rc < 0 || m.w == nullptr) {
        if (m.w) free_window_memory(&m.w);
        return false;
    }
    display_window(m.w, kPopupCol, kPopupRow, 1);
    prints(kPromptCol, kStatusRow, white + bright, blue, kPrompt);
    return true;
}

// The popup is released at every closing, so openings never use up the
// window table or the heap.
void close_menu(MenuRecords& m) {
    prints(kPromptCol, kStatusRow, white + bright, blue, kPromptCover.c_str());
    hide_window(m.w);
    free_window_memory(&m.w);
}

void apply(const MenuDef& d, const MenuItemDef& item) {
    if (item.slot >= 0) mark_group(*d.slots, item.slot, d.marker);
    if (item.reset) reset_scrn();
}

void send_item(const MenuItemDef& item) {
    r8::send(item.command);
    if (item.status_request) {
        r8::send(r8::cmd::kStatusRequest);
        poll_rad();
    }
}

void run_menu(int index) {
    const MenuDef& d = kMenuTable[index];
    MenuRecords& m = records_of(index);
    if (!open_menu(m)) return;

    if (!d.idle_pass_through) {
        key_pass_through();
        CheckStatus();
    }
    for (;;) {
        if (d.idle_pass_through) {
            // The peek sleeps in the pump until something happens.
            while (kbd::peek_key_or_sleep() == 0) {
                key_pass_through();
                CheckStatus();
            }
        }
        int sel = get_selection(m.w);
        if (sel < 0) {
            close_menu(m);
            if (d.one_pick) show_cursor();
            return;
        }
        if (sel >= d.count) {  // no such item: nothing to send
            if (!d.one_pick) continue;
            close_menu(m);
            return;
        }
        const MenuItemDef& item = d.items[sel];
        apply(d, item);
        if (d.one_pick) {
            close_menu(m);
            send_item(item);
            return;
        }
        send_item(item);
    }
}

void run_menu(Menu menu) {
    for (int i = 0; i < kMenus; ++i)
        if (kMenuTable[i].menu == menu) return run_menu(i);
}

}  // namespace

void power() { run_menu(Menu::kPower); }
void bandwidth() { run_menu(Menu::kBandwidth); }
void modemenu() { run_menu(Menu::kMode); }
void agcmenu() { run_menu(Menu::kAgc); }
void gainmenu() { run_menu(Menu::kGain); }
void blankermenu() { run_menu(Menu::kBlanker); }
void vfomenu() { run_menu(Menu::kVfo); }
void antmenu() { run_menu(Menu::kAntenna); }
void notchmenu() { run_menu(Menu::kNotch); }
void synchromenu() { run_menu(Menu::kSynchro); }

void step() {
    key_pass_through();
    CheckStatus();
    r8::send(r8::cmd::kStep);
    poll_rad();
}

}  // namespace rxpanel
