// The help page of F1 and the frame that start-up draws around the
// frequency group.
//
// Coordinates: window positions of the help window w20 (80 x 25 at screen
// (0, 0), so they equal screen positions); screen positions for my_box.
#include <array>
#include <memory>
#include <new>
#include <string_view>

#include "rxpanel.h"
#include "pc/console.h"

using namespace winlib;

namespace {

struct HelpLine {
    int col;  // -1 centres
    int row;
    const char* text;
};

// 0x18 and 0x19 are the PC's up and down arrows.
constexpr std::array<HelpLine, 22> kHelpPage{{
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
    {-1, 24, "PRESS ANY KEY TO EXIT THIS SCREEN"},
}};

WINDOW* w20 = nullptr;
BORDER b20;
COLORS c20;

// Box characters in the order select_boxchar_ gives them.
enum BoxChar { kTopLeft, kHorizontal, kTopRight, kVertical, kBottomRight, kBottomLeft };

// The row buffer of the snow and BIOS paths: 265 bytes, room for 131 cells
// and the closing 0 cell.
constexpr int kRowBufferBytes = 265;
constexpr int kMaxFrameCols = (kRowBufferBytes - 2) / 2;

}  // namespace

// F1: the help page over the whole screen until a key is pressed.
void r8help() {
    init_video();
    if (cga.active) SNOW = 1;
    curs(0);
    preserve_screen(80, 25);

    // Made for this showing and released after it, so repeated F1 neither
    // fills the window table nor grows the heap.  Without it there is no
    // page to show and nothing to wait for.
    if (create_window(&w20, 80, 25) <= 0) {
        if (w20 != nullptr) free_window_memory(&w20);
        curs(1);
        return;
    }
    border_window(w20, &b20, 'd', 'd', yellow, blue);
    clear_window(w20, &c20, white, blue, -1);
    for (const auto& line : kHelpPage) w_prints(w20, line.col, line.row, bright + white, blue, line.text);
    display_window(w20, 0, 0, 1);

    // The page closes at the first key code.  An extended key's second code
    // is taken too: as a letter it would reach the key loop and open a menu
    // (Down is "P", Home "G", Ins "R", F7 "A").
    if (getch() == 0) getch();

    hide_window(w20);
    free_window_memory(&w20);
    curs(1);
}

// A frame straight into screen memory on the current output path; the
// inside is not touched.  0, or -1 when the row buffer cannot be had.
std::int16_t my_box(std::uint16_t fcol, std::uint16_t frow, std::uint16_t lcol, std::uint16_t lrow, std::uint16_t h,
                    std::uint16_t v, std::uint16_t fcolor, std::uint16_t bcolor) {
    const std::uint8_t* box = select_boxchar_(h, v);
    const std::array<std::uint8_t, 6> bc{box[0], box[1], box[2], box[3], box[4], box[5]};
    const auto att = static_cast<cell_t>(((bcolor * 16 + fcolor) & 0xFF) << 8);
    auto cell = [att](std::uint8_t ch) { return static_cast<cell_t>(att | ch); };
    const int width = lcol - fcol + 1;

    if (!BIOS && !SNOW) {
        auto* page = reinterpret_cast<cell_t*>(video.w_addr);
        auto at = [&](int col, int row) -> cell_t& { return page[row * screen.cols + col]; };
        for (int c = fcol + 1; c < lcol; ++c) at(c, frow) = at(c, lrow) = cell(bc[kHorizontal]);
        at(fcol, frow) = cell(bc[kTopLeft]);
        at(lcol, frow) = cell(bc[kTopRight]);
        at(fcol, lrow) = cell(bc[kBottomLeft]);
        at(lcol, lrow) = cell(bc[kBottomRight]);
        for (int r = frow + 1; r < lrow; ++r) at(fcol, r) = at(lcol, r) = cell(bc[kVertical]);
        return 0;
    }

    if (width > kMaxFrameCols) return -1;
    std::unique_ptr<cell_t[]> rowbuf(new (std::nothrow) cell_t[kRowBufferBytes / 2 + 1]());
    if (!rowbuf) return -1;
    cell_t* cells = rowbuf.get();
    cells[0] = cell(bc[kTopLeft]);
    for (int i = 1; i < width - 1; ++i) cells[i] = cell(bc[kHorizontal]);
    cells[width - 1] = cell(bc[kTopRight]);
    cells[width] = 0;

    if (BIOS) {
        const cell_t side[2] = {cell(bc[kVertical]), 0};
        auto put = [](int col, int row, const cell_t* p) {
            cursorx(col, row, screen.write_page);
            bios_puts(p);
        };
        put(fcol, frow, cells);
        cells[0] = cell(bc[kBottomLeft]);
        cells[width - 1] = cell(bc[kBottomRight]);
        put(fcol, lrow, cells);
        for (int r = frow + 1; r < lrow; ++r) {
            put(fcol, r, side);
            put(lcol, r, side);
        }
        return 0;
    }

    auto addr = [](int col, int row) { return video.w_addr + (row * screen.cols + col) * 2; };
    snow_write_(addr(fcol, frow), cells, width);
    cells[0] = cell(bc[kBottomLeft]);
    cells[width - 1] = cell(bc[kBottomRight]);
    snow_write_(addr(fcol, lrow), cells, width);
    for (int r = frow + 1; r < lrow; ++r) {
        snow_writec_(addr(fcol, r), cell(bc[kVertical]));
        snow_writec_(addr(lcol, r), cell(bc[kVertical]));
    }
    return 0;
}
