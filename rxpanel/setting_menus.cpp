// The ten setting menus as one mechanism over a table, and the step key.
// Each menu's popup stands at screen position (3, 4); its prompt stands in
// the bottom frame line from screen column 40.
#include "setting_menus.h"
#include "key_pass_through.h"

#include <array>
#include <cstdint>
#include <string>

#include "pc/keyboard.h"
#include "panel_marks.h"
#include "record_follow.h"
#include "record_wait.h"
#include "setting_screen.h"
#include "startup.h"
#include "status_poll.h"
#include "link/commands.h"
#include "link/record_stream.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

using r8::Setting;

// A menu's items are its setting's values that have a menu word, in slot
// order: their words and hot characters are the panel's
// (setting_screen.h), their commands the catalogue's (link/settings.h).
struct MenuDef {
    Setting setting;
    const char* title;
    unsigned tcol;
    const SlotGroup* slots;
    char marker;
    bool one_pick;           // closes after one pick (power)
    bool idle_pass_through;  // key pass-through while waiting for a key; else once at opening
    bool marks_pick;         // the pick's slot is marked before its command goes out
    bool status_request;     // "RA" CR and the poll follow the command
    std::uint8_t blanking = 0;  // the value that blanks every indicator instead (power off)
};

constexpr int kMenus = static_cast<int>(r8::kSettingCount);
constexpr std::size_t kMaxItems = 6;

// Popup menus, one per setting key.
constexpr auto kPowerOff = static_cast<std::uint8_t>(r8::Power::kOff);
// clang-format off
const std::array<MenuDef, kMenus> kMenuTable{{
    // setting            title              tcol  slots              marker          one    idle   marks  status blanking
    {Setting::kPower,     " POWER ",         1, &slots::kPower,     kMark,          true,  false, true,  true,  kPowerOff},
    {Setting::kBandwidth, " BW ",            2, &slots::kBandwidth, kMark,          false, true,  true,  false},
    {Setting::kMode,      " MODES ",         1, &slots::kMode,      kMark,          false, false, false, true},
    {Setting::kAgc,       " AGC ",           1, &slots::kAgc,       kMark,          false, true,  true,  false},
    {Setting::kGain,      " PREAMP ",        1, &slots::kGain,      kMark,          false, true,  true,  false},
    {Setting::kBlanker,   " NOISE BLANKER ", 1, &slots::kBlanker,   kMark,          false, true,  true,  false},
    {Setting::kVfo,       " VFO ",           1, &slots::kVfo,       kMark,          false, false, true,  true},
    {Setting::kAntenna,   " ANT ",           1, &slots::kAntenna,   kMark,          false, true,  true,  false},
    {Setting::kNotch,     " NOTCH STATUS ",  1, &slots::kNotch,     kNotchMenuMark, false, true,  true,  false},
    {Setting::kSynchro,   " SYNCHRO ",       1, &slots::kSynchro,   kMark,          false, true,  true,  false},
}};
// clang-format on

constexpr int kPopupCol = 3, kPopupRow = 4;
constexpr const char* kPrompt = " Press ESC to exit ";
const std::string kPromptCover(19, static_cast<char>(kRule));

// The library's records of one menu (popup, colours, border, keys, exit
// keys, item texts, hot characters, window), filled from the table for each
// opening; the popup points into them while it is open.
struct MenuRecords {
    POPUP popstruct{};
    COLORS pc{};
    BORDER pb{};
    MENU_KEYS pmk{};
    std::array<int, 2> exits{};
    std::array<MENU_TEXT, kMaxItems + 1> pop{};
    std::array<int, kMaxItems + 1> hchars{};
    std::array<const r8::SettingValue*, kMaxItems> items{};
    int count = 0;
    WINDOW* w = nullptr;
};

void fill_records(MenuRecords& m, int index) {
    const MenuDef& d = kMenuTable[index];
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
    m.count = 0;
    for (std::size_t value = 1; value <= r8::value_count(d.setting) && m.count < static_cast<int>(kMaxItems); ++value) {
        const r8::SettingValue* v = r8::find_value(d.setting, static_cast<std::uint8_t>(value));
        const ValueOnScreen& shown = on_screen(*v);
        if (shown.menu_word.empty()) continue;
        m.items[m.count] = v;
        m.pop[m.count] = shown.menu_word.data();  // a string literal: NUL-terminated
        m.hchars[m.count] = shown.menu_hot;
        ++m.count;
    }
    m.pop[m.count] = nullptr;
    m.hchars[m.count] = -1;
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
}

// A popup that cannot be made is not shown or read from: the menu does
// nothing.
bool open_menu(MenuRecords& m) {
    init_video();
    curs(0);
    if (preserve_screen(80, 25) <= 0) return false;
    m.w = nullptr;
    const int rc = create_popup_menu(&m.w, &m.popstruct, nullptr, 0, 0);
    if (rc < 0 || m.w == nullptr || display_window(m.w, kPopupCol, kPopupRow, 1) != 0) {
        if (m.w) free_window_memory(&m.w);
        return false;
    }
    prints(kPromptCol, kStatusRow, white + bright, blue, kPrompt);
    return true;
}

// The popup is released at every closing, so openings never use up the
// window table or the heap.
void close_menu(Panel& panel, MenuRecords& m) {
    prints(kPromptCol, kStatusRow, white + bright, blue, kPromptCover.c_str());
    draw_port_note(panel);  // the prompt may have stood over its end
    hide_window(m.w);
    free_window_memory(&m.w);
}

bool blanks(const MenuDef& d, const r8::SettingValue& item) { return d.blanking != 0 && item.value == d.blanking; }

void apply(const MenuDef& d, const r8::SettingValue& item) {
    if (d.marks_pick) mark_group(*d.slots, item.value - 1, d.marker);
    if (blanks(d, item)) reset_scrn();
}

void send_item(Panel& panel, const MenuDef& d, const r8::SettingValue& item) {
    r8::send(r8::cmd::setting(item));
    if (d.status_request && !blanks(d, item)) {
        r8::send(r8::cmd::kStatusRequest);
        poll_rad(panel);
    }
}

void run_menu(Panel& panel, int index) {
    const MenuDef& d = kMenuTable[index];
    MenuRecords m;
    fill_records(m, index);
    if (!open_menu(m)) return;

    if (!d.idle_pass_through) key_pass_through();
    // Left after the menu has closed: what it covered is drawn again.
    const FollowRecords follow(panel, FollowRecords::Covers::kBox);
    for (;;) {
        if (d.idle_pass_through) (void)wait_drawing(panel, {.between = key_pass_through, .key_first = true});
        int sel = get_selection(m.w);
        if (sel < 0) {
            close_menu(panel, m);
            if (d.one_pick) show_cursor(panel);
            return;
        }
        if (sel >= m.count) {  // no such item: nothing to send
            if (!d.one_pick) continue;
            close_menu(panel, m);
            return;
        }
        const r8::SettingValue& item = *m.items[static_cast<std::size_t>(sel)];
        apply(d, item);
        if (d.one_pick) {
            close_menu(panel, m);
            send_item(panel, d, item);
            return;
        }
        send_item(panel, d, item);
    }
}

void run_menu(Panel& panel, Setting setting) {
    for (int i = 0; i < kMenus; ++i)
        if (kMenuTable[i].setting == setting) return run_menu(panel, i);
}

}  // namespace

void power(Panel& panel) { run_menu(panel, Setting::kPower); }
void bandwidth(Panel& panel) { run_menu(panel, Setting::kBandwidth); }
void modemenu(Panel& panel) { run_menu(panel, Setting::kMode); }
void agcmenu(Panel& panel) { run_menu(panel, Setting::kAgc); }
void gainmenu(Panel& panel) { run_menu(panel, Setting::kGain); }
void blankermenu(Panel& panel) { run_menu(panel, Setting::kBlanker); }
void vfomenu(Panel& panel) { run_menu(panel, Setting::kVfo); }
void antmenu(Panel& panel) { run_menu(panel, Setting::kAntenna); }
void notchmenu(Panel& panel) { run_menu(panel, Setting::kNotch); }
void synchromenu(Panel& panel) { run_menu(panel, Setting::kSynchro); }

void step(Panel& panel) {
    key_pass_through();
    r8::send(r8::cmd::kStep);
    poll_rad(panel);
}

}  // namespace rxpanel
