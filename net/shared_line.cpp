// The lender.  Everything runs from pump callbacks: the terminal's watch
// (the program's bytes in, its answers out), an inotify watch on the
// terminal's device (a program opened or closed it), a per-pass check that
// puts the next command on the line in its turn and follows the loan, and
// one timer for whatever falls due (a half command, a loan's deadline).
#include "net/shared_line.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "link/command_cutter.h"
#include "link/commands.h"
#include "link/line_turns.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "pump/pump.h"
#include "pump/restore.h"
#include "serial/cport.h"

namespace net {

namespace {

// Read in small pieces, so what waits cut on our side stays near the queue's
// limit and a flood stays in the terminal, where the program feels it.
constexpr std::size_t kReadChunk = 128;
constexpr std::size_t kMostQueued = 32;       // then the program's writes wait, as on a flow-controlled line
constexpr std::size_t kMostOutput = 1 << 16;  // answers a program does not read are dropped beyond this
// An answer begun with CR waits this long for its LF (a refusal is a lone CR).
constexpr std::int64_t kLfWaitMs = 10;
// A command owed no answer (a bare "C", an empty line, one the receiver
// does not know) holds the line this long for a line end it may get.
constexpr std::int64_t kNoAnswerWaitMs = 30;
// The receiver answers within this after a command has left; beyond it the
// program sees what a dead line shows: nothing.
constexpr std::int64_t kAnswerLostMs = 200;
// After a program's sets, this long without a command of its own and the
// panel asks for a record to show what they did.
constexpr std::int64_t kFollowQuietMs = 100;
constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr const char* kPtsPrefix = "/dev/pts/";

// The link's path and target for the restore step, which runs in a signal
// handler: it compares and unlinks, nothing more.
char link_path[PATH_MAX];
char link_target[PATH_MAX];

void remove_own_link(void*) {
    if (link_path[0] == '\0') return;
    char now[PATH_MAX];
    const ssize_t n = ::readlink(link_path, now, sizeof now - 1);
    if (n > 0 && static_cast<std::size_t>(n) == std::strlen(link_target) &&
        std::memcmp(now, link_target, static_cast<std::size_t>(n)) == 0)
        ::unlink(link_path);
    link_path[0] = '\0';
}

// The answer of one loan: the bytes owed, taken in order.
struct Loan {
    r8::CutCommand command;
    std::uint64_t session = 0;     // the program's that wrote it
    std::size_t next = 0;          // the answer being received
    std::string line;              // its bytes so far
    bool got_cr = false;           // it has had a CR: an LF may follow
    std::int64_t cr_ms = 0;
    std::int64_t sent_ms = 0;      // the command's last byte on the line
    std::int64_t deadline_ms = 0;  // the whole answer is lost after this
    std::int64_t last_byte_ms = 0;

    bool done() const { return next >= command.answers.count; }
    r8::Answer owed() const { return command.answers.each[next]; }
    // The answer being received is owed nothing: it is over once the line
    // has been quiet a while after the command.
    bool owed_nothing() const { return !done() && owed() == r8::Answer::kNone; }
    std::int64_t quiet_after_ms() const { return std::max(sent_ms, last_byte_ms) + kNoAnswerWaitMs; }
};

struct Lender {
    std::string path, device;
    std::function<bool()> usable;
    std::function<void(bool)> watcher;
    int master = -1, notify = -1;
    // Our own descriptor on the program's side keeps the terminal up between
    // programs, so each one that leaves can be tidied after: its
    // exclusive use (TIOCEXCL, which chanload and others set) undone, its
    // settings put back to raw, answers it left unread dropped.
    int own_side = -1;
    termios raw{};
    pump::WatchId master_watch = 0, notify_watch = 0, pass = 0, timer = 0;
    std::int64_t timer_at = -1;
    pump::RestoreId restore = -1;
    bool records_were_read = false;
    int opens = 0;
    bool in_use = false;
    std::string out;  // answers for the program
    r8::CommandCutter cutter;
    // Each program's time on the line is a session: what one wrote may
    // still go after it closed, but its answers never reach the next.
    std::uint64_t session = 0;
    struct Queued {
        r8::CutCommand command;
        std::uint64_t session;
    };
    std::deque<Queued> queue;
    bool on_loan = false;
    Loan loan;
    bool follow_owed = false;
    std::int64_t follow_at = 0;
    SharedLineCounts counts;

    bool started() const { return master >= 0; }
    bool line_usable() { return ComIsOpen() && (!usable || usable()); }

    // ------------------------------------------------------------ the program's side

    void set_in_use(bool on) {
        if (on == in_use) return;
        in_use = on;
        r8::set_line_shared(r8::LineSource::kSharedLine, on);
        if (on) ++session;
        if (!on) {
            // What it wrote before it closed still goes (a program may
            // write a command and go), as much as the queue takes; a half
            // command does not.
            drain_input();
            cutter.reset();
            out.clear();
            // Both ends: the answers it left unread, and the rest of what it
            // wrote (a pty keeps that on our side).
            ::tcflush(own_side, TCIFLUSH);
            ::tcflush(master, TCIFLUSH);
            ::ioctl(own_side, TIOCNXCL);
            ::tcsetattr(own_side, TCSANOW, &raw);
        }
        if (watcher) watcher(on);
    }

    void read_input() {
        char buf[kReadChunk];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0) {
            take_input({buf, static_cast<std::size_t>(n)});
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            opens = 0;  // the terminal failed: nobody can use it now
            set_in_use(false);
        }
    }

    // What a program left when it closed, up to a full queue; the rest is
    // thrown away (set_in_use flushes it) rather than kept going for minutes
    // after it.
    void drain_input() {
        char buf[kReadChunk];
        ssize_t n;
        while (queue.size() < kMostQueued && (n = ::read(master, buf, sizeof buf)) > 0)
            take_input({buf, static_cast<std::size_t>(n)});
    }

    void take_input(std::string_view bytes) {
        std::vector<r8::CutCommand> cut;
        cutter.feed(bytes, pump::now_ms(), cut);
        queue_cut(cut);
        service();
    }

    void queue_cut(std::vector<r8::CutCommand>& cut) {
        for (auto& c : cut) queue.push_back({std::move(c), session});
    }

    void write_output() {
        while (!out.empty()) {
            const ssize_t n = ::write(master, out.data(), out.size());
            if (n <= 0) return;  // full (EAGAIN), or the program is gone
            out.erase(0, static_cast<std::size_t>(n));
        }
    }

    void to_program(char c) {
        if (!in_use || loan.session != session || out.size() >= kMostOutput) return;
        out += c;
    }

    // inotify: a program opened the terminal or closed it.  Taken event by
    // event, so a program that opens, writes and closes between two looks
    // (a shell's printf into the link) is served, and one that closes just
    // before the next opens ends its session first.
    void read_notes() {
        alignas(inotify_event) char buf[4096];
        ssize_t n;
        while ((n = ::read(notify, buf, sizeof buf)) > 0) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->mask & IN_OPEN) ++opens;
                if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) opens = std::max(opens - 1, 0);
                // Events lost (sixteen thousand of them): the count is a guess
                // until the next open and close.
                if (e->mask & IN_Q_OVERFLOW) opens = std::max(opens, 1);
                set_in_use(opens > 0);
                p += sizeof(inotify_event) + e->len;
            }
        }
        service();
    }

    // ------------------------------------------------------------ the line's side

    // Takes the bytes the receiver sent on the loan, each for the answer
    // it is owed; the loan ends with the last answer.
    void follow_loan() {
        if (!r8::line_lent()) {  // the turns were reset (a port opened): the loan went with them
            ++counts.unanswered;
            on_loan = false;
            return;
        }
        // One byte at a time: what comes after the last answer is not the
        // program's, and stays for the stream.
        char c;
        while (on_loan && r8::rx_take_lent(&c, 1) == 1) take_answer_byte(c);
        if (!on_loan) return;
        const std::int64_t now = pump::now_ms();
        if (loan.got_cr && now >= loan.cr_ms + kLfWaitMs) next_answer();
        while (on_loan && loan.owed_nothing() && loan.line.empty() && now >= loan.quiet_after_ms()) next_answer();
        if (on_loan && now >= loan.deadline_ms) {
            ++counts.unanswered;
            finish_loan();
        }
    }

    void take_answer_byte(char c) {
        loan.last_byte_ms = pump::now_ms();
        // After a lone CR (a refusal) this byte answers the next command;
        // after the last, it is noise on a line nobody else uses now.
        if (loan.got_cr && c != kLf) next_answer();
        if (!on_loan) return;
        const r8::Answer owed = loan.owed();
        // A line answer begins with its text: a line end before it is a
        // late acknowledgement of somebody else's command.
        if (owed == r8::Answer::kLine && loan.line.empty() && (c == kCr || c == kLf)) return;
        to_program(c);
        loan.line += c;
        if (c == kLf) {
            next_answer();
        } else if (c == kCr) {
            if (owed == r8::Answer::kAck) {
                next_answer();  // a lone CR refuses a setting
            } else {
                loan.got_cr = true;
                loan.cr_ms = loan.last_byte_ms;
            }
        }
    }

    void next_answer() {
        if (loan.done()) return;
        if (loan.owed() == r8::Answer::kLine) {
            // A record goes on to the panel, which follows what the program does.
            if (r8::has_record_form(loan.line)) {
                r8::offer_record(loan.line);
                follow_owed = false;
            }
        }
        ++loan.next;
        loan.line.clear();
        loan.got_cr = false;
        if (loan.done()) finish_loan();
    }

    void finish_loan() {
        if (!on_loan) return;
        on_loan = false;
        r8::end_loan();
    }

    // Puts the next command on the line when it is the shared line's turn
    // and every answer owed to others is in.
    void send_next() {
        if (on_loan || queue.empty()) {
            r8::want_line(r8::LineSource::kSharedLine, false);
            return;
        }
        if (!line_usable()) {
            // A dead line answers nothing: neither does this one.
            counts.unanswered += queue.size();
            queue.clear();
            r8::want_line(r8::LineSource::kSharedLine, false);
            return;
        }
        r8::want_line(r8::LineSource::kSharedLine, true);
        if (!r8::between_commands(r8::LineSource::kSharedLine) || !r8::answers_in()) return;
        // A key the panel passed through long ago is ended first, off the
        // loan, so its answer is nobody's to take.
        if (r8::line_end_owed()) {
            (void)r8::try_send_whole("", r8::LineSource::kSharedLine);
            return;
        }
        const std::string& bytes = queue.front().command.bytes;
        if (ComTxRoom() < bytes.size()) return;
        // Whole records already on hand are the stream's; what else waits is
        // owed nobody now, and must not be taken for the answer.
        r8::read_records();
        r8::rx_clear_for_loan();
        r8::lend_line();
        if (!r8::try_send_whole(bytes, r8::LineSource::kSharedLine)) {
            r8::end_loan();
            return;
        }
        loan = Loan{};
        loan.command = std::move(queue.front().command);
        loan.session = queue.front().session;
        queue.pop_front();
        on_loan = true;
        ++counts.commands;
        if (loan.command.bytes.find("PR\r") != std::string::npos) ++counts.stores;
        const std::int64_t now = pump::now_ms();
        loan.sent_ms = std::max(ComTxDoneMs(), now);
        std::size_t most = 0;
        for (std::size_t i = 0; i < loan.command.answers.count; ++i) most += r8::longest_answer(loan.command.answers.each[i]);
        loan.deadline_ms = loan.sent_ms + r8::line_ms(most) + kAnswerLostMs;
        if (loan.command.changes_state) {
            follow_owed = true;
            follow_at = loan.sent_ms + kFollowQuietMs;
        }
        if (loan.done()) finish_loan();
    }

    // The panel's own status request once the program's sets are done.
    void follow_up() {
        if (!follow_owed || on_loan || !queue.empty()) return;
        const std::int64_t now = pump::now_ms();
        if (now < follow_at) return;
        if (!line_usable()) {
            follow_owed = false;
            return;
        }
        if (!r8::between_commands(r8::LineSource::kSharedLine) || !r8::answers_in()) return;
        if (r8::try_send(r8::cmd::kStatusRequest, r8::LineSource::kSharedLine)) {
            follow_owed = false;
            ++counts.follow_ups;
        }
    }

    void service() {
        if (!started()) return;
        const std::int64_t now = pump::now_ms();
        if (const std::int64_t due = cutter.due_ms(); due >= 0 && now >= due) {
            std::vector<r8::CutCommand> cut;
            cutter.expire(now, cut);
            queue_cut(cut);
        }
        if (on_loan) follow_loan();
        send_next();
        if (on_loan) follow_loan();  // an answer owed nothing may be done at once
        follow_up();
        arm_timer();
    }

    // One timer for the earliest thing that falls due without an event.
    void arm_timer() {
        std::int64_t at = -1;
        auto sooner = [&at](std::int64_t t) {
            if (t >= 0 && (at < 0 || t < at)) at = t;
        };
        sooner(cutter.due_ms());
        if (on_loan) {
            sooner(loan.deadline_ms);
            if (loan.got_cr) sooner(loan.cr_ms + kLfWaitMs);
            if (loan.owed_nothing()) sooner(loan.quiet_after_ms());
        } else if (!queue.empty() || follow_owed) {
            sooner(r8::answers_in_at());
            if (follow_owed && queue.empty()) sooner(follow_at);
        }
        const std::int64_t now = pump::now_ms();
        if (at >= 0 && at < now) at = now;
        if (at == timer_at && timer) return;
        if (timer) pump::cancel(timer);
        timer = 0;
        timer_at = at;
        if (at < 0) return;
        timer = pump::after_ms(at - now, [this] {
            timer = 0;
            timer_at = -1;
            service();
        });
    }

    // ------------------------------------------------------------ start and stop

    bool open_terminal(std::string* why) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        char name[128];
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, name, sizeof name) != 0)
            return fail(why, "cannot open a pseudo-terminal");
        device = name;
        // Raw, so nothing the receiver answers is echoed back or held for a
        // line; its owner's alone.
        own_side = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (own_side < 0) return fail(why, "cannot open " + device);
        const bool ok = ::tcgetattr(own_side, &raw) == 0 &&
                        (::cfmakeraw(&raw), ::tcsetattr(own_side, TCSANOW, &raw) == 0) &&
                        ::fchmod(own_side, S_IRUSR | S_IWUSR) == 0;
        if (!ok) return fail(why, "cannot set up " + device);
        // Watched from now on: our own opening is not a program's.
        notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (notify < 0 || ::inotify_add_watch(notify, name, IN_OPEN | IN_CLOSE) < 0)
            return fail(why, "cannot watch " + device);
        return true;
    }

    bool fail(std::string* why, const std::string& text) {
        if (why) *why = text + ": " + std::strerror(errno);
        close_all();
        return false;
    }

    // PATH may be replaced only when it is a link of ours left behind: a
    // symbolic link into /dev/pts/ whose terminal is gone, or is the one just
    // opened (the kernel hands out the lowest free number: after a kill,
    // the dead panel's).
    bool make_link(std::string* why) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0) {
            char target[PATH_MAX];
            const ssize_t n = S_ISLNK(st.st_mode) ? ::readlink(path.c_str(), target, sizeof target - 1) : -1;
            const std::string old = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
            struct stat there {};
            const bool stale = old.starts_with(kPtsPrefix) &&
                               (old == device || (::stat(old.c_str(), &there) != 0 && errno == ENOENT));
            if (!stale) {
                if (why)
                    *why = path + " exists and is not a link left by an earlier --share-line: remove it, or name another path";
                return false;
            }
            ::unlink(path.c_str());
        }
        if (path.size() >= sizeof link_path || device.size() >= sizeof link_target) {
            if (why) *why = path + ": the path is too long";
            return false;
        }
        if (::symlink(device.c_str(), path.c_str()) != 0) {
            if (why) *why = "cannot link " + path + ": " + std::strerror(errno);
            return false;
        }
        std::strcpy(link_target, device.c_str());
        std::strcpy(link_path, path.c_str());
        restore = pump::push_restore(remove_own_link, nullptr);
        return true;
    }

    void watch_all() {
        master_watch = pump::watch(pump::FdWatch{
            .fd = master,
            .want_read = [this] { return in_use && queue.size() < kMostQueued; },
            .want_write = [this] { return in_use && !out.empty(); },
            .on_readable = [this] { read_input(); },
            .on_writable = [this] { write_output(); },
            .on_error = [this] {  // the terminal failed
                opens = 0;
                set_in_use(false);
            },
        });
        notify_watch = pump::watch(pump::FdWatch{
            .fd = notify,
            .want_read = nullptr,
            .want_write = nullptr,
            .on_readable = [this] { read_notes(); },
            .on_writable = nullptr,
            .on_error = nullptr,
        });
        pass = pump::every_pass([this] {
            if (in_use && !out.empty()) write_output();
            service();
        });
        records_were_read = r8::records_read_in_pump();
        r8::read_records_in_pump(true);  // the follow-up's record is drawn in any dialog
    }

    void close_all() {
        if (on_loan) finish_loan();
        for (pump::WatchId* w : {&master_watch, &notify_watch, &pass})
            if (*w) pump::unwatch(*w);
        master_watch = notify_watch = pass = 0;
        if (timer) pump::cancel(timer);
        timer = 0;
        timer_at = -1;
        if (restore >= 0) {
            remove_own_link(nullptr);
            pump::pop_restore(restore);
            restore = -1;
            r8::read_records_in_pump(records_were_read);
        }
        if (notify >= 0) ::close(notify);
        if (own_side >= 0) ::close(own_side);
        if (master >= 0) ::close(master);
        notify = own_side = master = -1;
        if (in_use) r8::set_line_shared(r8::LineSource::kSharedLine, false);
        in_use = false;
        opens = 0;
        queue.clear();
        out.clear();
        cutter.reset();
        follow_owed = false;
        r8::want_line(r8::LineSource::kSharedLine, false);
        device.clear();
    }
};

// Never destroyed: at exit the pump it watches with may already be gone.
Lender& the() {
    static Lender* l = new Lender;
    return *l;
}

}  // namespace

bool start_shared_line(const std::string& path, std::function<bool()> usable, std::string* why) {
    Lender& l = the();
    l.close_all();
    l.path = path;
    l.usable = std::move(usable);
    l.counts = {};
    l.cutter = r8::CommandCutter{};
    if (!l.open_terminal(why)) return false;
    if (!l.make_link(why)) {
        l.close_all();
        return false;
    }
    l.watch_all();
    return true;
}

void stop_shared_line() { the().close_all(); }

bool sharing_line() { return the().started(); }

const std::string& shared_line_device() { return the().device; }

bool shared_line_in_use() { return the().in_use; }

void set_shared_line_watcher(std::function<void(bool)> watcher) { the().watcher = std::move(watcher); }

SharedLineCounts shared_line_counts() {
    SharedLineCounts c = the().counts;
    c.dropped = the().cutter.dropped();  // counted since the start, as the rest
    return c;
}

}  // namespace net
