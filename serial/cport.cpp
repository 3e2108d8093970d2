// The serial kit over a POSIX terminal device.  One port is open at a time.
// Its receive and transmit queues are rings of the sizes given to ComOpen;
// an fd watch of the event pump fills and drains them while the program
// waits, as the UART interrupt handler would.  The kit's operations never
// run the pump: each reads what the device has now and hands over what it
// takes now, so polling code sees what has arrived, and only waits run the
// pump.
#include "serial/cport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pump/pump.h"
#include "pump/restore.h"
#include "serial/driver_output.h"
#include "serial/line_settings.h"

namespace {

constexpr unsigned kMaxQueue = 1u << 20;     // larger queues are refused as "no memory"
constexpr std::int64_t kFifoChars = kPacedBurstChars;
// Characters of credit a paced wake-up waits for: a burst's worth, so a
// long transmission wakes the program about 25 times a second, not 240.
constexpr std::int64_t kWakeChars = kFifoChars;

// A ring of bytes with a fixed capacity.
class ByteQueue {
 public:
    void reset(std::size_t capacity) {
        buf_.assign(capacity, 0);
        buf_.shrink_to_fit();
        head_ = count_ = 0;
    }
    std::size_t size() const { return count_; }
    std::size_t capacity() const { return buf_.size(); }
    std::size_t space() const { return buf_.size() - count_; }
    bool empty() const { return count_ == 0; }
    void clear() { head_ = count_ = 0; }

    void push(const std::uint8_t* p, std::size_t n) {
        for (std::size_t i = 0; i < n && count_ < buf_.size(); ++i) {
            buf_[(head_ + count_) % buf_.size()] = p[i];
            ++count_;
        }
    }
    std::uint8_t pop() {
        const std::uint8_t b = buf_[head_];
        head_ = (head_ + 1) % buf_.size();
        --count_;
        return b;
    }
    // The bytes from the head up to the end of storage (or of the data).
    const std::uint8_t* front(std::size_t& n) const {
        n = std::min(count_, buf_.size() - head_);
        return buf_.data() + head_;
    }
    void drop(std::size_t n) {
        n = std::min(n, count_);
        head_ = (head_ + n) % buf_.size();
        count_ -= n;
    }

 private:
    std::vector<std::uint8_t> buf_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

struct Port {
    int fd = -1;
    termios original{};
    termios current{};
    ByteQueue rx, tx;
    unsigned char handshake = 0;
    std::size_t rts_threshold = 0;  // 0: no receive flow control
    bool rts_held = false;
    int lines = 0;
    pump::WatchId watch = 0;
    // Transmit pacing at the line's character rate (KORVANE_COM_PACED).
    bool paced = false;
    unsigned cps = 960;
    std::int64_t credit = 0;     // thousandths of a character
    std::int64_t credit_ms = 0;  // when the credit was last brought up to date
    pump::WatchId pace_timer = 0;
    // When the last byte handed to the device will have left the line at
    // its own pace (a pty takes everything at once and says nothing of it).
    std::int64_t line_free_us = 0;
    // Received bytes may wait this long in the driver before they are
    // taken (ComGatherRx), and the earliest the next read may come.
    std::int64_t gather_us = 0;
    std::int64_t next_read_us = 0;
};

Port g;

// The line's settings as found, for the restore stack: a process that is
// killed gives the device back as it found it, like ComClose does.
struct LineRestore {
    int fd = -1;
    termios original{};
    pump::RestoreId id = -1;
};
LineRestore g_line;

void restore_line(void*) {
    if (g_line.fd < 0) return;
    ioctl(g_line.fd, TIOCNXCL);
    tcsetattr(g_line.fd, TCSANOW, &g_line.original);
}

void forget_line() {
    pump::pop_restore(g_line.id);
    g_line = LineRestore{};
}

int tcsetattr_retry(int fd, const termios& t) {
    int r;
    do r = tcsetattr(fd, TCSANOW, &t);
    while (r != 0 && errno == EINTR);
    return r;
}

// Applies settings and reads them back; on success they become current.
bool apply(const termios& t) {
    if (tcsetattr_retry(g.fd, t) != 0) return false;
    termios got{};
    if (tcgetattr(g.fd, &got) != 0 || !cport::settings_took(t, got)) return false;
    g.current = got;
    return true;
}

bool manual_rts() { return (g.handshake & kHandshakeRts) && !(g.handshake & kHandshakeCts); }

void set_rts(bool on) {
    int bit = TIOCM_RTS;
    ioctl(g.fd, on ? TIOCMBIS : TIOCMBIC, &bit);  // devices without modem lines refuse: nothing to do
}

void update_hold() {
    if (g.rts_threshold == 0) return;
    if (!g.rts_held && g.rx.size() >= g.rts_threshold) {
        g.rts_held = true;
        if (manual_rts()) set_rts(false);
    } else if (g.rts_held && g.rx.size() * 2 < g.rts_threshold) {
        g.rts_held = false;
        if (manual_rts()) set_rts(true);
    }
}

// Releases everything of the open port; gives the device its settings
// back when it is still there.
void close_device(bool restore) {
    if (g.fd < 0) return;
    forget_line();
    pump::unwatch(g.watch);
    if (g.pace_timer) pump::cancel(g.pace_timer);
    if (restore) {
        ioctl(g.fd, TIOCNXCL);
        tcsetattr_retry(g.fd, g.original);
    }
    ::close(g.fd);
    g = Port{};
}

// The device went away (unplugged, hung up): the port is treated as failed.
void vanish() { close_device(false); }

void refresh_credit() {
    const std::int64_t now = pump::now_ms();
    if (now > g.credit_ms) g.credit = std::min(g.credit + (now - g.credit_ms) * g.cps, kFifoChars * 1000);
    g.credit_ms = now;
}

std::size_t sendable() {
    if (!g.paced) return g.tx.size();
    refresh_credit();
    return std::min<std::size_t>(g.tx.size(), static_cast<std::size_t>(std::max<std::int64_t>(g.credit / 1000, 0)));
}

// Wakes the pump when the next character's time has come.  Armed where the
// credit runs out, before the pump works out how long it may sleep.
void arm_pace_timer() {
    if (g.fd < 0 || !g.paced || g.tx.empty() || g.pace_timer || g.credit >= 1000) return;
    // A few characters at a time, as a UART's FIFO interrupt would.
    const std::int64_t need = std::min<std::int64_t>(kWakeChars, static_cast<std::int64_t>(g.tx.size())) * 1000;
    const std::int64_t wait = (need - g.credit + g.cps - 1) / g.cps;
    g.pace_timer = pump::after_ms(std::max<std::int64_t>(wait, 1), [] { g.pace_timer = 0; });
}

// The line time of n characters, rounded up: never sooner than the line.
std::int64_t line_us(std::int64_t chars) { return (chars * 1'000'000 + g.cps - 1) / g.cps; }

// Each byte handed over follows the one before it on the line, or starts
// at once on an idle line.
void note_handed_over(std::int64_t n) {
    g.line_free_us = std::max(g.line_free_us, pump::now_us()) + line_us(n);
}

bool want_write() {
    if (g.fd < 0 || g.tx.empty()) return false;
    if (sendable() > 0) return true;
    arm_pace_timer();
    return false;
}

bool want_read() {
    if (g.fd < 0 || g.rts_held || g.rx.space() == 0) return false;
    if (g.gather_us > 0 && pump::now_us() < g.next_read_us) return false;
    return g.rts_threshold == 0 || g.rx.size() < g.rts_threshold;
}

void on_readable() {
    while (want_read()) {
        std::size_t room = g.rx.space();
        if (g.rts_threshold) room = std::min(room, g.rts_threshold - g.rx.size());
        std::uint8_t tmp[1024];
        const ssize_t n = ::read(g.fd, tmp, std::min(room, sizeof tmp));
        if (n > 0) {
            g.rx.push(tmp, static_cast<std::size_t>(n));
            update_hold();
            if (g.gather_us > 0) g.next_read_us = pump::now_us() + g.gather_us;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        vanish();  // end of file (hang-up) or a dead device
        return;
    }
}

void on_writable() {
    while (g.fd >= 0) {
        const std::size_t allowed = sendable();
        if (allowed == 0) {
            arm_pace_timer();
            return;
        }
        std::size_t n = 0;
        const std::uint8_t* p = g.tx.front(n);
        const ssize_t w = ::write(g.fd, p, std::min(n, allowed));
        if (w > 0) {
            g.tx.drop(static_cast<std::size_t>(w));
            note_handed_over(w);
            if (g.paced) g.credit -= w * 1000;
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        vanish();
        return;
    }
}

// The kit's own I/O at a call, as the pump's watch would do it, without a
// pass: a look at the device alone (no wait), then what it has received
// is read and what it is ready for is handed over.
void device_io() {
    if (g.fd < 0) return;
    pollfd p{.fd = g.fd, .events = 0, .revents = 0};
    if (want_read()) p.events |= POLLIN;
    if (want_write()) p.events |= POLLOUT;
    if (::poll(&p, 1, 0) <= 0) return;
    if (p.revents & POLLIN) on_readable();
    if ((p.revents & POLLOUT) && g.fd >= 0) on_writable();
    if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLIN) && g.fd >= 0) vanish();
}

// Bytes still to go: the kit's queue and what the driver holds.
std::size_t pending_output() { return g.tx.size() + cport::driver_output(g.fd); }

// Why the last ComOpen failed: an errno value, 0 after a success.
int g_open_errno = 0;

int fail_open(int fd, const termios* original, int err) {
    if (original) {
        ioctl(fd, TIOCNXCL);
        tcsetattr_retry(fd, *original);
    }
    ::close(fd);
    g_open_errno = err;
    return -1;
}

int refuse_open(int err) {
    g_open_errno = err;
    return -1;
}

}  // namespace

int ComOpen(unsigned port, int divisor, unsigned char mode, unsigned rx_size, unsigned tx_size) {
    ComClose();
    const auto path = cport::device_path(port);
    if (!path) return refuse_open(ENODEV);
    if (rx_size == 0 || tx_size == 0 || rx_size > kMaxQueue || tx_size > kMaxQueue) return refuse_open(EINVAL);

    const int fd = ::open(path->c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse_open(errno);
    if (!isatty(fd)) return fail_open(fd, nullptr, ENOTTY);
    // Two programs never share the line: flock holds even for root, whom
    // TIOCEXCL does not stop.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail_open(fd, nullptr, EBUSY);
    termios original{};
    if (tcgetattr(fd, &original) != 0) return fail_open(fd, nullptr, errno);
    ioctl(fd, TIOCEXCL);

    const auto settings = cport::line_termios(original, divisor, mode, false);
    g.fd = fd;
    g.original = original;
    if (!settings || !apply(*settings)) {
        g = Port{};
        return fail_open(fd, &original, EINVAL);
    }
    g_open_errno = 0;
    g_line.fd = fd;
    g_line.original = original;
    g_line.id = pump::push_restore(restore_line, nullptr);
    tcflush(fd, TCIFLUSH);  // what waited before the port was taken is not ours
    g.rx.reset(rx_size);
    g.tx.reset(tx_size);
    if (ioctl(fd, TIOCMGET, &g.lines) != 0) g.lines = 0;
    const char* paced = std::getenv("KORVANE_COM_PACED");
    g.paced = paced && *paced && *paced != '0';
    g.cps = std::max(cport::chars_per_second(divisor, mode), 1u);
    g.credit = kFifoChars * 1000;
    g.credit_ms = pump::now_ms();
    g.line_free_us = pump::now_us();
    g.watch = pump::watch(pump::FdWatch{
        .fd = fd,
        .want_read = want_read,
        .want_write = want_write,
        .on_readable = on_readable,
        .on_writable = on_writable,
        .on_error = vanish,
    });
    return 0;
}

int ComOpenError() { return g_open_errno; }

void ComClose() {
    if (g.fd < 0) return;
    device_io();
    if (g.fd < 0) return;  // gone meanwhile
    // What is left would hold up close() (a UART's driver waits for it):
    // it is dropped.  Nothing is flushed once all has gone: on a
    // pseudo-terminal the flush would throw away what the far side has
    // not read yet, which the driver counts as sent.
    if (pending_output() > 0) tcflush(g.fd, TCOFLUSH);
    close_device(true);
}

void ComGatherRx(unsigned ms) {
    g.gather_us = std::int64_t(ms) * 1000;
    g.next_read_us = 0;
}

int ComHandshake(unsigned char type, unsigned threshold) {
    if (g.fd < 0) return -1;
    termios t = g.current;
    if (type & kHandshakeCts) t.c_cflag |= CRTSCTS;
    else t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (!apply(t)) {
        apply(g.current);
        return -1;
    }
    if (g.rts_held && manual_rts()) set_rts(true);
    g.handshake = type;
    g.rts_held = false;
    g.rts_threshold = (type & kHandshakeRts) ? std::clamp<std::size_t>(threshold, 1, g.rx.capacity()) : 0;
    update_hold();
    return 0;
}

int ComPutc(int c) {
    if (g.fd < 0) return -1;
    if (g.tx.space() == 0) {
        device_io();
        if (g.fd < 0 || g.tx.space() == 0) return -1;
    }
    const auto b = static_cast<std::uint8_t>(c);
    g.tx.push(&b, 1);
    device_io();
    arm_pace_timer();
    return 0;
}

std::size_t ComWrite(const void* data, std::size_t n) {
    if (g.fd < 0) return 0;
    const std::size_t room = g.tx.space();
    const std::size_t take = std::min(room, n);
    if (take > 0) g.tx.push(static_cast<const std::uint8_t*>(data), take);
    device_io();
    arm_pace_timer();
    return take;
}

std::size_t ComTxRoom() { return g.fd < 0 ? 0 : g.tx.space(); }

int ComGetc() {
    if (g.fd < 0) return 0;
    device_io();
    if (g.fd < 0 || g.rx.empty()) return 0;
    const int c = g.rx.pop();
    update_hold();
    return c;
}

char* ComGets(char* buf, int count, int end) {
    if (!buf || count < 0) return buf;
    int n = 0;
    if (g.fd >= 0) device_io();
    if (g.fd >= 0) {
        const bool has_end = end >= 0 && end <= 255;
        while (n < count && !g.rx.empty()) {
            const std::uint8_t c = g.rx.pop();
            buf[n++] = static_cast<char>(c);
            if (has_end && c == static_cast<std::uint8_t>(end)) break;
        }
        update_hold();
    }
    buf[n] = '\0';
    return buf;
}

unsigned ComLenRx() {
    if (g.fd < 0) return 0;
    device_io();
    return static_cast<unsigned>(g.rx.size());
}

unsigned ComLenTx() {
    device_io();
    if (g.fd < 0) return 0;
    return static_cast<unsigned>(std::min<std::size_t>(pending_output(), UINT_MAX));
}

std::int64_t ComTxDoneMs() {
    if (g.fd < 0) return pump::now_ms();
    std::int64_t until = g.line_free_us;
    if (const unsigned held = cport::driver_output(g.fd); held > 0)
        until = std::max(until, pump::now_us() + line_us(held));
    return (until + 999) / 1000;
}

void ComFlushRx() {
    if (g.fd < 0) return;
    g.rx.clear();
    tcflush(g.fd, TCIFLUSH);
    update_hold();
}

void ComFlushTx() {
    if (g.fd < 0) return;
    g.tx.clear();
    tcflush(g.fd, TCOFLUSH);
    g.line_free_us = std::min(g.line_free_us, pump::now_us());  // what was dropped never goes
}

unsigned char ComStatus() {
    if (g.fd < 0) return 0;
    int lines = 0;
    if (ioctl(g.fd, TIOCMGET, &lines) != 0) return 0;
    const unsigned char msr = cport::modem_status(lines, g.lines);
    g.lines = lines;
    return msr;
}

bool ComIsOpen() { return g.fd >= 0; }
