// The receiver model on a pseudo-terminal: the master side is served by an
// fd watch of the event pump; the program under test opens the slave.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <optional>

#include "pump/pump.h"
#include "sim/r8sim.h"

namespace r8sim {
namespace {

constexpr std::int64_t kCharsPerSecond = 960;   // 9600 bit/s, 7 data bits, parity, 1 stop bit
constexpr std::int64_t kSlotUs = 1'000'000 / kCharsPerSecond;  // 1041 us, for lateness only
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t kMaxBacklog = 4096;   // answers waiting: stop reading (the line stalls)
constexpr std::size_t kTraceChars = 64;     // the longest trace line
constexpr const char* kPacedEnv = "KORVANE_COM_PACED";

// The character slots of one direction of a paced line: one character
// every 1/960 s, counted from an anchor so that the rate is exact however
// the microseconds round.  A character that waited for its slot keeps the
// count going; one that finds the line idle starts a new count, and is
// through at the end of its first slot (its stop bit), not at its start.
struct LineClock {
    std::int64_t anchor_us = 0;
    std::int64_t count = 0;  // slots since the anchor

    std::int64_t next_us() const { return anchor_us + (count * 1'000'000 + kCharsPerSecond - 1) / kCharsPerSecond; }
    // Work for the line at now: after an idle spell it may go at once,
    // else it waits for the slot after the last character.
    void start(std::int64_t now) {
        if (count > 0 && now <= next_us()) return;
        restart(now);
        count = 1;
    }
    // A character went at now in its slot.  A pump that woke more than a
    // slot late starts a new count rather than catching up in a burst.
    void went(std::int64_t now) {
        if (now - next_us() >= kSlotUs) restart(now);
        ++count;
    }
    void restart(std::int64_t now) {
        anchor_us = now;
        count = 0;
    }
};

// One trace line: time in seconds since the start, direction, the bytes
// as a C string literal.  Returns 0, or the errno of a failed write.
int trace_line(FILE* f, std::int64_t ms, const char* dir, std::string_view bytes) {
    std::string shown;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\r') shown += "\\r";
        else if (b == '\n') shown += "\\n";
        else if (b == '"' || b == '\\') (shown += '\\') += ch;
        else if (b >= 0x20 && b < 0x7F) shown += ch;
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            shown += hex;
        }
    }
    errno = 0;
    std::fprintf(f, "%8lld.%03lld %s \"%s\"\n", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000),
                 dir, shown.c_str());
    std::fflush(f);  // a line at a time, so a failed write shows at once
    return std::ferror(f) ? (errno ? errno : EIO) : 0;
}

}  // namespace

struct PtySim::Impl {
    Receiver rx;
    Options opt;
    int master = -1;
    int slave = -1;
    std::string path;
    std::string received;
    std::string out;
    pump::WatchId watch = 0;
    pump::WatchId ticker = 0;
    // On the real clock the pump sleeps in whole milliseconds, longer than
    // a slot: a timer descriptor wakes it at the slot's microsecond.
    int wake_fd = -1;
    std::int64_t wake_us = kNever;  // what it is set to
    pump::WatchId wake_watch = 0;
    std::int64_t start_ms = 0;
    // Paced: a character each way per slot.  The pump wakes for the next
    // slot (a ticker); the descriptor is watched only while a slot is due
    // and the line cannot go on (nothing has come, the program's side is full).
    LineClock in_clock, out_clock;
    bool in_idle = true;
    bool out_blocked = false;
    bool env_set = false;
    std::optional<std::string> old_env;
    // Bytes are traced a line at a time each way (received: up to CR; sent:
    // until the answers stop), stamped with the time of the first.
    std::string trace_in, trace_out;
    std::int64_t trace_in_ms = 0, trace_out_ms = 0;
    int trace_errno = 0;

    std::int64_t elapsed() const { return pump::now_ms() - start_ms; }

    bool tracing() const { return opt.trace && trace_errno == 0; }

    void trace(const char* dir, std::int64_t ms, std::string_view bytes) {
        if (tracing()) trace_errno = trace_line(opt.trace, ms, dir, bytes);
    }

    void trace_received(std::uint8_t b) {
        if (!tracing()) return;
        flush_sent();
        if (trace_in.empty()) trace_in_ms = elapsed();
        trace_in += static_cast<char>(b);
        if (b == '\r' || trace_in.size() >= kTraceChars) flush_received();
    }

    void trace_sent(std::string_view bytes) {
        if (!tracing()) return;
        flush_received();
        if (trace_out.empty()) trace_out_ms = elapsed();
        trace_out += bytes;
        if (out.empty() || trace_out.size() >= kTraceChars) flush_sent();
    }

    void flush_received() {
        if (!tracing() || trace_in.empty()) return;
        trace("in ", trace_in_ms, trace_in);
        trace_in.clear();
    }

    void flush_sent() {
        if (!tracing() || trace_out.empty()) return;
        trace("out", trace_out_ms, trace_out);
        trace_out.clear();
    }

    explicit Impl(Options o) : rx(o), opt(o) {}

    bool backlogged() const { return out.size() >= kMaxBacklog; }

    void queue(std::string_view bytes) {
        if (bytes.empty()) return;
        if (out.empty()) out_clock.start(pump::now_us());
        out.append(bytes);
    }

    void take(std::uint8_t b) {
        trace_received(b);
        received += static_cast<char>(b);
        queue(rx.feed(b));
    }

    // Unpaced: everything there is, each way, whenever the pty can.
    void on_readable() {
        if (opt.paced) {
            in_idle = false;
            in_clock.start(pump::now_us());
            take_one();
            return;
        }
        while (master >= 0 && !backlogged()) {
            std::uint8_t buf[4096];
            const ssize_t got = ::read(master, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;  // nothing more now (no hang-up: we hold a slave open)
            for (ssize_t i = 0; i < got; ++i) take(buf[i]);
        }
    }

    void on_writable() {
        if (opt.paced) {
            out_blocked = false;
            send_one();
            return;
        }
        while (master >= 0 && !out.empty()) {
            const ssize_t put = ::write(master, out.data(), out.size());
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;
            const std::string sent = out.substr(0, static_cast<std::size_t>(put));
            out.erase(0, sent.size());
            trace_sent(sent);
        }
    }

    // Paced: one character in its slot.  Says whether one was taken.
    bool take_one() {
        const std::int64_t now = pump::now_us();
        if (master < 0 || in_idle || backlogged() || now < in_clock.next_us()) return false;
        std::uint8_t b = 0;
        ssize_t got;
        do got = ::read(master, &b, 1);
        while (got < 0 && errno == EINTR);
        if (got != 1) {
            in_idle = true;  // the program has sent nothing more: wait for it
            return false;
        }
        in_clock.went(now);
        take(b);
        return true;
    }

    bool send_one() {
        const std::int64_t now = pump::now_us();
        if (master < 0 || out.empty() || out_blocked || now < out_clock.next_us()) return false;
        ssize_t put;
        do put = ::write(master, out.data(), 1);
        while (put < 0 && errno == EINTR);
        if (put != 1) {
            out_blocked = true;  // the pty is full: wait until it takes more
            return false;
        }
        out_clock.went(now);
        const char sent = out.front();
        out.erase(0, 1);
        trace_sent(std::string_view(&sent, 1));
        return true;
    }

    bool on_slot() {
        const bool sent = send_one();
        const bool taken = take_one();
        return sent || taken;
    }

    // Asked by the pump as it works out how long it may sleep.
    std::int64_t next_slot_us() {
        std::int64_t due = kNever;
        if (master >= 0 && !out.empty() && !out_blocked) due = out_clock.next_us();
        if (master >= 0 && !in_idle && !backlogged()) due = std::min(due, in_clock.next_us());
        set_wake(due);
        return due;
    }

    void set_wake(std::int64_t due) {
        if (wake_fd < 0 || pump::virtual_clock() || due == wake_us) return;
        itimerspec t{};  // all zero: disarmed
        if (due != kNever) {
            t.it_value.tv_sec = static_cast<time_t>(due / 1'000'000);
            t.it_value.tv_nsec = static_cast<long>(due % 1'000'000) * 1000 + 1;  // never 0 (that disarms)
        }
        if (timerfd_settime(wake_fd, TFD_TIMER_ABSTIME, &t, nullptr) == 0) wake_us = due;
    }

    void on_wake() {
        std::uint64_t expired = 0;
        while (::read(wake_fd, &expired, sizeof expired) > 0) {
        }
        wake_us = kNever;  // a one-shot: set again before the next sleep
    }

    bool want_read() const {
        if (master < 0 || backlogged()) return false;
        return !opt.paced || in_idle;
    }

    bool want_write() const {
        if (master < 0 || out.empty()) return false;
        return !opt.paced || out_blocked;
    }

    bool open_pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master < 0) return false;
        char name[128];
        if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) return false;
        path = name;
        // Our own slave descriptor keeps the line up while the program closes
        // and reopens the port.  Raw, so nothing is echoed back at us.
        slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0) return false;
        termios t{};
        if (tcgetattr(slave, &t) != 0) return false;
        cfmakeraw(&t);
        return tcsetattr(slave, TCSANOW, &t) == 0;
    }

    void close_fds() {
        flush_received();
        flush_sent();
        if (watch) pump::unwatch(watch);
        if (ticker) pump::unwatch(ticker);
        if (wake_watch) pump::unwatch(wake_watch);
        watch = ticker = wake_watch = 0;
        if (wake_fd >= 0) ::close(wake_fd);
        wake_fd = -1;
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
        master = slave = -1;
    }
};

PtySim::PtySim(Options o) : impl_(std::make_unique<Impl>(o)) {
    Impl& s = *impl_;
    if (!s.open_pty()) {
        s.close_fds();
        return;
    }
    s.start_ms = pump::now_ms();
    if (o.paced) {  // the kit in this process then sends at the line's pace too
        if (const char* old = std::getenv(kPacedEnv)) s.old_env = old;
        setenv(kPacedEnv, "1", 1);
        s.env_set = true;
    }
    Impl* p = impl_.get();
    s.watch = pump::watch(pump::FdWatch{
        .fd = s.master,
        .want_read = [p] { return p->want_read(); },
        .want_write = [p] { return p->want_write(); },
        .on_readable = [p] { p->on_readable(); },
        .on_writable = [p] { p->on_writable(); },
        .on_error = [p] { p->close_fds(); },
    });
    if (o.paced) {
        s.wake_fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);  // the pump's real clock
        if (s.wake_fd >= 0) {
            s.wake_watch = pump::watch(pump::FdWatch{
                .fd = s.wake_fd,
                .want_read = [p] { return p->wake_us != kNever; },
                .want_write = nullptr,
                .on_readable = [p] { p->on_wake(); },
                .on_writable = nullptr,
                .on_error = nullptr,
            });
        }
        s.ticker = pump::add_ticker(pump::Ticker{
            .update = [p] { return p->on_slot(); },
            .next_due_us = [p] { return p->next_slot_us(); },
            // Slots counted on the old clock mean nothing on the new one.
            .resync = [p] {
                p->in_clock.restart(pump::now_us());
                p->out_clock.restart(pump::now_us());
            },
        });
    }
}

PtySim::~PtySim() {
    impl_->close_fds();
    if (impl_->env_set) {
        if (impl_->old_env) setenv(kPacedEnv, impl_->old_env->c_str(), 1);
        else unsetenv(kPacedEnv);
    }
}

bool PtySim::ok() const { return impl_->master >= 0; }
const std::string& PtySim::device_path() const { return impl_->path; }
Receiver& PtySim::receiver() { return impl_->rx; }
const std::string& PtySim::received() const { return impl_->received; }
void PtySim::clear_received() { impl_->received.clear(); }
std::size_t PtySim::pending_output() const { return impl_->out.size(); }
std::size_t PtySim::unread() const {
    int n = 0;
    if (impl_->master < 0 || ioctl(impl_->master, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}
void PtySim::inject(std::string_view bytes) { impl_->queue(bytes); }
void PtySim::hang_up() { impl_->close_fds(); }
int PtySim::trace_error() const { return impl_->trace_errno; }

}  // namespace r8sim
