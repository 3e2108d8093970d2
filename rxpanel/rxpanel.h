// rxpanel: the control panel of the receiver.  The program's shared statics
// and routines; every part of the program includes this header.
//
// Coordinates: screen positions (column, row) from 0 at the top-left cell;
// window positions from 0 at a window's outer corner; console text-cursor
// positions (gotoxy) from 1.  Window position (c, r) of w2 is screen
// position (c, r + 3).
#pragma once

#include <cstdint>
#include <span>

#include "link/check_status.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/receive_queue.h"
#include "link/status_record.h"
#include "winlib/winlib.h"

// ==== statics shared by the program's parts

extern winlib::WINDOW* w1;      // title window, 79 x 3 at (0, 0), priority 1
extern winlib::WINDOW* w2;      // panel window, 79 x 22 at (0, 3), priority 2
extern winlib::BORDER b1, b2;
extern winlib::COLORS c1, c2;
// The clock in w1 is the library's p_clock (winlib::p_clock), installed by
// install_int1c_(w1, &p_clock, ...).

extern char in_dat[r8::kStatusBufferSize];  // the last full status record, NUL-ended
extern std::int16_t memch[3];                // ALT-L: the two channel digit characters

// The bottom border row of w2 doubles as a status line.
inline constexpr int kStatusRow = 24;         // screen row
inline constexpr int kPromptCol = 40;         // menus' and memory mode's prompts
inline constexpr int kPanelTop = 3;           // screen row of w2's window row 0

// The indicator mark and a cleared slot, both yellow on blue.
inline constexpr char kMark = 0x04;
inline constexpr char kNotchMenuMark = static_cast<char>(0xF9);
inline constexpr std::uint8_t kRule = 0xC4;   // single horizontal line

// Power slots, drawn by the shell and the power menu, never by the decoder.
inline constexpr int kPowerCol = 33, kPowerOnRow = 7, kPowerOffRow = 8;

// curs(1), and when that leaves the cursor hidden (curs(0) after an
// init_video on a hidden cursor saves the hidden shape), the shape the
// cursor had when the program started.
void show_cursor();

// ==== program shell

// Entry point: arguments, terminal checks, presenter, the run.  Returns the
// exit code (0; 1 without a terminal; 2 for a refused argument).
int rxpanel_main(int argc, char** argv);
// Start-up, key loop until ALT-X, shutdown, on the screen device alone (the
// caller starts a presenter if it wants one).  Returns 0.
int run_panel();
void start_panel();
// One pass of the key loop: reads a key and acts on it.  False once ALT-X
// has shut the program down.
bool key_command();
void shutdown_panel();

void Init();
void Uninit();
void NewParam();
void Reinit();
void re_open();
void switch_port();     // ALT-C
void suspend_link();    // ALT-S, then re_open

// ==== panel slots (screen positions of the character inside each "( )")

struct Slot {
    int col, row;
};
// The slots of one setting, top or left first; slot i shows enumerator i + 1
// of the decoder's value (r8::Mode, r8::Bandwidth, ...).
using SlotGroup = std::span<const Slot>;
namespace slots {
extern const SlotGroup kPower;     // On, Off
extern const SlotGroup kMode;      // AM, FM, CW, RTTY, LSB, USB
extern const SlotGroup kBandwidth; // 6, 4, 2.3, 1.8, 0.5 kHz
extern const SlotGroup kAgc;       // off, slow, fast
extern const SlotGroup kGain;      // off, attn, preamp
extern const SlotGroup kBlanker;   // off, narrow, wide
extern const SlotGroup kVfo;       // a, b
extern const SlotGroup kAntenna;   // 1, 2, third position
extern const SlotGroup kNotch;     // off, on
extern const SlotGroup kSynchro;   // On, Off
}  // namespace slots

// Writes ch into slot `index` and blanks every other slot of the group, in
// table order; index -1 blanks them all.  Straight to the screen, yellow on
// blue.
void mark_group(SlotGroup group, int index, char ch = kMark);

using r8::bios_key_waiting;
using r8::bios_read_key;

// ==== status poll and display

void poll_rad();
void getinfo(const char* record);
void reset_scrn();

// ==== setting menus (keys R M W G P B V S A N Y)

void power();
void modemenu();
void bandwidth();
void agcmenu();
void gainmenu();
void blankermenu();
void vfomenu();
void step();
void antmenu();
void notchmenu();
void synchromenu();

// ==== dialogs (begin) ====
#include <array>
#include <string>
#include <string_view>

// Frequency entry, memory mode and store, station log, help, frame and
// closing screen.
void freq();
void memory();
int mem_ch();            // returns memch[0]
int note();              // returns hide_window's result
char filepoll();
void r8help();
std::int16_t my_box(std::uint16_t fcol, std::uint16_t frow, std::uint16_t lcol, std::uint16_t lrow,
                    std::uint16_t h, std::uint16_t v, std::uint16_t fcolor, std::uint16_t bcolor);
void r8final();
void print_title();

extern char frec[40];      // the frequency entry's seven characters
extern char notes[29];     // the memo: 26 characters and a NUL
extern char in_datf[32];   // the record filepoll logs
inline constexpr const char* kQslLog = "QSL.LOG";

// The one-line entry box at (2, 4) of the frequency, channel and memo
// entries: what it shows, and its records (made on the first opening and
// reused, so repeated openings take no new table entries).
struct EntryBox {
    int width;                   // box and virtual screen, 3 rows
    const char* prompt;          // at virtual (0, 0), yellow on blue
    int field_col;               // virtual column of the field
    const char* tmpl;
    int case_use;                // 21 upper case, 3 letters as typed
    winlib::field_handler on_error;
    winlib::WINDOW* w = nullptr;
    winlib::BORDER b{};
    winlib::COLORS cbox{15, 0, 0, 0, 0, 0, 0};
    winlib::VSCREEN* vs = nullptr;
    winlib::COLORS cvs{};
    winlib::FORMAT form{};
    winlib::FIELD* f = nullptr;
    std::array<int, 3> exits{};  // Esc, Enter
    winlib::MENU_KEYS keys{};
    std::array<int, 4> neutrals{};
};
// Opens the box with an empty field, edits it until Esc or Enter and copies
// the typed characters into typed; the box stays shown.  False (nothing
// edited, nothing left shown) when the box or its field cannot be made.
bool edit_entry_box(EntryBox& box, char* typed);
// " Error " in bright white on red at (10, 8) for 0.3 seconds.
int entry_error_box();
int u_err(winlib::FIELD* f, int* key);
int u_err_mem(winlib::FIELD* f, int* key);
int u_err_note(winlib::FIELD* f, int* key);

void getfileinfo(const char* record);
struct LogStamp {
    int year, month, day, hour, minute, second;
};
// The QSL.LOG line of a record (80 characters, without the line end).
std::string qsl_line(const char* record, const LogStamp& when, const char* memo);
enum class LogResult { kWritten, kOpenFailed, kWriteFailed };
// Appends the line and CR LF in one write; never leaves part of a line.
LogResult append_qsl_line(const char* path, std::string_view line);
// ==== (end) ====
