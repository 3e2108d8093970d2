// The port table's state and opening a port of it.
#include "link/port_table.h"

#include "link/line_turns.h"

#include <cerrno>
#include <cstdint>

#include "link/own_terminal.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "serial/line_settings.h"

namespace r8 {

PortIndex indx;

namespace {

PortProblem g_last_problem = PortProblem::kNone;

constexpr std::int64_t kCloseStallMs = 2000;  // closing gives up after this long with nothing leaving
constexpr int kCloseStepMs = 20;

struct ProblemText {
    PortProblem problem;
    std::string_view word;
    std::string_view sentence;
};

// clang-format off
constexpr std::array<ProblemText, 6> kProblemTexts{{
    {PortProblem::kNoSuchDevice,     "NO SUCH DEVICE",                 "no such device"},
    {PortProblem::kPermissionDenied, "PERMISSION DENIED - SEE README",
     "permission denied (on Debian, add your user to the dialout group and log in again)"},
    {PortProblem::kBusy,             "BUSY",                           "busy: another program holds it"},
    {PortProblem::kNotSerialPort,    "NOT A SERIAL PORT",              "not a serial port"},
    {PortProblem::kOwnTerminal,      "OWN TERMINAL",                   "it is the terminal the program runs on"},
    {PortProblem::kSetupRefused,     "SETTINGS REFUSED",               "the device refused the line settings"},
}};
// clang-format on

const ProblemText* find_text(PortProblem p) {
    for (const ProblemText& t : kProblemTexts)
        if (t.problem == p) return &t;
    return nullptr;
}

}  // namespace

PortProblem port_problem_of_errno(int err) {
    switch (err) {
        case 0: return PortProblem::kNone;
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case EIO: return PortProblem::kNoSuchDevice;
        case EACCES:
        case EPERM:
        case EROFS: return PortProblem::kPermissionDenied;
        case EBUSY:
        case EWOULDBLOCK: return PortProblem::kBusy;
        case ENOTTY:
        case EISDIR:
        case ENOTDIR: return PortProblem::kNotSerialPort;
        default: return PortProblem::kSetupRefused;
    }
}

PortProblem last_port_problem() { return g_last_problem; }

std::string_view port_problem_word(PortProblem p) {
    const ProblemText* t = find_text(p);
    return t ? t->word : std::string_view{};
}

std::string_view port_problem_sentence(PortProblem p) {
    const ProblemText* t = find_text(p);
    return t ? t->sentence : std::string_view{};
}

void close_port() {
    // Nobody starts a command now, and a program's answer on the line (a
    // loan) comes in whole before the port goes.
    set_line_closing(true);
    unsigned least = ComLenTx();
    std::int64_t progress_ms = pump::now_ms();
    while ((least > 0 || line_lent()) && ComIsOpen() && pump::now_ms() - progress_ms < kCloseStallMs) {
        pump::wait(kCloseStepMs);
        if (const unsigned left = ComLenTx(); left < least) {
            least = left;
            progress_ms = pump::now_ms();
        }
    }
    ComClose();
    set_line_closing(false);
}

int open_port(std::uint8_t index, bool handshake) {
    if (index >= kPortCount) index = 0;
    close_port();
    reset_turns();  // a new line owes nobody anything
    if (const auto device = cport::device_path(com[index]); device && is_own_terminal(device->c_str())) {
        g_last_problem = PortProblem::kOwnTerminal;
        return -1;
    }
    const int rc = ComOpen(com[index], baud, kLineControl, kRxQueueSize, kTxQueueSize);
    g_last_problem = rc == 0 ? PortProblem::kNone : port_problem_of_errno(ComOpenError());
    if (rc == 0 && handshake && ComHandshake(hndshk, kHandshakeThreshold) != 0) {
        // A device that refuses flow control still carries the line at the
        // receiver's pace: it is used without.
    }
    return rc;
}

}  // namespace r8
