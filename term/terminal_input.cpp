// Terminal input: bytes read from the event pump, decoded into key words and
// handed to the PC's type-ahead buffer.  When the buffer is full the
// decoded keys wait here and the terminal is not read until they have gone
// in, so a fast paste waits in the terminal instead of being dropped.
#include "term/terminal_input.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>

#include "pc/keyboard.h"
#include "pump/pump.h"
#include "pump/restore.h"
#include "term/key_decoder.h"

namespace kbd {
namespace {

struct TerminalInput {
    int fd = -1;
    pump::WatchId fd_watch = 0;
    pump::WatchId pass = 0;
    pump::WatchId esc_timer = 0;
    Decoder decoder;
    bool utf8 = false;
    bool meta_alt = false;
    std::deque<std::uint16_t> pending;  // decoded, waiting for room in the buffer
};

TerminalInput& ti() {
    static TerminalInput t;
    return t;
}

void deliver_pending() {
    auto& t = ti();
    while (!t.pending.empty() && push_key(t.pending.front())) t.pending.pop_front();
}

void deliver_decoded() {
    auto& t = ti();
    // push_key flips the Insert toggle for each Insert key word, so the
    // decoder's own count is only drained here.
    for (std::uint16_t w : t.decoder.take()) t.pending.push_back(w);
    t.decoder.insert_presses_taken();
    deliver_pending();
}

void arm_esc_timer() {
    auto& t = ti();
    if (t.esc_timer) pump::cancel(t.esc_timer);
    t.esc_timer = 0;
    if (!t.decoder.pending()) return;
    t.esc_timer = pump::after_ms(Decoder::kEscTimeoutMs, [] {
        auto& tt = ti();
        tt.esc_timer = 0;
        tt.decoder.elapsed(Decoder::kEscTimeoutMs);
        deliver_decoded();
        arm_esc_timer();
    });
}

// The terminal's input ended (end of file, EIO, a hang-up): nobody can
// answer the program any more, so it ends as a hang-up ends it, after the
// restore stack has given back what can still be given back.
void terminal_gone() {
    detach_terminal_input();
    pump::run_restores();
    ::signal(SIGHUP, SIG_DFL);
    ::raise(SIGHUP);
    std::_Exit(129);  // SIGHUP blocked: end all the same
}

void read_terminal() {
    auto& t = ti();
    std::uint8_t buf[256];
    // One read per readiness: the descriptor may block, and poll() calls
    // again while more is waiting.
    ssize_t n = ::read(t.fd, buf, sizeof buf);
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) t.decoder.feed(buf[i]);
        deliver_decoded();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        terminal_gone();
        return;
    }
    arm_esc_timer();
}

}  // namespace

void attach_terminal_input(int fd) {
    auto& t = ti();
    detach_terminal_input();
    t.fd = fd;
    t.decoder = Decoder{};
    t.decoder.set_utf8(t.utf8);
    t.decoder.set_meta_alt(t.meta_alt);
    t.pending.clear();
    pump::FdWatch w;
    w.fd = fd;
    w.want_read = [] { return ti().pending.empty() && key_room(); };
    w.on_readable = read_terminal;
    w.on_error = terminal_gone;
    t.fd_watch = pump::watch(std::move(w));
    t.pass = pump::every_pass(deliver_pending);
}

void set_terminal_utf8(bool on) {
    ti().utf8 = on;
    ti().decoder.set_utf8(on);
}

void set_meta_alt(bool on) {
    ti().meta_alt = on;
    ti().decoder.set_meta_alt(on);
}

void detach_terminal_input() {
    auto& t = ti();
    if (t.fd_watch) pump::unwatch(t.fd_watch);
    if (t.pass) pump::unwatch(t.pass);
    if (t.esc_timer) pump::cancel(t.esc_timer);
    t.fd_watch = 0;
    t.pass = 0;
    t.esc_timer = 0;
    t.fd = -1;
}

}  // namespace kbd
