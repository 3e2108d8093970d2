// A pseudo-terminal pair for a program run by a test: 80x25, the master
// side the test's (non-blocking), the slave's path for the program.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace testing_terminal {

struct TerminalPair {
    int master = -1, slave = -1;
    std::string path;
    TerminalPair() {
        char name[128];
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (openpty(&master, &slave, name, nullptr, &ws) == 0) path = name;
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~TerminalPair() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    TerminalPair(const TerminalPair&) = delete;
    TerminalPair& operator=(const TerminalPair&) = delete;
    // The modes the program left on its terminal.
    termios settings() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
};

}  // namespace testing_terminal
