// The closing screen: drawn on display page 1 while page 0 is still shown,
// then rolled into view by the hardware scroll on an EGA or a VGA, or shown
// by making page 1 the active page on the other adapters; it stays until a
// key is pressed.
//
// Coordinates: screen positions of page 1.
#include "closing_screen.h"

#include <array>
#include <string>
#include <string_view>

#include "pc/keyboard.h"
#include "pc/console.h"
#include "panel_layout.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kBannerWidth = 74;
constexpr int kCreditWidth = 51;

// The banner's picture: "#" full block, "_" lower half, "^" upper half,
// "[" left half.
constexpr std::array<std::string_view, 5> kBanner{{
    " ##  _#^   _#####_   ######_   ##   ##    _###_    ##_  ##   #######      ",
    " ## _#^    ##   ##   ##   ##   ##   ##   ##   ##   ###_ ##   ##           ",
    " ####[     ##   ##   ######^   ^#_ _#^   #######   ##^#_##   #####[       ",
    " ## ^#_    ##   ##   ##  ^#_    ^#_#^    ##   ##   ## ^###   ##           ",
    " ##  ^#_   ^#####^   ##   ##     ^#^     ##   ##   ##  ^##   #######      ",
}};
constexpr int kBannerRow = 1;

struct BlockGlyph {
    char picture;
    char code;  // code page 437
};
constexpr std::array<BlockGlyph, 4> kBlocks{{
    {'#', static_cast<char>(0xDB)},
    {'_', static_cast<char>(0xDC)},
    {'^', static_cast<char>(0xDF)},
    {'[', static_cast<char>(0xDD)},
}};

struct TitleLine {
    int row;
    std::string_view text;
    bool credit;  // yellow credit line, else bright white
};
constexpr std::array<TitleLine, 9> kTitleLines{{
    {7, " ** KORVANE **  ", false},
    {8, "                 (version 2.0)                     ", false},
    {14, "  Control panel for the Drake R8 receiver over a   ", true},
    {15, "  serial line: live status, settings, frequency,   ", true},
    {16, "  memory channels, a station log and a help page.  ", true},
    {17, "    Screen, windows, fields and serial kit are     ", true},
    {18, "         the program's own, for Linux.             ", true},
    {20, "         73 and good listening from KORVANE        ", true},
    {23, "Press Any Key to Continue", false},
}};

// The rows and lines keep the widths the closing screen is laid out for.
constexpr bool widths_hold() {
    for (auto row : kBanner)
        if (row.size() != kBannerWidth) return false;
    for (const auto& line : kTitleLines)
        if (line.credit && line.text.size() != kCreditWidth) return false;
    return true;
}
static_assert(widths_hold(), "banner rows are 74 characters, credit lines 51");

// A banner row in the PC's block characters.
std::string block_text(std::string_view picture) {
    std::string out(picture);
    for (char& c : out)
        for (const auto& g : kBlocks)
            if (c == g.picture) c = g.code;
    return out;
}

}  // namespace

// The closing screen's texts, centred on the write page.
void print_title() {
    // On a monochrome display red and blue are both black: the banner would
    // not show, so it is bright there.
    const int banner_fc = video.mono ? lwhite : red;
    for (int i = 0; i < static_cast<int>(kBanner.size()); ++i)
        prints(-1, kBannerRow + i, banner_fc, blue, block_text(kBanner[i]).c_str());
    const std::string rule = std::string(kBannerWidth, static_cast<char>(kRule)) + " ";
    prints(-1, 6, lwhite, blue, rule.c_str());
    for (const auto& line : kTitleLines)
        prints(-1, line.row, line.credit ? yellow : lwhite, blue, std::string(line.text).c_str());
}

// Shows the closing screen until a key is pressed, then gives the start-up
// video mode back.
void r8final() {
    init_video();
    set_absolute_cursor_size(0, 0, 0);
    cls(white, black);
    set_write_page(1);
    blink_state(0);
    clear_box(0, 0, 79, 24, blue, blue, ' ');
    print_title();

    // The display starts 48 cells into video memory, about a screen before
    // page 1, and rolls up until page 1 fills it.  The preset row scan is 0
    // since the last mode set; the library's copy may still hold the end of
    // an earlier scroll.
    video.vpel = 0;
    set_start_addr(48);
    if (ega.active) {
        smooth_scroll(350, 6);
    } else if (vga.active) {
        smooth_scroll(400, 6);
    } else {
        // No hardware scroll here: show the page itself, so the operator
        // sees what the key is asked for.
        set_active_page(1);
    }

    kbd::read_key();
    restore_video();
    // The library writes where the shown page is again.
    set_write_page(startup.page);
}

}  // namespace rxpanel
