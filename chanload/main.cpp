// chanload: loads the lines of a station-log file marked with "+" into the
// receiver's memory channels.  Full screen in a terminal; for scripts, the
// answers come from standard input and the screens go out as plain lines.
#include <unistd.h>

#include <cstdio>

#include "chanload/loader.h"
#include "pc/pc.h"
#include "term/presenter.h"

int main() {
    pc_reset(pc_profile_from_env());
    bool terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) && presenter::start();
    chanload::LoaderIo io;
    if (!terminal) {
        // No screen to show: answers come line by line and every screen's
        // texts go out as plain lines.
        io.lines_in = stdin;
        io.plain_out = stdout;
    }
    int rc = chanload::run_loader(io);
    presenter::stop();
    return rc;
}
