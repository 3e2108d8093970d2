// ALT-S: the program lets go of the receiver until the space bar.  Screen
// positions.
#include "suspend.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "pc/keyboard.h"
#include "serial/cport.h"
#include "cursor_text.h"
#include "panel_layout.h"
#include "startup.h"
#include "status_poll.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {
constexpr int kMessageCol = 21;  // screen columns 21-59 of the bottom border
const std::string kBorderLine(40, static_cast<char>(kRule));
constexpr std::uint8_t kMessageAttribute = 0x1E;  // yellow on blue

void restore_border() { put_text_at(kMessageCol, kStatusRow, kFrameAttribute, kBorderLine); }
}  // namespace

void re_open(Panel& panel) {
    // Only the space bar resumes: an extended key's scan code is part of
    // that key (ALT-D's scan code 32 is not the space bar).
    for (;;) {
        const std::uint16_t word = kbd::read_key();
        if (!kbd::is_extended(word) && (word & 0xFF) == ' ') break;
    }
    Reinit(panel);
    r8::rx_flush();
    ComFlushTx();
    std::fflush(nullptr);
    restore_border();
    draw_port_note(panel);
    r8::send(r8::cmd::kStatusRequest);
    poll_rad(panel);
}

void suspend_link(Panel& panel) {
    put_text_at(kMessageCol, kStatusRow, kMessageAttribute, " PROGRAM SUSPENDED-SPACEBAR TO RESTORE ");
    r8::close_port();
    re_open(panel);
    draw_port_status(panel);
    restore_border();
    draw_port_note(panel);  // it may reach under the border put back
}

}  // namespace rxpanel
