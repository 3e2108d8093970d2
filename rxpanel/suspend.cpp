// ALT-S: the program lets go of the receiver until the space bar.  Text
// cursor positions (gotoxy) count from 1.
#include "suspend.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "pc/keyboard.h"
#include "pc/console.h"
#include "serial/cport.h"
#include "panel_layout.h"
#include "startup.h"
#include "status_poll.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/receive_queue.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace {
constexpr int kMessageCol = 22;  // screen columns 21-59 of the bottom border
const std::string kBorderLine(40, static_cast<char>(kRule));

void restore_border() {
    textattr(0x1F);
    gotoxy(kMessageCol, 25);
    cputs(kBorderLine.c_str());
    normvideo();
}
}  // namespace

void re_open() {
    // Only the space bar resumes: an extended key's scan code is part of
    // that key (ALT-D's scan code 32 is not the space bar).
    for (;;) {
        const std::uint16_t word = kbd::read_key();
        if (!kbd::is_extended(word) && (word & 0xFF) == ' ') break;
    }
    Reinit();
    CheckStatus();
    r8::rx_flush();
    ComFlushTx();
    std::fflush(nullptr);
    restore_border();
    r8::send(r8::cmd::kStatusRequest);
    poll_rad();
}

void suspend_link() {
    gotoxy(kMessageCol, 25);
    textattr(0x1E);
    cputs(" PROGRAM SUSPENDED-SPACEBAR TO RESTORE ");
    normvideo();
    ComClose();
    re_open();
    NewParam();
    restore_border();
}
