// What the server tests share: the simulated receiver on a pty behind the
// real serial kit and link (the panel's own line), the server over it, a
// fake panel that polls the receiver, and a socket client of our own.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "net/link_port.h"
#include "net/rigctl_server.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"
#include "tests/pc_testing.h"

namespace nettest {

// A client of our own: a non-blocking socket read from the test's pump loop.
class Client {
  public:
    explicit Client(int port, int rcvbuf = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (rcvbuf > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Writes what the socket takes now; returns the bytes written (-1: the server closed).
    long put(const std::string& s) {
        const ssize_t n = ::send(fd_, s.data(), s.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
        return n;
    }
    // Takes what has arrived; notes the end of the stream.
    void take() {
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                got_.append(buf, static_cast<std::size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof_ = true;
            return;
        }
    }
    std::string& got() { return got_; }
    bool eof() const { return eof_; }

  private:
    int fd_ = -1;
    bool connected_ = false;
    bool eof_ = false;
    std::string got_;
};

inline int count_lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

inline int count_of(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

// The panel's line to a simulated receiver, the server listening on a free
// port, and a fake panel polling every `panel_every_ms` (0: not at all).
class LineTest : public ::testing::Test {
  protected:
    virtual r8sim::Options sim_options() { return {}; }
    virtual bool virtual_clock() { return true; }

    void SetUp() override {
        if (virtual_clock()) pc_ = std::make_unique<screen_testing::VirtualPc>();
        sim_ = std::make_unique<r8sim::PtySim>(sim_options());
        ASSERT_TRUE(sim_->ok());
        setenv("KORVANE_COM1", sim_->device_path().c_str(), 1);
        ASSERT_EQ(r8::open_port(0, true), 0);
        r8::rx_flush();
        port_ = std::make_unique<net::LinkPort>([this] { return usable_; });
        server_ = std::make_unique<net::RigctlServer>(*port_);
        std::string why;
        ASSERT_TRUE(server_->listen("127.0.0.1", 0, &why)) << why;
    }
    void TearDown() override {
        stop_panel();
        server_.reset();
        port_.reset();
        ComFlushTx();
        ComClose();
        r8::rx_flush();
        sim_.reset();
        unsetenv("KORVANE_COM1");
        pc_.reset();
    }

    int port() const { return server_->port(); }
    r8sim::PtySim& sim() { return *sim_; }
    net::RigctlServer& server() { return *server_; }

    // One pump pass that may sleep (on the virtual clock: jump to the next event).
    void pass() { pump::wait(5); }

    // Serves the pump until `client` has `lines` more lines than before (or
    // the end of the stream), at most `passes` passes.
    std::string answer(Client& c, int lines, int passes = 2000) {
        const std::size_t from = c.got().size();
        for (int i = 0; i < passes; ++i) {
            c.take();
            if (count_lines(c.got().substr(from)) >= lines || c.eof()) break;
            pass();
        }
        return c.got().substr(from);
    }
    std::string ask(Client& c, const std::string& line, int lines) {
        c.put(line + "\n");
        return answer(c, lines);
    }
    // Serves the pump until the simulator has taken `n` bytes, or a while.
    void until_received(std::size_t n, int passes = 200) {
        for (int i = 0; i < passes && sim_->received().size() < n; ++i) pass();
    }
    void settle(int passes = 20) {
        for (int i = 0; i < passes; ++i) pump::poll_once();
    }

    // A fake panel: every `every_ms` it sends "RA" CR and takes the records
    // that have come, as the panel's poll does.
    void start_panel(int every_ms) {
        panel_every_ms_ = every_ms;
        schedule_panel();
    }
    void stop_panel() {
        if (panel_timer_) pump::cancel(panel_timer_);
        panel_timer_ = 0;
        panel_every_ms_ = 0;
    }
    int panel_records() const { return panel_records_; }
    int panel_polls() const { return panel_polls_; }

    bool usable_ = true;

  private:
    void schedule_panel() {
        panel_timer_ = pump::after_ms(panel_every_ms_, [this] {
            panel_timer_ = 0;
            char buf[r8::kStatusBufferSize];
            for (;;) {
                const r8::LineTaken t = r8::take_status_line(buf);
                if (t == r8::LineTaken::kNothing) break;
                panel_records_ += t == r8::LineTaken::kRecord;
            }
            r8::send(r8::cmd::kStatusRequest);
            ++panel_polls_;
            if (panel_every_ms_ > 0) schedule_panel();
        });
    }

    std::unique_ptr<screen_testing::VirtualPc> pc_;
    std::unique_ptr<r8sim::PtySim> sim_;
    std::unique_ptr<net::LinkPort> port_;
    std::unique_ptr<net::RigctlServer> server_;
    pump::WatchId panel_timer_ = 0;
    int panel_every_ms_ = 0;
    int panel_records_ = 0;
    int panel_polls_ = 0;
};

}  // namespace nettest
