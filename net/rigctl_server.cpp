// The server's sockets, per-client buffers and limits, and the one queue of
// commands waiting for a gap between the panel's commands.  Everything runs
// from pump callbacks: the listener's and clients' watches, one timer per
// request for its deadline, and a per-pass check that sends what waits.
#include "net/rigctl_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "net/rigctl_protocol.h"
#include "pump/pump.h"

namespace net {

namespace {

constexpr std::string_view kTooMany = "RPRT -14 too many clients\n";
constexpr std::size_t kReadChunk = 4096;
constexpr int kBacklog = 16;
constexpr int kAcceptRestMs = 100;
// Records beyond the floor that may still answer the panel's requests sent
// just before a set (a pick sends one).
constexpr int kExpectMisses = 2;

enum class Stage { kIdle, kWaitRecord, kWaitSend };

struct Client {
    int id = 0;
    int fd = -1;
    pump::WatchId watch = 0;
    std::string in, out;
    bool eof = false;       // the peer sends no more
    bool closing = false;   // close once the output is out
    bool dead = false;      // closed; removed at the next pass
    bool processing = false;
    std::int64_t heard_ms = 0;     // when it last sent anything
    std::int64_t taken_ms = 0;     // when its socket last took answers (or they began to wait)
    pump::WatchId stall_timer = 0;

    Stage stage = Stage::kIdle;
    bool busy = false;
    Request req;
    Plan plan;
    std::size_t next_command = 0;  // plan.commands before this one are queued
    r8::StatusRecord rec;
    bool have_rec = false;
    std::uint64_t after_seq = 0;  // wants a record newer than this
    std::uint64_t ask_mark = 0;   // and one of our requests sent after this one will bring it
    pump::WatchId timer = 0;
};

}  // namespace

struct RigctlServer::Impl {
    RigPort& port;
    ServerLimits limits;
    int listen_fd = -1;
    int bound_port = 0;
    pump::WatchId listen_watch = 0;
    pump::WatchId pass = 0;
    pump::WatchId rest_timer = 0;
    pump::WatchId retry_timer = 0;
    bool accept_resting = false;
    int subscription = -1;
    int next_id = 1;
    std::map<int, std::unique_ptr<Client>> clients;
    std::deque<int> send_queue;  // clients whose commands wait for a gap, or for room
    bool stopping = false;
    std::function<std::string()> info_source;
    std::function<void(int)> count_watcher;
    int counted = 0;             // the count last told

    // Records answer status requests in order, whoever sent them.  A set
    // makes every record still due for a request sent before it stale: the
    // records up to `floor_seq` (the latest then, plus our own requests then
    // on the line) never answer a get after it.  The panel's own requests
    // cannot be counted from here, so a record beyond the floor must also
    // show what the set asked for, until expect_ms after the set left the
    // queue and kExpectMisses records have not shown it (a set the receiver
    // did not take, or the panel undid at once).  The receiver answers
    // requests far slower than the line carries them (25 characters for
    // 3), so on a busy line records come well after their requests.
    std::uint64_t floor_seq = 0;
    std::deque<std::int64_t> own_requests;  // ours still on the line: when each counts as lost
    // Our requests are numbered; the latest is awaited until asked_due_ms
    // (lost after that: a record eaten, a noisy line).  One request serves
    // every get waiting when it goes out, so the line never carries more
    // requests than records are wanted: a backlog of them would make every
    // record late.
    std::uint64_t asked = 0;
    std::int64_t asked_due_ms = 0;
    std::uint64_t set_mark = 0;  // our request number at the last set
    bool ask_after_set = false;  // the panel draws what a set did: ask even if no get waits
    bool expecting = false;
    Request expect_set;
    bool set_left = false;            // the queue has emptied since: the set is on the line
    std::int64_t expect_until_ms = 0;  // expect_ms after that
    int expect_misses = 0;
    std::uint64_t missed_seq = 0;     // the newest record counted among the misses

    Impl(RigPort& p, ServerLimits l) : port(p), limits(l) {}

    // The live client of that id, or nullptr.
    Client* find(int id) {
        auto it = clients.find(id);
        return it == clients.end() || it->second->dead ? nullptr : it->second.get();
    }

    // ------------------------------------------------------------ sockets

    // Takes every waiting connection; beyond the limit, one idle long enough
    // makes room, else the newcomer is told so and closed.
    void accept_all() {
        for (;;) {
            const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                // Out of descriptors (or memory): the connection stays
                // queued and the listener readable, so rest a while rather
                // than spin on it.
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    accept_resting = true;
                    rest_timer = pump::after_ms(kAcceptRestMs, [this] {
                        rest_timer = 0;
                        accept_resting = false;
                    });
                }
                return;  // EAGAIN, or a connection that went away meanwhile
            }
            if (live_count() >= limits.max_clients && !make_room()) {
                (void)!::send(fd, kTooMany.data(), kTooMany.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                ::close(fd);
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // answers are short and awaited
            auto c = std::make_unique<Client>();
            c->id = next_id++;
            c->fd = fd;
            c->heard_ms = pump::now_ms();
            const int id = c->id;
            pump::FdWatch w;
            w.fd = fd;
            w.want_read = [this, id] {
                Client* k = find(id);
                return k && !k->eof && !k->closing && k->in.size() < limits.max_input;
            };
            w.want_write = [this, id] {
                Client* k = find(id);
                return k && !k->out.empty();
            };
            w.on_readable = [this, id] { readable(id); };
            w.on_writable = [this, id] {
                if (Client* k = find(id)) {
                    flush(*k);
                    if (find(id)) process(*k);  // lines held while the answers waited
                }
            };
            w.on_error = [this, id] {
                if (Client* k = find(id)) kill(*k);
            };
            c->watch = pump::watch(std::move(w));
            clients.emplace(id, std::move(c));
            count_changed();
        }
    }

    // Closes the client silent longest, when it has been silent for
    // idle_ms: eight forgotten connections must not lock everyone out.
    bool make_room() {
        Client* oldest = nullptr;
        for (auto& [id, c] : clients)
            if (!c->dead && (!oldest || c->heard_ms < oldest->heard_ms)) oldest = c.get();
        if (!oldest || pump::now_ms() - oldest->heard_ms < limits.idle_ms) return false;
        kill(*oldest);
        return true;
    }

    // Clients not closed.
    int live_count() const {
        int n = 0;
        for (auto& [id, c] : clients) n += !c->dead;
        return n;
    }

    void count_changed() {
        const int n = live_count();
        if (stopping || n == counted) return;
        counted = n;
        if (count_watcher) count_watcher(n);
    }

    // Reads what the client sent, then answers its complete lines.
    void readable(int id) {
        Client* c = find(id);
        if (!c) return;
        char buf[kReadChunk];
        const ssize_t n = ::recv(c->fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) {
            c->eof = true;
        } else if (n < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) kill(*c);
            return;
        } else {
            c->in.append(buf, static_cast<std::size_t>(n));
            c->heard_ms = pump::now_ms();
        }
        process(*c);
    }

    // Writes what the socket takes now; false when the client was closed.
    bool write_out(Client& c) {
        const bool waited = !c.out.empty();
        while (!c.out.empty()) {
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                c.out.erase(0, static_cast<std::size_t>(n));
                c.taken_ms = pump::now_ms();
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                break;
            } else {
                kill(c);
                return false;
            }
        }
        if (!c.out.empty()) {
            if (!waited) c.taken_ms = pump::now_ms();
            watch_stall(c);
        }
        return true;
    }

    // A client whose socket takes nothing of its answers for stall_ms has
    // stopped reading: closed then, not for how much it asked at once.
    void watch_stall(Client& c) {
        if (c.stall_timer) return;
        const int id = c.id;
        const std::int64_t wait = std::max<std::int64_t>(1, c.taken_ms + limits.stall_ms - pump::now_ms());
        c.stall_timer = pump::after_ms(static_cast<int>(wait), [this, id] {
            Client* k = find(id);
            if (!k) return;
            k->stall_timer = 0;
            if (k->out.empty()) return;
            if (pump::now_ms() - k->taken_ms >= limits.stall_ms) kill(*k);
            else watch_stall(*k);
        });
    }

    // Writes what the socket takes; closes a client that is done.
    void flush(Client& c) {
        if (!write_out(c)) return;
        if (c.closing && c.out.empty()) kill(c);
    }

    // Closes the client at once; the record goes at the next pass.
    void kill(Client& c) {
        if (c.dead) return;
        c.dead = true;
        if (c.timer) pump::cancel(c.timer);
        if (c.stall_timer) pump::cancel(c.stall_timer);
        c.timer = c.stall_timer = 0;
        pump::unwatch(c.watch);
        ::close(c.fd);
        c.fd = -1;
        std::erase(send_queue, c.id);
        count_changed();
    }

    // Frees closed clients (once a pass, when no client is in hand).
    void reap() {
        std::erase_if(clients, [](const auto& kv) { return kv.second->dead; });
    }

    // ------------------------------------------------------------ requests

    // Answers the client's lines in order while none waits for the receiver
    // and its answers do not pile up unread.
    void process(Client& c) {
        if (c.processing) return;
        c.processing = true;
        const int id = c.id;
        while (find(id) && !c.busy && !c.closing && c.out.size() < limits.max_output) {
            const std::size_t lf = c.in.find('\n');
            if (lf == std::string::npos) {
                if (c.in.size() > limits.max_line) kill(c);
                else if (c.eof) c.closing = true;
                break;
            }
            if (lf > limits.max_line) {
                kill(c);
                break;
            }
            const std::string line = c.in.substr(0, lf);
            c.in.erase(0, lf + 1);
            start(c, line);
        }
        if (find(id)) {
            c.processing = false;
            flush(c);
        }
    }

    // Starts one line's request: answered at once, or waiting for a record
    // or a gap on the line (busy until finish()).
    void start(Client& c, const std::string& line) {
        c.req = parse_line(line);
        c.plan = Plan{};
        c.next_command = 0;
        if (c.req.empty) return;
        if (closes(c.req)) {
            c.out += format_answer(c.req, Outcome::kDone, nullptr);
            c.closing = true;
            return;
        }
        if (!uses_line(c.req)) {
            answer(c, Outcome::kDone);
            return;
        }
        if (!port.usable()) {
            answer(c, Outcome::kLineDown);
            return;
        }
        c.busy = true;
        c.have_rec = false;
        const int id = c.id;
        // The second runs from when what is queued before it has left: a
        // busy line (a flood of sets) is no silent receiver.
        c.timer = pump::after_ms(limits.answer_timeout_ms + port.backlog_ms(), [this, id] {
            if (Client* k = find(id)) {
                k->timer = 0;
                finish(*k, Outcome::kTimedOut);
            }
        });
        if (needs_record(c.req)) {
            const r8::TakenRecord* t = port.latest_record();
            if (t && young(*t) && current(*t)) {
                got_record(c, t->status);
                return;
            }
            c.stage = Stage::kWaitRecord;
            c.after_seq = std::max(t ? t->seq : 0, floor_seq);
            // A record since the set is too old: a new request; else the one
            // that followed the set will do.
            c.ask_mark = t && t->seq > floor_seq && !expecting ? asked : set_mark;
            send_waiting();
            return;
        }
        c.plan = plan_commands(c.req, nullptr);
        queue_send(c);
    }

    // A record taken within fresh_ms (one from the future belongs to another
    // clock: a test's, or a port since reopened).
    bool young(const r8::TakenRecord& t) const {
        const std::int64_t age = pump::now_ms() - t.taken_ms;
        return age >= 0 && age <= limits.fresh_ms;
    }

    // The record answers a request sent after the last set: beyond the
    // floor, and showing the set (or past the time it had to show it).
    bool current(const r8::TakenRecord& t) {
        if (t.seq <= floor_seq) return false;
        if (!expecting) return true;
        note_set_left();
        if (record_shows(expect_set, t.status) ||
            (set_left && pump::now_ms() >= expect_until_ms && expect_misses >= kExpectMisses)) {
            expecting = false;  // records come in order: every later one is after the set too
            return true;
        }
        if (t.seq > missed_seq) ++expect_misses;  // each record once, however often it is looked at
        missed_seq = std::max(missed_seq, t.seq);
        return false;
    }

    // Our requests still on the line; the lost ones forgotten.
    void forget_lost() {
        const std::int64_t now = pump::now_ms();
        std::erase_if(own_requests, [now](std::int64_t due) { return due <= now; });
    }

    // A record is wanted that no request of ours still awaited will bring:
    // after a set (for the panel), or for a waiting get.
    bool should_ask() const {
        const bool awaited = pump::now_ms() < asked_due_ms;
        // One request of ours on the line at a time: the receiver answers
        // 25 characters for 3, so a request for every set of a flood would
        // pile answers up for seconds, each showing a state long gone.
        // The next goes once this one's record has come, or it is lost.
        if (awaited && !own_requests.empty()) return false;
        auto unmet = [&](std::uint64_t mark) { return asked <= mark || !awaited; };
        if (ask_after_set && unmet(set_mark)) return true;
        for (auto& [id, c] : clients)
            if (!c->dead && c->stage == Stage::kWaitRecord && unmet(c->ask_mark)) return true;
        return false;
    }

    // A fresh record for a waiting request: plan its commands from it.
    void got_record(Client& c, const r8::StatusRecord& rec) {
        c.rec = rec;
        c.have_rec = true;
        c.plan = plan_commands(c.req, &c.rec);
        c.next_command = 0;
        if (c.plan.error != rprt::kOk) {
            finish(c, Outcome::kRefused);
            return;
        }
        if (c.plan.commands.empty()) {
            finish(c, Outcome::kDone);
            return;
        }
        queue_send(c);
    }

    // Puts the request's commands in line for the next gap.
    void queue_send(Client& c) {
        c.stage = Stage::kWaitSend;
        send_queue.push_back(c.id);
        send_waiting();
    }

    // The receiver's state changed: every record due for a request sent
    // until now shows the state before.
    void note_set(const Request& req) {
        forget_lost();
        const r8::TakenRecord* t = port.latest_record();
        floor_seq = (t ? t->seq : 0) + own_requests.size();
        set_mark = asked;
        expecting = true;
        expect_set = req;
        set_left = false;
        expect_misses = 0;
        note_set_left();
        ask_after_set = true;
    }

    // Once the transmit queue has emptied after the set, everything queued
    // before it has left too: from then on records for older requests are
    // at most expect_ms away.  (A busy line drains slower than its rate.)
    void note_set_left() {
        if (!expecting || set_left || port.backlog_ms() > 0) return;
        set_left = true;
        expect_until_ms = pump::now_ms() + limits.expect_ms;
    }

    // Queues the front client's commands not queued yet, each whole; false
    // when the line has no room (it keeps its place), true when its request
    // is done with (answered, or gone).
    bool send_commands(int id) {
        Client* c = find(id);
        const Request req = c->req;
        while (c->next_command < c->plan.commands.size()) {
            if (!port.between_commands()) return false;
            const r8::Command cmd = c->plan.commands[c->next_command];
            if (!port.send(cmd)) return false;
            ++c->next_command;
        }
        std::erase(send_queue, id);
        note_set(req);
        finish(*c, Outcome::kDone);
        return true;
    }

    // Sends what waits while the line is between commands and has room:
    // clients' commands first, whole and in order, then a status request,
    // so the record that answers it shows what they set.
    void send_waiting() {
        // finish() goes on to the client's next line, which may call this
        // again: each pass of the loop reads the queue afresh, so both agree.
        while (port.usable()) {
            const bool work = !send_queue.empty() || should_ask();
            port.want_line(work);
            if (!work || !port.between_commands()) break;
            if (!send_queue.empty()) {
                const int id = send_queue.front();
                Client* c = find(id);
                if (!c || c->stage != Stage::kWaitSend) {
                    send_queue.pop_front();
                    continue;
                }
                if (!send_commands(id)) break;
                continue;
            }
            if (!should_ask()) break;
            if (!port.send(r8::cmd::kStatusRequest)) break;
            const int due = port.backlog_ms() + limits.request_lost_ms;
            ++asked;
            asked_due_ms = pump::now_ms() + due;
            own_requests.push_back(asked_due_ms);
            ask_after_set = false;
            // Lost, it is asked again then, within the waiting get's time.
            if (retry_timer) pump::cancel(retry_timer);
            retry_timer = pump::after_ms(due + 1, [this] {
                retry_timer = 0;
                send_waiting();
            });
        }
    }

    // Appends the request's answer to the client's output and hands it to
    // the socket.
    void answer(Client& c, Outcome o) {
        const bool info = c.req.spec && c.req.spec->op == Op::kGetInfo && info_source;
        c.out += format_answer(c.req, o, c.have_rec ? &c.rec : nullptr, c.plan.error, info ? info_source() : "");
        write_out(c);
    }

    // Ends the client's request with its answer and goes on to its next line.
    void finish(Client& c, Outcome o) {
        if (c.timer) pump::cancel(c.timer);
        c.timer = 0;
        std::erase(send_queue, c.id);
        c.busy = false;
        c.stage = Stage::kIdle;
        answer(c, o);
        if (!c.dead) process(c);
    }

    // A record from the reader: every request waiting for a newer one gets
    // it, when it is newer than the last set.
    void on_record(const r8::TakenRecord& t) {
        if (!own_requests.empty()) own_requests.pop_front();  // the oldest answered, if it was ours
        if (!current(t)) return;  // asked for before the set: ours after it is still to come
        std::vector<int> waiting;
        for (auto& [id, c] : clients)
            if (!c->dead && c->stage == Stage::kWaitRecord && t.seq > c->after_seq) waiting.push_back(id);
        for (int id : waiting)
            if (Client* c = find(id)) got_record(*c, t.status);
    }

    // Every pump pass: the line may have come free, or gone down.
    void tick() {
        if (!port.usable()) {
            std::vector<int> busy;
            for (auto& [id, c] : clients)
                if (!c->dead && c->busy) busy.push_back(id);
            for (int id : busy)
                if (Client* c = find(id)) finish(*c, Outcome::kLineDown);
            ask_after_set = false;
        }
        note_set_left();
        send_waiting();
        reap();
    }

    // Closes every client and forgets what waited.
    void close_all() {
        stopping = true;
        for (auto& [id, c] : clients) kill(*c);
        clients.clear();
        send_queue.clear();
        own_requests.clear();
        asked_due_ms = 0;  // nothing awaited: a later listen asks afresh, on whatever clock
        set_mark = asked;
        ask_after_set = expecting = false;
        if (retry_timer) pump::cancel(retry_timer);
        retry_timer = 0;
        counted = 0;
        stopping = false;
    }
};

RigctlServer::RigctlServer(RigPort& port, ServerLimits limits) : impl_(std::make_unique<Impl>(port, limits)) {}

RigctlServer::~RigctlServer() { stop(); }

bool RigctlServer::listen(const std::string& address, int port, std::string* error) {
    stop();
    Impl& s = *impl_;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        if (s.listen_fd >= 0) ::close(s.listen_fd);
        s.listen_fd = -1;
        return false;
    };
    const std::string host = address.empty() || address == "localhost" ? "127.0.0.1" : address;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
    addrinfo* ai = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &ai); rc != 0)
        return fail("address " + host + ": " + ::gai_strerror(rc));
    s.listen_fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (s.listen_fd < 0) {
        ::freeaddrinfo(ai);
        return fail(std::string("socket: ") + std::strerror(errno));
    }
    const int one = 1;
    ::setsockopt(s.listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const int rc = ::bind(s.listen_fd, ai->ai_addr, ai->ai_addrlen);
    ::freeaddrinfo(ai);
    if (rc != 0) return fail(host + ":" + service + ": " + std::strerror(errno));
    if (::listen(s.listen_fd, kBacklog) != 0) return fail(std::string("listen: ") + std::strerror(errno));
    sockaddr_storage bound{};
    socklen_t len = sizeof bound;
    ::getsockname(s.listen_fd, reinterpret_cast<sockaddr*>(&bound), &len);
    s.bound_port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                               : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    pump::FdWatch w;
    w.fd = s.listen_fd;
    w.want_read = [&s] { return !s.accept_resting; };
    w.on_readable = [&s] { s.accept_all(); };
    s.listen_watch = pump::watch(std::move(w));
    s.pass = pump::every_pass([&s] { s.tick(); });
    // A record from before we listened may come from a port since changed:
    // the first get asks afresh.
    const r8::TakenRecord* before = s.port.latest_record();
    s.floor_seq = before ? before->seq : 0;
    s.subscription = s.port.subscribe([&s](const r8::TakenRecord& t) { s.on_record(t); });
    s.port.set_active(true);
    return true;
}

void RigctlServer::stop() {
    Impl& s = *impl_;
    if (s.listen_fd < 0) return;
    s.close_all();
    pump::unwatch(s.listen_watch);
    pump::unwatch(s.pass);
    if (s.rest_timer) pump::cancel(s.rest_timer);
    s.rest_timer = 0;
    s.accept_resting = false;
    ::close(s.listen_fd);
    s.listen_fd = -1;
    s.bound_port = 0;
    if (s.subscription >= 0) s.port.unsubscribe(s.subscription);
    s.subscription = -1;
    s.port.set_active(false);
}

void RigctlServer::set_info_source(std::function<std::string()> source) { impl_->info_source = std::move(source); }

void RigctlServer::set_count_watcher(std::function<void(int)> watcher) { impl_->count_watcher = std::move(watcher); }

bool RigctlServer::listening() const { return impl_->listen_fd >= 0; }

int RigctlServer::client_count() const { return impl_->live_count(); }

int RigctlServer::port() const { return impl_->bound_port; }

}  // namespace net
