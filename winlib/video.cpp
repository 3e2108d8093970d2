// Screen and video layer: adapter detection, mode, pages, cursor, palette,
// blanking.  Screen coordinates, 0-based, column first.
#include "winlib/winlib.h"

namespace winlib {

screen_descriptor screen{};
video_descriptor video{};
color_graphics_adapter cga{};
color_graphics_adapter mda{};
color_graphics_adapter pga{};
hercules_graphics_adapter hga{};
video_graphics_array vga{};
enhanced_graphics_adapter ega{};
startup_config startup{};

int BIOS = 0;
int SNOW = 0;

std::uint8_t black, blue, green, cyan, red, magenta, brown, white, grey;
std::uint8_t lblue, lgreen, lcyan, lred, lmagenta, yellow, light, lwhite;
std::uint8_t bright, blink;

}  // namespace winlib
