// Hardware scrolling through the CRT controller (EGA/VGA).  Addresses count
// characters from the start of video memory.
#pragma once

namespace winlib {

void set_start_addr(unsigned addr);
void smooth_scroll(int lines, int step);
void set_pel_pan_(int pels);
void smooth_pan(int pels, int step);
int set_logical_screen_width(unsigned width);
void set_line_compare(int line);

}  // namespace winlib
