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

    Stage stage = Stage::kIdle;
    bool busy = false;
    Request req;
    Plan plan;
    r8::StatusRecord rec;
    bool have_rec = false;
    std::uint64_t after_seq = 0;  // wants a record newer than this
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
    bool accept_resting = false;
    int subscription = -1;
    int next_id = 1;
    std::map<int, std::unique_ptr<Client>> clients;
    std::deque<int> send_queue;  // clients whose commands wait for a gap
    bool sending = false;        // inside send_waiting
    bool status_wanted = false;  // some client waits for a record: ask for one
    bool status_outstanding = false;
    std::int64_t status_sent_ms = 0;
    std::uint64_t last_set_seq = 0;  // records up to this one may predate our last set (or listening)

    Impl(RigPort& p, ServerLimits l) : port(p), limits(l) {}

    // The live client of that id, or nullptr.
    Client* find(int id) {
        auto it = clients.find(id);
        return it == clients.end() || it->second->dead ? nullptr : it->second.get();
    }

    // ------------------------------------------------------------ sockets

    // Takes every waiting connection; beyond the limit, says so and closes.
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
            if (live_count() >= limits.max_clients) {
                (void)!::send(fd, kTooMany.data(), kTooMany.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                ::close(fd);
                continue;
            }
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);  // answers are short and awaited
            auto c = std::make_unique<Client>();
            c->id = next_id++;
            c->fd = fd;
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
                if (Client* k = find(id)) flush(*k);
            };
            w.on_error = [this, id] {
                if (Client* k = find(id)) kill(*k);
            };
            c->watch = pump::watch(std::move(w));
            clients.emplace(id, std::move(c));
        }
    }

    // Clients not closed.
    int live_count() const {
        int n = 0;
        for (auto& [id, c] : clients) n += !c->dead;
        return n;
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
        }
        process(*c);
    }

    // Writes what the socket takes now; closes a client that is done.
    void flush(Client& c) {
        while (!c.out.empty()) {
            const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                c.out.erase(0, static_cast<std::size_t>(n));
            } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                break;
            } else {
                kill(c);
                return;
            }
        }
        if (c.out.size() > limits.max_output) {
            kill(c);  // it does not read its answers
            return;
        }
        if (c.closing && c.out.empty()) kill(c);
    }

    // Closes the client at once; the record goes at the next pass.
    void kill(Client& c) {
        if (c.dead) return;
        c.dead = true;
        if (c.timer) pump::cancel(c.timer);
        c.timer = 0;
        pump::unwatch(c.watch);
        ::close(c.fd);
        c.fd = -1;
        std::erase(send_queue, c.id);
    }

    // Frees closed clients; never while a send is under way (a client
    // found before it may still be in hand).
    void reap() {
        if (sending) return;
        std::erase_if(clients, [](const auto& kv) { return kv.second->dead; });
    }

    // ------------------------------------------------------------ requests

    // Answers the client's lines in order while none waits for the receiver.
    void process(Client& c) {
        if (c.processing) return;
        c.processing = true;
        const int id = c.id;
        while (find(id) && !c.busy && !c.closing) {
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
        c.timer = pump::after_ms(limits.answer_timeout_ms, [this, id] {
            if (Client* k = find(id)) {
                k->timer = 0;
                finish(*k, Outcome::kTimedOut);
            }
        });
        if (needs_record(c.req)) {
            const r8::TakenRecord* t = port.latest_record();
            if (t && t->seq > last_set_seq && young(*t)) {
                got_record(c, t->status);
                return;
            }
            c.stage = Stage::kWaitRecord;
            c.after_seq = std::max(t ? t->seq : 0, last_set_seq);
            status_wanted = true;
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

    // Our status request is on its way and may still be answered.
    bool status_pending() const {
        return status_outstanding && pump::now_ms() - status_sent_ms < limits.answer_timeout_ms;
    }

    // A fresh record for a waiting request: plan its commands from it.
    void got_record(Client& c, const r8::StatusRecord& rec) {
        c.rec = rec;
        c.have_rec = true;
        c.plan = plan_commands(c.req, &c.rec);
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

    // Sends what waits, one whole request at a time, while the line is
    // between commands; clients' commands first, then a status request, so
    // the record that answers it shows what they set.
    void send_waiting() {
        if (sending) return;  // the kit serves the pump inside a send: not again meanwhile
        sending = true;
        while ((!send_queue.empty() || status_wanted) && port.usable() && port.between_commands()) {
            if (!send_queue.empty()) {
                const int id = send_queue.front();
                send_queue.pop_front();
                Client* c = find(id);
                if (!c || c->stage != Stage::kWaitSend) continue;
                const std::vector<r8::Command> commands = c->plan.commands;
                for (const r8::Command& cmd : commands) port.send(cmd);
                c = find(id);  // it may have gone while the pump ran inside the send
                if (!c) continue;
                // A record already asked for shows the state before these
                // commands: skip it too, and ask again after them.
                const r8::TakenRecord* t = port.latest_record();
                last_set_seq = (t ? t->seq : 0) + (status_pending() ? 1 : 0);
                status_outstanding = false;
                finish(*c, Outcome::kDone);
                continue;
            }
            status_wanted = false;
            if (status_pending()) continue;
            port.send(r8::cmd::kStatusRequest);
            status_outstanding = true;
            status_sent_ms = pump::now_ms();
        }
        sending = false;
    }

    // Appends the request's answer to the client's output.
    void answer(Client& c, Outcome o) {
        c.out += format_answer(c.req, o, c.have_rec ? &c.rec : nullptr, c.plan.error);
        if (c.out.size() > limits.max_output) kill(c);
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

    // A record from the reader: every request waiting for a newer one gets it.
    void on_record(const r8::TakenRecord& t) {
        status_outstanding = false;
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
            status_wanted = false;
        }
        send_waiting();
        reap();
    }

    // Closes every client and forgets what waited.
    void close_all() {
        for (auto& [id, c] : clients) kill(*c);
        clients.clear();
        send_queue.clear();
        status_wanted = status_outstanding = false;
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
    s.last_set_seq = before ? before->seq : 0;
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

bool RigctlServer::listening() const { return impl_->listen_fd >= 0; }

int RigctlServer::client_count() const { return impl_->live_count(); }

int RigctlServer::port() const { return impl_->bound_port; }

}  // namespace net
