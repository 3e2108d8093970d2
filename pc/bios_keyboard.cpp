// The BIOS keyboard: a type-ahead buffer of key words, the shift state in
// the BIOS data area, interrupt 16h, scripted keys, and the one
// set of calls through which both programs read keys.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>

#include "pc/internal.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"

namespace kbd {
namespace {

// The real buffer holds 15 keys; a little more room takes a whole typed
// line at once, and a stuck key still cannot grow it without bound.
constexpr std::size_t kBufferKeys = 64;
// A key wait on the virtual clock that passes this long with nothing that
// could ever bring a key can only be a script that forgot its key.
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
    WaitHook wait_hook;
    bool in_wait_hook = false;
};

Keyboard& kb() {
    static Keyboard k;
    return k;
}

void toggle_insert() {
    pokeb(bda::kSeg, bda::kShiftFlags, std::uint8_t(peekb(bda::kSeg, bda::kShiftFlags) ^ 0x80));
}

// A script key is released only into an empty buffer, so it always fits.
void push_into_empty(std::uint16_t word) {
    [[maybe_unused]] const bool taken = push_key(word);
    assert(taken);
}

// Releases the next scripted key once the buffer has been emptied.
void advance_script() {
    auto& k = kb();
    if (k.script.empty() || !k.buffer.empty() || k.script_timer != 0) return;
    ScriptEntry e = k.script.front();
    if (e.delay_ms <= 0) {
        k.script.pop_front();
        push_into_empty(e.word);
        return;
    }
    k.script_timer = pump::after_ms(e.delay_ms, [] {
        auto& kk = kb();
        kk.script_timer = 0;
        if (kk.script.empty()) return;
        std::uint16_t w = kk.script.front().word;
        kk.script.pop_front();
        push_into_empty(w);
    });
}

void ensure_script_pass() {
    auto& k = kb();
    if (k.script_pass == 0) k.script_pass = pump::every_pass(advance_script);
}

// The program's work while it waits for a key; never within itself.
void run_wait_hook() {
    auto& k = kb();
    if (!k.wait_hook || k.in_wait_hook) return;
    k.in_wait_hook = true;
    const WaitHook hook = k.wait_hook;  // it may replace itself
    hook();
    k.in_wait_hook = false;
}

// Waits in the pump for a key; on the virtual clock a wait that can never
// end is a fault of the caller.
void wait_for_key() {
    auto& k = kb();
    const std::int64_t started = pump::now_ms();
    for (;;) {
        advance_script();
        if (!k.buffer.empty()) return;
        run_wait_hook();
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

// With no key waiting, lets the pump sleep until something happens, so a
// polling loop costs next to nothing.
void sleep_unless_key() {
    advance_script();
    if (!kb().buffer.empty()) return;
    run_wait_hook();
    if (!kb().buffer.empty()) return;
    pump::wait(-1);
    advance_script();
    run_wait_hook();  // what woke the wait is dealt with before the caller looks
}

}  // namespace

WaitHook set_wait_hook(WaitHook hook) {
    auto& k = kb();
    WaitHook previous = std::move(k.wait_hook);
    k.wait_hook = std::move(hook);
    return previous;
}

bool push_key(std::uint16_t word) {
    pc_memory();  // powers the machine on before the first key
    auto& k = kb();
    if (k.buffer.size() >= kBufferKeys) return false;
    if (word == kInsert) toggle_insert();
    k.buffer.push_back(word);
    return true;
}

bool key_room() { return kb().buffer.size() < kBufferKeys; }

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

bool key_ready() {
    if (key_waiting()) return true;
    pump::poll_once();  // takes in what the terminal has sent, never sleeps
    return key_waiting();
}

std::uint16_t peek_key() { return key_ready() ? kb().buffer.front() : 0; }

std::uint16_t peek_key_or_sleep() {
    pc_memory();
    sleep_unless_key();
    auto& k = kb();
    if (k.buffer.empty()) return 0;
    if (k.buffer.front() != 0) return k.buffer.front();
    read_key();  // Ctrl-Break: taken, so it is not peeked at for ever
    return 0;
}

std::uint16_t read_key() {
    pc_memory();
    wait_for_key();
    auto& k = kb();
    const std::uint16_t w = k.buffer.front();
    k.buffer.pop_front();
    advance_script();
    return w;
}

bool wait_key(int timeout_ms) {
    if (timeout_ms < 0) {
        pc_memory();
        wait_for_key();
        return true;
    }
    const std::int64_t until = pump::now_ms() + timeout_ms;
    while (!key_ready()) {
        const std::int64_t left = until - pump::now_ms();
        if (left <= 0) return false;
        run_wait_hook();
        if (key_waiting()) break;
        pump::wait(int(left));
    }
    return true;
}

void discard_keys() {
    while (key_ready()) read_key();
}

void clear_keys() {
    auto& k = kb();
    k.buffer.clear();
    k.script.clear();
    if (k.script_timer) pump::cancel(k.script_timer);
    k.script_timer = 0;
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
        r.ax = kbd::read_key();
        break;
    case 0x01:
    case 0x11:
        kbd::sleep_unless_key();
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
