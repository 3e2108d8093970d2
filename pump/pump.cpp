// The one event pump: a poll() loop over watched descriptors, one-shot
// timers, per-pass checks and tickers (clocks kept by the layers above, such
// as the PC's timer tick), on a real or a virtual clock.
// Times inside are microseconds on the monotonic scale.
#include "pump/pump.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>


namespace pump {
namespace {

constexpr std::int64_t kDayUs = 86'400'000'000LL;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
// In virtual time, how long a wait looks at the watched descriptors in real
// time before letting the clock jump: bytes from an in-process peer on a
// pty take a moment to pass through the kernel.
constexpr int kVirtualFdGraceMs = 2;
constexpr std::int64_t kVirtualIdleStepUs = 1'000'000;
constexpr std::int64_t kVirtualWatchStepUs = 54'925;  // about a timer tick

struct TimerKey {
    std::int64_t due;
    std::uint64_t seq;
    bool operator<(const TimerKey& o) const { return due != o.due ? due < o.due : seq < o.seq; }
};

struct Timer {
    WatchId id;
    Callback cb;
};

struct Watch {
    FdWatch w;
    bool muted = false;  // hung up with nobody to tell: left out of poll()
};

struct State {
    bool virt = false;
    std::int64_t vnow_us = 0;
    std::int64_t vtod0_us = 0;
    std::map<WatchId, Watch> watches;
    std::map<TimerKey, Timer> timers;
    std::unordered_map<WatchId, TimerKey> timer_keys;
    struct Pass {
        Callback cb;
        bool running = false;
    };
    std::map<WatchId, Pass> passes;
    std::map<WatchId, Ticker> tickers;
    WatchId next_id = 1;
    std::uint64_t seq = 0;
    std::uint64_t sleeps = 0;
};

State& st() {
    static State s;
    return s;
}

std::int64_t real_mono_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

// The time of day is asked for on every pass; the local time zone's
// offset is worked out (localtime_r is not cheap) only when the second
// changes.
std::int64_t real_tod_us() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    static time_t cached_secs = -1;
    static std::int64_t cached_tod_s = 0;
    if (ts.tv_sec != cached_secs) {
        tm local{};
        time_t secs = ts.tv_sec;
        localtime_r(&secs, &local);
        cached_tod_s = (std::int64_t(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec;
        cached_secs = ts.tv_sec;
    }
    return cached_tod_s * 1'000'000 + ts.tv_nsec / 1000;
}

std::int64_t next_timer_due() {
    auto& s = st();
    return s.timers.empty() ? kNever : s.timers.begin()->first.due;
}

// Every pass starts here: per-pass checks, the tick, due timers.  Returns
// how many events were served (the per-pass checks do not count).
int run_due() {
    auto& s = st();
    int served = 0;
    // A per-pass check may itself wait (a command that waits for room in a
    // full transmit queue): that check is not entered again meanwhile, the
    // others still run.
    if (!s.passes.empty()) {
        std::vector<WatchId> ids;
        ids.reserve(s.passes.size());
        for (auto& [id, p] : s.passes)
            if (!p.running) ids.push_back(id);
        for (WatchId id : ids) {
            auto it = s.passes.find(id);
            if (it == s.passes.end() || it->second.running) continue;
            Callback cb = it->second.cb;  // the callback may unwatch itself
            it->second.running = true;
            cb();
            auto again = s.passes.find(id);
            if (again != s.passes.end()) again->second.running = false;
        }
    }
    for (auto& [id, t] : s.tickers)
        if (t.update && t.update()) ++served;
    // Only timers that exist now: one that re-arms itself with delay 0 runs
    // on the next pass, not in an endless loop here.
    const std::uint64_t seq_limit = s.seq;
    const std::int64_t now = now_us();
    for (;;) {
        auto it = s.timers.begin();
        while (it != s.timers.end() && it->first.due <= now && it->first.seq >= seq_limit) ++it;
        if (it == s.timers.end() || it->first.due > now) break;
        Timer t = std::move(it->second);
        s.timer_keys.erase(t.id);
        s.timers.erase(it);
        t.cb();
        ++served;
    }
    return served;
}

bool any_watch_wants() {
    for (auto& [id, w] : st().watches) {
        if (w.muted) continue;
        if (!w.w.want_read || w.w.want_read()) return true;
        if (w.w.want_write && w.w.want_write()) return true;
    }
    return false;
}

// Polls the watched descriptors for at most timeout_ms (real time) and
// serves those that are ready.  Returns how many were served.
int poll_fds(int timeout_ms) {
    auto& s = st();
    std::vector<pollfd> fds;
    std::vector<WatchId> ids;
    for (auto& [id, w] : s.watches) {
        if (w.muted) continue;
        short ev = 0;
        if (!w.w.want_read || w.w.want_read()) ev |= POLLIN;
        if (w.w.want_write && w.w.want_write()) ev |= POLLOUT;
        if (ev == 0) continue;
        fds.push_back(pollfd{w.w.fd, ev, 0});
        ids.push_back(id);
    }
    if (fds.empty() && timeout_ms == 0) return 0;
    int n = ::poll(fds.empty() ? nullptr : fds.data(), fds.size(), timeout_ms);
    if (n <= 0) return 0;
    int served = 0;
    for (std::size_t i = 0; i < fds.size(); ++i) {
        short re = fds[i].revents;
        if (re == 0) continue;
        auto it = s.watches.find(ids[i]);
        if (it == s.watches.end()) continue;
        FdWatch w = it->second.w;  // callbacks may unwatch
        bool handled = false;
        if ((re & POLLIN) && w.on_readable) { w.on_readable(); handled = true; }
        if ((re & POLLOUT) && (fds[i].events & POLLOUT) && w.on_writable) {
            if (s.watches.count(ids[i])) w.on_writable();
            handled = true;
        }
        if ((re & (POLLHUP | POLLERR | POLLNVAL)) && !(re & POLLIN)) {
            if (w.on_error && s.watches.count(ids[i])) {
                w.on_error();
                handled = true;
            } else if (w.on_readable && (fds[i].events & POLLIN) && !(re & POLLNVAL) && s.watches.count(ids[i])) {
                w.on_readable();  // lets the reader see end of file
                handled = true;
            }
            // Nobody takes the hang-up (or the descriptor is gone): stop
            // polling it so the pump does not spin on it.
            auto again = s.watches.find(ids[i]);
            if (again != s.watches.end() && (!w.on_error || (re & POLLNVAL))) again->second.muted = true;
        }
        if (handled) ++served;
    }
    return served;
}

// The earliest thing a sleeping pass must wake for.
std::int64_t next_deadline() {
    std::int64_t due = next_timer_due();
    for (auto& [id, t] : st().tickers)
        if (t.next_due_us) due = std::min(due, t.next_due_us());
    return due;
}

void resync_tickers() {
    for (auto& [id, t] : st().tickers)
        if (t.resync) t.resync();
}

void wait_until(std::int64_t deadline) {
    auto& s = st();
    if (run_due() > 0) {
        poll_fds(0);
        return;
    }
    deadline = std::min(deadline, next_deadline());
    if (s.virt) {
        const bool outside = any_watch_wants();
        if (outside && poll_fds(kVirtualFdGraceMs) > 0) {
            run_due();
            return;
        }
        ++s.sleeps;
        // While a descriptor is watched, something from outside may still
        // come (a peer on a pty answers in real time): virtual time moves in
        // small steps.  Nothing due at all and nothing watched: it moves on
        // by a second, so that waits that can never end still see time pass.
        if (outside) deadline = std::min(deadline, s.vnow_us + kVirtualWatchStepUs);
        if (deadline == kNever) deadline = s.vnow_us + kVirtualIdleStepUs;
        if (deadline > s.vnow_us) s.vnow_us = deadline;
        run_due();
        return;
    }
    std::int64_t now = now_us();
    int ms = 0;
    if (deadline > now) {
        std::int64_t d = (deadline - now + 999) / 1000;  // round up: wake after it, not just before
        ms = int(std::min<std::int64_t>(d, 60'000));
    }
    ++s.sleeps;
    poll_fds(ms);
    run_due();
}

}  // namespace

// ---------------------------------------------------------------- clock

std::int64_t now_us() { return st().virt ? st().vnow_us : real_mono_us(); }

std::int64_t time_of_day_us() {
    auto& s = st();
    if (!s.virt) return real_tod_us();
    return (s.vtod0_us + s.vnow_us) % kDayUs;
}

void sleep_until_us(std::int64_t t) {
    while (now_us() < t) wait_until(t);
}

std::int64_t now_ms() { return now_us() / 1000; }
std::int64_t time_of_day_ms() { return time_of_day_us() / 1000; }

void use_virtual_clock(std::int64_t tod_ms) {
    auto& s = st();
    const std::int64_t old_now = now_us();
    s.virt = true;
    s.vnow_us = 0;
    s.vtod0_us = ((tod_ms % 86'400'000 + 86'400'000) % 86'400'000) * 1000;
    // Timers keep their distance from now.
    std::map<TimerKey, Timer> moved;
    for (auto& [k, t] : s.timers) moved.emplace(TimerKey{std::max<std::int64_t>(k.due - old_now, 0), k.seq}, std::move(t));
    s.timers.swap(moved);
    s.timer_keys.clear();
    for (auto& [k, t] : s.timers) s.timer_keys[t.id] = k;
    resync_tickers();
}

void use_real_clock() {
    auto& s = st();
    if (s.virt) {
        const std::int64_t base = real_mono_us() - s.vnow_us;
        std::map<TimerKey, Timer> moved;
        for (auto& [k, t] : s.timers) moved.emplace(TimerKey{k.due + base, k.seq}, std::move(t));
        s.timers.swap(moved);
        s.timer_keys.clear();
        for (auto& [k, t] : s.timers) s.timer_keys[t.id] = k;
    }
    s.virt = false;
    resync_tickers();
}

bool virtual_clock() { return st().virt; }

void advance_ms(std::int64_t ms) {
    auto& s = st();
    if (!s.virt) {
        sleep_ms(ms);
        return;
    }
    const std::int64_t target = s.vnow_us + ms * 1000;
    run_due();
    for (;;) {
        std::int64_t next = next_deadline();
        if (next > target) break;
        if (next > s.vnow_us) s.vnow_us = next;
        run_due();
    }
    s.vnow_us = std::max(s.vnow_us, target);
    run_due();
    poll_fds(0);
}

// ---------------------------------------------------------------- watchers

WatchId watch(FdWatch w) {
    auto& s = st();
    WatchId id = s.next_id++;
    s.watches.emplace(id, Watch{std::move(w), false});
    return id;
}

void unwatch(WatchId id) {
    auto& s = st();
    s.watches.erase(id);
    s.passes.erase(id);
    s.tickers.erase(id);
}

WatchId after_ms(std::int64_t delay_ms, Callback cb) {
    auto& s = st();
    WatchId id = s.next_id++;
    TimerKey k{now_us() + std::max<std::int64_t>(delay_ms, 0) * 1000, s.seq++};
    s.timers.emplace(k, Timer{id, std::move(cb)});
    s.timer_keys.emplace(id, k);
    return id;
}

void cancel(WatchId id) {
    auto& s = st();
    auto it = s.timer_keys.find(id);
    if (it == s.timer_keys.end()) return;
    s.timers.erase(it->second);
    s.timer_keys.erase(it);
}

WatchId every_pass(Callback cb) {
    auto& s = st();
    WatchId id = s.next_id++;
    s.passes.emplace(id, State::Pass{std::move(cb), false});
    return id;
}

WatchId add_ticker(Ticker t) {
    auto& s = st();
    WatchId id = s.next_id++;
    s.tickers.emplace(id, std::move(t));
    return id;
}

// ---------------------------------------------------------------- running

void poll_once() {
    run_due();
    poll_fds(0);
}

void wait(int timeout_ms) {
    if (timeout_ms == 0) {
        poll_once();
        return;
    }
    std::int64_t deadline = timeout_ms < 0 ? kNever : now_us() + std::int64_t(timeout_ms) * 1000;
    wait_until(deadline);
}

void sleep_ms(std::int64_t ms) { sleep_until_us(now_us() + ms * 1000); }

std::uint64_t sleeps() { return st().sleeps; }

}  // namespace pump
