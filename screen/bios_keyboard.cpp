// The BIOS keyboard: a type-ahead buffer of key words, the shift state in
// the BIOS data area, interrupt 16h, scripted keys for tests, and terminal
// input read through the decoder from the event pump.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "screen/internal.h"
#include "screen/keyboard.h"
#include "screen/pc.h"
#include "screen/pump.h"

namespace kbd {
namespace {

// The real buffer holds 15 keys; a little more room lets tests push a
// whole line at once, and a stuck key still cannot grow it without bound.
constexpr std::size_t kBufferKeys = 64;
// A key wait on the virtual clock that passes this long with nothing that
// could ever bring a key is a broken test, not a patient user.
constexpr std::int64_t kVirtualKeyWaitLimitMs = 3'600'000;

struct ScriptEntry {
    std::int64_t delay_ms;
    std::uint16_t word;
};

struct Keyboard {
    std::deque<std::uint16_t> buffer;
    std::deque<ScriptEntry> script;
    pump::WatchId script_timer = 0;
    pump::WatchId script_pass = 0;
    // terminal input
    int fd = -1;
    pump::WatchId fd_watch = 0;
    pump::WatchId esc_timer = 0;
    Decoder decoder;
    bool utf8 = false;
};

Keyboard& kb() {
    static Keyboard k;
    return k;
}

void toggle_insert() {
    pokeb(bda::kSeg, bda::kShiftFlags, std::uint8_t(peekb(bda::kSeg, bda::kShiftFlags) ^ 0x80));
}

// Releases the next scripted key once the buffer has been emptied.
void advance_script() {
    auto& k = kb();
    if (k.script.empty() || !k.buffer.empty() || k.script_timer != 0) return;
    ScriptEntry e = k.script.front();
    if (e.delay_ms <= 0) {
        k.script.pop_front();
        push_key(e.word);
        return;
    }
    k.script_timer = pump::after_ms(e.delay_ms, [] {
        auto& kk = kb();
        kk.script_timer = 0;
        if (kk.script.empty()) return;
        std::uint16_t w = kk.script.front().word;
        kk.script.pop_front();
        push_key(w);
    });
}

void ensure_script_pass() {
    auto& k = kb();
    if (k.script_pass == 0) k.script_pass = pump::every_pass(advance_script);
}

void deliver_decoded() {
    auto& k = kb();
    // push_key flips the Insert toggle for each Insert key word, so the
    // decoder's own count is only drained here.
    for (std::uint16_t w : k.decoder.take()) push_key(w);
    k.decoder.insert_presses_taken();
}

void arm_esc_timer() {
    auto& k = kb();
    if (k.esc_timer) pump::cancel(k.esc_timer);
    k.esc_timer = 0;
    if (!k.decoder.pending()) return;
    k.esc_timer = pump::after_ms(Decoder::kEscTimeoutMs, [] {
        auto& kk = kb();
        kk.esc_timer = 0;
        kk.decoder.elapsed(Decoder::kEscTimeoutMs);
        deliver_decoded();
        arm_esc_timer();
    });
}

void read_terminal() {
    auto& k = kb();
    std::uint8_t buf[256];
    // One read per readiness: the descriptor may block, and poll() calls
    // again while more is waiting.
    ssize_t n = ::read(k.fd, buf, sizeof buf);
    if (n > 0) {
        for (ssize_t i = 0; i < n; ++i) k.decoder.feed(buf[i]);
        deliver_decoded();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
        detach_terminal_input();  // the terminal went away
        return;
    }
    arm_esc_timer();
}

// Waits in the pump for a key; on the virtual clock a wait that can never
// end is a fault of the caller.
void wait_for_key() {
    auto& k = kb();
    const std::int64_t started = pump::now_ms();
    for (;;) {
        advance_script();
        if (!k.buffer.empty()) return;
        pump::wait(-1);
        if (!k.buffer.empty()) return;
        if (pump::virtual_clock() && pump::now_ms() - started > kVirtualKeyWaitLimitMs && k.script.empty() &&
            k.script_timer == 0) {
            std::fputs("virtual clock: waiting for a key that can never come\n", stderr);
            std::abort();
        }
    }
}

}  // namespace

void push_key(std::uint16_t word) {
    pc_memory();  // powers the machine on before the first key
    auto& k = kb();
    if (word == kInsert) toggle_insert();
    if (k.buffer.size() < kBufferKeys) k.buffer.push_back(word);
}

void script_keys(const std::vector<std::uint16_t>& words) {
    pc_memory();  // powers the machine on before the first key
    for (std::uint16_t w : words) kb().script.push_back({0, w});
    ensure_script_pass();
    advance_script();
}

void script_key_after(std::int64_t delay_ms, std::uint16_t word) {
    pc_memory();  // powers the machine on before the first key
    kb().script.push_back({delay_ms, word});
    ensure_script_pass();
    advance_script();
}

bool key_waiting() {
    pc_memory();  // powers the machine on before the first key
    advance_script();
    return !kb().buffer.empty();
}

void clear_keys() {
    auto& k = kb();
    k.buffer.clear();
    k.script.clear();
    if (k.script_timer) pump::cancel(k.script_timer);
    k.script_timer = 0;
}

void attach_terminal_input(int fd) {
    auto& k = kb();
    detach_terminal_input();
    k.fd = fd;
    k.decoder = Decoder{};
    k.decoder.set_utf8(k.utf8);
    pump::FdWatch w;
    w.fd = fd;
    w.on_readable = read_terminal;
    w.on_error = [] { detach_terminal_input(); };
    k.fd_watch = pump::watch(std::move(w));
}

void set_terminal_utf8(bool on) {
    kb().utf8 = on;
    kb().decoder.set_utf8(on);
}

void detach_terminal_input() {
    auto& k = kb();
    if (k.fd_watch) pump::unwatch(k.fd_watch);
    if (k.esc_timer) pump::cancel(k.esc_timer);
    k.fd_watch = 0;
    k.esc_timer = 0;
    k.fd = -1;
}

}  // namespace kbd

namespace pcdetail {
void keyboard_reset() {
    kbd::clear_keys();
    pokeb(bda::kSeg, bda::kShiftFlags, 0);
}
}  // namespace pcdetail

// ---------------------------------------------------------------- interrupt 16h

void int16(Regs& r) {
    pc_memory();  // powers the machine on before the first key
    auto& k = kbd::kb();
    switch (r.ah()) {
    case 0x00:
    case 0x10:
        kbd::wait_for_key();
        r.ax = k.buffer.front();
        k.buffer.pop_front();
        kbd::advance_script();
        break;
    case 0x01:
    case 0x11:
        // Nothing waiting: let the pump sleep until something happens, so a
        // polling loop costs next to nothing; then answer.
        kbd::advance_script();
        if (k.buffer.empty()) {
            pump::wait(-1);
            kbd::advance_script();
        }
        r.zf = k.buffer.empty();
        if (!r.zf) r.ax = k.buffer.front();
        break;
    case 0x02:
        r.al() = peekb(bda::kSeg, bda::kShiftFlags);
        break;
    case 0x12:
        r.al() = peekb(bda::kSeg, bda::kShiftFlags);
        r.ah() = peekb(bda::kSeg, 0x18);
        break;
    default: break;
    }
}
