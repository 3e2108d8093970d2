// The receiver model on a pseudo-terminal: the master side is served by an
// fd watch of the event pump; the program under test opens the slave.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "pump/pump.h"
#include "sim/r8sim.h"

namespace r8sim {
namespace {

constexpr unsigned kCharsPerSecond = 960;   // 9600 bit/s, 7 data bits, parity, 1 stop bit
constexpr std::int64_t kBurstChars = 16;    // a UART FIFO's worth
constexpr std::int64_t kWakeChars = 4;
constexpr std::size_t kMaxBacklog = 4096;   // answers waiting: stop reading (the line stalls)
constexpr const char* kPacedEnv = "KORVANE_COM_PACED";

// A budget of characters that refills at the line's rate (thousandths).
struct Pace {
    std::int64_t credit = kBurstChars * 1000;
    std::int64_t at_ms = 0;
    std::size_t available(std::int64_t now) {
        if (now > at_ms) credit = std::min(credit + (now - at_ms) * kCharsPerSecond, kBurstChars * 1000);
        at_ms = now;
        return static_cast<std::size_t>(std::max<std::int64_t>(credit / 1000, 0));
    }
    void spend(std::size_t n) { credit -= static_cast<std::int64_t>(n) * 1000; }
    // Until a few characters' credit has built up (fewer wake-ups).
    std::int64_t ms_to_next(std::size_t wanted) const {
        const std::int64_t need = std::min<std::int64_t>(kWakeChars, static_cast<std::int64_t>(wanted)) * 1000;
        return std::max<std::int64_t>((need - credit + kCharsPerSecond - 1) / kCharsPerSecond, 1);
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
    pump::WatchId timer = 0;
    std::int64_t start_ms = 0;
    Pace read_pace, write_pace;
    bool env_set = false;
    std::optional<std::string> old_env;
    // Received bytes are traced a command line at a time (up to CR, or
    // until an answer goes out), stamped with the time of the first.
    std::string trace_in;
    std::int64_t trace_in_ms = 0;
    int trace_errno = 0;

    std::int64_t elapsed() const { return pump::now_ms() - start_ms; }

    bool tracing() const { return opt.trace && trace_errno == 0; }

    void trace(const char* dir, std::int64_t ms, std::string_view bytes) {
        if (tracing()) trace_errno = trace_line(opt.trace, ms, dir, bytes);
    }

    void trace_received(std::uint8_t b) {
        if (!tracing()) return;
        if (trace_in.empty()) trace_in_ms = elapsed();
        trace_in += static_cast<char>(b);
        if (b == '\r' || trace_in.size() >= 64) flush_trace();
    }

    void flush_trace() {
        if (!tracing() || trace_in.empty()) return;
        trace("in ", trace_in_ms, trace_in);
        trace_in.clear();
    }

    explicit Impl(Options o) : rx(o), opt(o) {}

    void arm(std::int64_t ms) {
        if (!timer) timer = pump::after_ms(ms, [this] { timer = 0; });
    }

    // Where a budget runs out, wake the pump when it has refilled (armed
    // before the pump works out how long it may sleep).
    void rearm() {
        if (!opt.paced || master < 0) return;
        may_read();
        may_write();
    }

    std::size_t may_read() {
        if (master < 0 || out.size() >= kMaxBacklog) return 0;
        if (!opt.paced) return 4096;
        const std::size_t n = read_pace.available(pump::now_ms());
        if (n == 0) arm(read_pace.ms_to_next(kWakeChars));
        return n;
    }

    std::size_t may_write() {
        if (master < 0 || out.empty()) return 0;
        if (!opt.paced) return out.size();
        const std::size_t n = std::min(out.size(), write_pace.available(pump::now_ms()));
        if (n == 0) arm(write_pace.ms_to_next(out.size()));
        return n;
    }

    void on_readable() {
        std::size_t n = may_read();
        while (n > 0) {
            std::uint8_t buf[4096];
            const ssize_t got = ::read(master, buf, std::min(n, sizeof buf));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;  // nothing more now (no hang-up: we hold a slave open)
            if (opt.paced) read_pace.spend(static_cast<std::size_t>(got));
            for (ssize_t i = 0; i < got; ++i) {
                trace_received(buf[i]);
                received += static_cast<char>(buf[i]);
                out += rx.feed(buf[i]);
            }
            n = may_read();
        }
        rearm();
    }

    void on_writable() {
        std::size_t n = may_write();
        while (n > 0) {
            const ssize_t put = ::write(master, out.data(), n);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return;
            if (opt.paced) write_pace.spend(static_cast<std::size_t>(put));
            if (tracing()) {
                flush_trace();
                trace("out", elapsed(), std::string_view(out).substr(0, static_cast<std::size_t>(put)));
            }
            out.erase(0, static_cast<std::size_t>(put));
            n = may_write();
        }
        rearm();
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
        flush_trace();
        if (watch) pump::unwatch(watch);
        if (timer) pump::cancel(timer);
        watch = timer = 0;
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
    s.read_pace.at_ms = s.write_pace.at_ms = s.start_ms;
    if (o.paced) {  // the kit in this process then sends at the line's pace too
        if (const char* old = std::getenv(kPacedEnv)) s.old_env = old;
        setenv(kPacedEnv, "1", 1);
        s.env_set = true;
    }
    Impl* p = impl_.get();
    s.watch = pump::watch(pump::FdWatch{
        .fd = s.master,
        .want_read = [p] { return p->may_read() > 0; },
        .want_write = [p] { return p->may_write() > 0; },
        .on_readable = [p] { p->on_readable(); },
        .on_writable = [p] { p->on_writable(); },
        .on_error = [p] { p->close_fds(); },
    });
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
void PtySim::inject(std::string_view bytes) {
    impl_->out.append(bytes);
    impl_->rearm();
}
void PtySim::hang_up() { impl_->close_fds(); }
int PtySim::trace_error() const { return impl_->trace_errno; }

}  // namespace r8sim
