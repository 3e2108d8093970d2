// The text window library: the screen and its adapters, direct output at
// screen positions, overlapping windows, virtual screens and scrolling,
// popup menus, data-entry fields, the keyboard, the timer-tick hook and the
// on-screen clock.  One header for all of its records and operations.
//
// The library talks to the PC only through the substitute machine of
// screen/pc.h: the BIOS services int10()/int16(), the BIOS data area by
// peek/poke, video memory through "far" pointers (plain pointers into
// pc_memory()), the adapter ports through inp/outp, and the 1Ch vector.
//
// Everything lives in namespace winlib and is made visible to the program by
// the using-directive at the end, so the library's names read as the
// program's own.  Where another header has the same name (POSIX pause() in
// <unistd.h>), qualify it: winlib::pause.  For the same reason a global of
// the program must not be named like a record type (border, shadow,
// format, colors): the name would be ambiguous.
//
// Coordinates: screen positions count from 0 at the top-left cell; window
// positions from 0 at the window's outer corner, decorations included;
// working-area positions from the first cell inside border and shadow.
// Results: 0 success, -1 failure or nothing to change; creating operations
// return an identifier 1-254, or -1 (no memory for the record), -2 (no
// memory for the cells), -3 (no free identifier).
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace winlib {

// A cell: character (code page 437) low, attribute high.  Attribute =
// background * 16 + foreground; bit 7 blinks while blinking is on.
using cell_t = std::uint16_t;

// "far" pointers: plain pointers into pc_memory().
using far_ptr = std::uint8_t*;

// Handlers called from the timer tick (no arguments, nothing returned).
using tick_handler = void (*)();

// ============================================================== screen and video

struct screen_descriptor {
    std::uint16_t cols;
    std::uint16_t rows;
    std::uint16_t regen_len;        // bytes of one display page
    std::uint16_t active_page;      // page shown on the monitor
    std::uint16_t old_active_page;  // for the caller; the library leaves it
    std::uint16_t write_page;       // page the library writes into
    std::uint16_t old_write_page;   // for the caller; the library leaves it
    std::uint16_t logical_width;    // characters per row as the CRTC counts them
    std::uint16_t a_start;          // lowest start address for backward smooth scrolling
    std::uint16_t start_addr;       // current CRT start address, in characters
    std::uint16_t left_edge;        // horizontal panning is at the left end of a row
    std::uint16_t right_edge;       // ... at the right end
};

struct video_descriptor {
    int mode;
    unsigned mono;
    unsigned analog;
    unsigned on;
    unsigned display;
    unsigned blink;
    unsigned ev_active;
    unsigned color;
    unsigned ecd;
    unsigned ram;                   // KB of EGA/VGA memory
    int char_ht;
    int char_wi;
    int csize;                      // cursor shape start << 8 | end; 0 while hidden
    far_ptr base;                   // start of video memory for the mode
    far_ptr w_addr;                 // first cell of the write page
    far_ptr a_addr;                 // first cell of the active page
    unsigned end_of_buffer;         // upper bound of the start address (forward scrolling)
    int hpel;
    int vpel;
    unsigned isr;                   // input-status port, 3BAh or 3DAh
    unsigned crtc;                  // CRTC index port, isr - 6
    unsigned old_mode;
    int old_adapter;                // for the caller; the library leaves it
};

struct color_graphics_adapter {
    std::uint16_t present;
    std::uint16_t active;
};

struct hercules_graphics_adapter {
    std::uint16_t present;
    std::uint16_t active;
    std::uint16_t ramfont;
};

struct video_graphics_array {
    std::uint16_t present;          // the display-combination service exists
    std::uint16_t active;           // a VGA or MCGA drives the display
    std::uint16_t ps2;              // a VGA-class display was reported
    std::uint16_t ps2_30;           // an MCGA-class display was reported
    std::uint16_t unknown;          // display code FFh was reported
};

struct ega_palette {
    std::uint8_t color[16];
};

// One mode entry of the video parameter table, as kept in RAM.
struct ega_parmtable {
    std::uint8_t cols;
    std::uint8_t rows;
    std::uint8_t pels;
    std::uint16_t page_len;
    std::uint8_t seq[4];
    std::uint8_t misc;
    std::uint8_t crt[25];
    ega_palette* palette;           // the mode's entry of ega.a_palette
    std::uint8_t mode_ctl;
    std::uint8_t overscan;
    std::uint8_t color_plane;
    std::uint8_t hrz_panning;
    std::uint8_t graph_parms[9];
};

inline constexpr int kEgaModeEntries = 23;

struct enhanced_graphics_adapter {
    std::uint16_t present;
    std::uint16_t active;
    ega_parmtable* p_egaparms;      // RAM copy of the parameter table; NULL until get_egaparms
    ega_palette a_palette[kEgaModeEntries];
    ega_palette szero;              // sixteen zeros
    far_ptr a_egaptrs[7];           // the library's copy of the save-pointer table
    far_ptr old_save_ptr;           // save-pointer table replaced by get_egaparms; NULL if none
};

// The screen state found by the last init_video.
struct startup_config {
    int equipment;
    int mode;
    int rows;
    int cols;
    int cursor_row;
    int cursor_col;
    int cursor_top;
    int cursor_bot;
    int page;
    int regen_len;
    std::uint8_t palette[16];       // saved by video_off on an EGA, given back by video_on
};

extern screen_descriptor screen;
extern video_descriptor video;
extern color_graphics_adapter cga;
extern color_graphics_adapter mda;
extern color_graphics_adapter pga;
extern hercules_graphics_adapter hga;
extern video_graphics_array vga;
extern enhanced_graphics_adapter ega;
extern startup_config startup;

// Output paths: BIOS character services, or retrace-synchronised stores
// (for a CGA), or plain stores.  Set by the application, read by the library.
extern int BIOS;
extern int SNOW;

// Colour variables (monochrome values on a monochrome display).
extern std::uint8_t black, blue, green, cyan, red, magenta, brown, white, grey;
extern std::uint8_t lblue, lgreen, lcyan, lred, lmagenta, yellow, light, lwhite;
extern std::uint8_t bright, blink;

// Adapter detection and initialisation.
int init_video();
int get_video_adapter();
int hercules_present();
int ramfont_support_found();
int set_hercules_config(int value);
int get_startup_config_();
int video_mode(int mode);
int init_colors();

// Screen, cursor and pages.
int cls(int fc, int bc);
int set_absolute_cursor_size(int top, int bot, int absolute);
int get_cursor_size();
int get_cursor_position(int* col, int* row);
int get_cursorx_position(int* col, int* row, int page);
int cursor(int col, int row);
int cursorx(int col, int row, int page);
int curs(int on);
int set_write_page(int page);
int set_active_page(int page);

// EGA/VGA palette and parameter table.
int init_palette();
int get_palette_(far_ptr dst, int entry);
int load_palette(int entry);
int set_color(int value, int index, int entry);
int load_color(int value, int index, int entry);
int get_egaparms();
int reset_saveptr();

// Capture, give back, blanking.
int preserve_screen(int width, int height);
int restore_video();
int video_off();
int video_on();

// Small helpers.
int isinset_(const int* set, int value);
int cvrt_(char* buf, int n);

// Direct output at screen positions (write page).
void prints(int col, int row, int fc, int bc, const char* s);
void printsf(int col, int row, int fc, int bc, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
void printc(int col, int row, int fc, int bc, int ch);
void clear_box(int left, int top, int right, int bottom, int fc, int bc, int ch);

// Cell output and input through the BIOS video service (cursor of the write page).
void bios_putc(cell_t cell);
void bios_puts(const cell_t* p);                         // up to the 0 cell
void bios_write(int col, int row, const cell_t* p, int n);
void bios_writec(int col, int row, cell_t cell);
void bios_gets(cell_t* p);                               // up to and with a 0 cell
void bios_read(char* buf, int n);

// Retrace-synchronised output and input.
void snow_writec_(far_ptr addr, cell_t cell);
int snow_write_(far_ptr addr, const cell_t* p, int n);
void snow_puts_(unsigned offset, int unused, const cell_t* p);
void snow_read_(char* buf, const std::uint8_t* addr, int n);

void blink_state(int on);
int get_char_ht();

// Internal cell access shared by the layers.  store_cell_/load_cell_ touch
// video memory through a far pointer and never reach outside the PC's
// memory; put_cell_ writes one cell at a screen position of the write page
// on the output path that BIOS and SNOW choose.
void store_cell_(far_ptr addr, cell_t cell);
cell_t load_cell_(const std::uint8_t* addr);
void put_cell_(int col, int row, cell_t cell);

// ============================================================== windows

struct vsdb;        // VSCREEN, virtual screens
struct popup_menu;  // POPUP, popup menus

struct colors {
    int fc, bc;          // working area
    int hchfc;           // hot characters of menu items
    int bfc, bbc;        // selection bar
    int icfc, icbc;
};

struct border {
    unsigned fc, bc;
    unsigned hch, vch;   // selectors of the horizontal and vertical lines
};

struct shadow {
    int type;            // 1-4: the sides that carry the shadow
    unsigned color;      // attribute of the shadow cells
    unsigned ch;         // shadow character
};

// The text format vs_putc follows.
struct format {
    int f_raw;
    int tabsize;
    int f_eol;
    int bspace;
    int case_use;
    int cntrls[33];      // 0-31 control characters, 32 for DEL
};

struct wdb {
    cell_t* ptr;                 // width x height cells, row by row
    unsigned width;
    unsigned height;
    int sfcol, sfrow;            // screen position of the first cell
    int slcol, slrow;            // ... of the last cell
    int spos;                    // byte offset of the first cell in a page
    int priority;                // 0 while not displayed; 1 top-most .. 255 background
    int id;                      // 1-254
    cell_t* p_wbuf;              // first cell of the working area within ptr
    unsigned bw, bh;             // working area size
    int inc;                     // decoration cells across: border 2, shadow 1
    unsigned cursor_col;         // cursor in the working area
    unsigned cursor_row;
    int cursor_top, cursor_bot;
    colors* p_colors;
    border* p_border;
    shadow* p_shadow;
    format* p_format;
    vsdb* p_vs;
    popup_menu* p_popup;
    std::uint8_t on_page[16];    // level on each display page (0: not shown)
    char* fname;                 // heap string released with the window (malloc/strdup)
};

using WINDOW = wdb;
using COLORS = colors;
using BORDER = border;
using SHADOW = shadow;
using FORMAT = format;

inline constexpr int kMaxWindows = 254;
inline constexpr int kBackgroundLevel = 255;
inline constexpr int kMatrixRows = 50;
inline constexpr int kMatrixCols = 132;

extern WINDOW* w_chain[256];        // by identifier; 1-254 used
extern WINDOW* w_priority[256];     // by level; 1 top-most, 255 background
extern int w_top;                   // largest level in use apart from 255
extern std::uint8_t s_matrix[kMatrixRows][kMatrixCols];  // owner of each screen cell
extern WINDOW* W0;                  // background window

int create_window(WINDOW** pw, int width, int height);
void free_window_memory(WINDOW** pw);
int display_window(WINDOW* w, int col, int row, int priority);
int hide_window(WINDOW* w);
void border_window(WINDOW* w, BORDER* b, int hch, int vch, int fc, int bc);
int shadow_window(WINDOW* w, SHADOW* s, int type, int color, int ch);
void clear_window(WINDOW* w, COLORS* c, int fc, int bc, int ch);
void recolor_window(WINDOW* w, int fc, int bc);
void w_printc(WINDOW* w, int col, int row, int fc, int bc, int ch);
void w_prints(WINDOW* w, int col, int row, int fc, int bc, const char* s);
void w_printsf(WINDOW* w, int col, int row, int fc, int bc, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
void w_cursor(WINDOW* w, int col, int row);
void w_write_(WINDOW* w);
void w_writer_(WINDOW* w, int row);
void w_writec_(WINDOW* w, int col, int row);
void update_ownership_(WINDOW* w, int priority, int show);
// Six characters: top-left, horizontal, top-right, vertical, bottom-right,
// bottom-left; static storage rebuilt by every call.
std::uint8_t* select_boxchar_(int hch, int vch);

// ============================================================== keyboard, timer hook, clock

struct tsr_clock {
    WINDOW* p_win;               // window that shows the clock
    cell_t* addr;                // first clock cell in the window's buffer
    far_ptr saddr;               // first clock cell in the active page
    unsigned num;                // slot in a_isrs
    unsigned w_row;              // window row of the clock
    int att;
    int display;
    std::uint32_t alarm_time;
    unsigned alarm_armed;
    unsigned alarm_now;
    std::uint32_t start_time;    // tick count at installation
    tick_handler isr;
    tick_handler old_int1Ch;
};

using CLOCK = tsr_clock;

using delay_fn = void (*)(double seconds);

extern int enhanced_kbd_found;      // use 10h-12h; nothing sets it
extern delay_fn pause;              // the application's delay hook (bios_delay)

extern tick_handler a_isrs[3];      // installed tick handlers; NULL: free
extern InterruptHandler old_int1C;  // previous 1Ch vector; NULL while not hooked

extern char clock_atime[9];         // "hh:mm:ss"
extern char* p_clock_atime;
extern CLOCK* p_clock;              // the clock isr_clock_ shows

int bios_kbd(int fn);
int bios_key(int fn);
int kbd_state_(int fn, int mask);
int key_ready();
int clear_kbd();
int inkey();
int get_key(int* scan, int* ch);
int return_keyinfo();

int install_int1c_(WINDOW* w, CLOCK** pc, int col, int row, int fc, int bc, tick_handler isr);
void deinstall_int1c_(CLOCK* c);
void isr_clock_();

void bios_delay(double x);

// ==== virtual screens, scrolling, popup menus, data-entry fields (begin) ====

// -------------------------------------------------------------- virtual screens
// Virtual-screen coordinates: column and row from 0 at the first cell.

struct field;  // FIELD, data-entry fields

struct vsdb {
    cell_t* p_buf;               // width x height cells, row by row
    unsigned width;
    unsigned height;
    cell_t* vbegin;              // not used by the library
    int wfcol;                   // virtual column shown in the working area's first column
    int wfrow;                   // virtual row shown in its first row
    int id;                      // 1-254
    colors* p_colors;            // used by the clearing operations; NULL until given
    wdb* p_win;                  // window showing it (w_load_vs); NULL until then
    field* pf;                   // not used by the library
    unsigned cursor_col;         // where vs_putc stores the next character
    unsigned cursor_row;
    int cursor_top, cursor_bot;  // not used by the library
    format* p_format;            // followed by vs_putc
    char* fname;                 // NULL
};

using VSCREEN = vsdb;

inline constexpr int kMaxVirtualScreens = 254;
extern VSCREEN* vs_chain[256];      // by identifier; 1-254 used

int create_virtual_screen(VSCREEN** pvs, int width, int height);
// Releases a virtual screen and its identifier; a window showing it is
// left without one.  *pvs becomes NULL.  NULL or *pvs NULL does nothing.
void free_virtual_screen(VSCREEN** pvs);
int w_load_vs(WINDOW* w, VSCREEN* vs, int col, int row);
void clear_virtual_screen(VSCREEN* vs, COLORS* c, int fc, int bc, int ch);
void vs_clear(VSCREEN* vs, COLORS* c, int left, int top, int right, int bottom, int fc, int bc,
              int ch);
int vs_printc(VSCREEN* vs, int col, int row, int fc, int bc, int ch);
int vs_prints(VSCREEN* vs, int col, int row, int fc, int bc, const char* s);
int vs_printsf(VSCREEN* vs, int col, int row, int fc, int bc, const char* fmt, ...)
    __attribute__((format(printf, 6, 7)));
int vs_putc(VSCREEN* vs, int fc, int bc, int ch);
void vs_cursor(VSCREEN* vs, int col, int row);
int isdisplayed_(VSCREEN* vs, int col, int row);
void vs_writec_(VSCREEN* vs, int col, int row);

// Window scrolling and panning (working-area coordinates).
int scroll_window(WINDOW* w, int n, int fc, int bc);
int pan_window(WINDOW* w, int n);

// Hardware scrolling through the CRT controller (EGA/VGA).
void set_start_addr(unsigned addr);
void smooth_scroll(int lines, int step);
void set_pel_pan_(int pels);
void smooth_pan(int pels, int step);
int set_logical_screen_width(unsigned width);
void set_line_compare(int line);

// -------------------------------------------------------------- popup menus

using MENU_TEXT = const char*;      // one item text

// Key bindings: BIOS key words, 0 where none is wanted.
struct menu_keys {
    int topkey;
    int bottomkey;
    int upkey;
    int downkey;
    int selectkey;
    int pgupkey;                 // virtual-screen menus only
    int pgdnkey;
    int user_key1;
    int user_key2;
    const int* exitkeys;         // ended by 0
    int left_key, right_key, bol_key, eol_key, nw_key, pw_key;  // fields
    int delete_key;              // not consulted
};

using MENU_KEYS = menu_keys;

struct popup_menu {
    COLORS* p_colors;            // fc, bc items; hchfc hot characters; bfc, bbc bar
    BORDER* p_border;            // NULL: no frame
    SHADOW* p_shadow;            // NULL: no shadow
    MENU_KEYS* p_keys;
    int tfc, tbc;                // title colours
    unsigned tcol;               // title column, window coordinates
    const char* title;           // NULL: none
    int bch;                     // fill of the working area
    MENU_TEXT* text;             // item texts, ended by NULL
    unsigned max_item;           // last item index (set by create_popup_menu)
    unsigned nod;                // item rows shown (set by create_popup_menu)
    const int* hchar;            // hot-character position per item, -1 none; NULL: none at all
};

using POPUP = popup_menu;

using popup_handler = int (*)(WINDOW* w, int key);

extern unsigned lastkey;            // last key word read by get_selection or edit_field
extern int ERROR_KEY;               // 1 once get_selection returned an unbound key
extern popup_handler p_user_popup1;
extern popup_handler p_user_popup2;

int create_popup_menu(WINDOW** pw, POPUP* pop, VSCREEN** pvs, int width, int height);
int get_selection(WINDOW* w);
int select_item(WINDOW* w, int row);
void add_select_bar(WINDOW* w, int fc, int bc, int row);
void remove_select_bar(WINDOW* w, int fc, int bc);
int popup_def_(POPUP* pop, int op, int code, int value);

// -------------------------------------------------------------- data-entry fields

// Position codes of a field's frame string.
inline constexpr char kPosFixed = '0';       // a template character outside items
inline constexpr char kPosItemStart = '1';   // first entry position of an item
inline constexpr char kPosItemMore = '2';    // further entry position of an item

inline constexpr int kFieldMaxPositions = 131;
inline constexpr int kFieldBufferSize = 132;

using field_handler = int (*)(field* f, int* key);

struct field {
    VSCREEN* pvs;                // NULL until vs_load_field
    int id;
    unsigned col;                // virtual-screen column of position 0
    unsigned row;
    int len;                     // positions, fixed and entry
    int ccol;                    // cursor position 0 .. len - 1
    COLORS* pc;                  // fc, bc: the field's colours
    int bch;                     // blank character (clear_field)
    int secret;                  // 0, or shown in place of every character
    const int* a_n;              // neutral keys, ended by 0
    const int* a_keys;           // keys for p_uentry / p_uexit, ended by 0; NULL: none
    field_handler p_uerr;        // refused characters
    field_handler p_uentry;
    field_handler p_uexit;
    char* template_;             // own copy of the template
    char* literal;               // display text: len characters and a NUL
    char* frame;                 // position codes: len characters, one more, a NUL
    MENU_KEYS* p_keys;
    field* prev;
    field* next;
    int lastkey;                 // last key word read; the exit key after edit_field
    int used;                    // one past the last position in use, at most len - 1
};

using FIELD = field;

int create_field(FIELD** pf, COLORS* pc, const int* a_n, const int* a_keys, int id,
                 const char* tmpl);
int vs_load_field(FIELD* f, VSCREEN* vs, int col, int row);
int edit_field(FIELD* f, int fc, int bc, int ch, int n);
int get_field(FIELD* f, char* buf);
void free_field_memory(FIELD** pf);
int init_field(FIELD* f, const char* s);
int clear_field(FIELD* f, int fc, int bc, int ch);
int recolor_field(FIELD* f, int fc, int bc, int ch);
int parse_field(FIELD* f, char* buf, int n);
int field_def(FIELD* f, int op, int code, int value);
int f_cursor(FIELD* f, int pos, int n);
int f_putc_(FIELD* f, int fc, int bc, int ch);
void adjust_cursor_size_();
int in_set_(const char* set, int ch);
int isneutral_(const int* list, int key);

// ==== (end) ====

}  // namespace winlib
