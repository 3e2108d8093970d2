// The screen and video layer: the screen and video records, the adapter
// records, the colour variables, the output-path flags, initialisation,
// the video mode, cursor and pages, capture of the screen into the
// background window, blanking and the blink switch.  Screen coordinates,
// 0-based, column first.
//
// The library reaches the PC only through the substitute machine of
// pc/pc.h: the BIOS services int10()/int16(), the BIOS data area by
// peek/poke, video memory through "far" pointers (plain pointers into
// pc_memory()), the adapter ports through inp/outp, and the 1Ch vector.
#pragma once

#include <cstdint>

#include "winlib/cell.h"

namespace winlib {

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
// (for a CGA), or plain stores.  Set by the application; write_cells
// (cell_output.h) alone picks the path by them.
extern int BIOS;
extern int SNOW;

// Colour variables (monochrome values on a monochrome display).
extern std::uint8_t black, blue, green, cyan, red, magenta, brown, white, grey;
extern std::uint8_t lblue, lgreen, lcyan, lred, lmagenta, yellow, light, lwhite;
extern std::uint8_t bright, blink;

// Initialisation.
int init_video();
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

// Capture, give back, blanking.
[[nodiscard]] int preserve_screen(int width, int height);
int restore_video();
int video_off();
int video_on();

void blink_state(int on);
int get_char_ht();

}  // namespace winlib
