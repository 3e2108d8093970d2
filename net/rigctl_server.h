// The rigctld-protocol server: a listening socket and its clients, all
// descriptors watched by the event pump (no threads), non-blocking and
// close-on-exec.  Each client's lines are answered one at a time, in order;
// commands for the receiver go out whole, between the panel's own, through a
// RigPort.  A client that misbehaves (a line over the limit, an output
// backlog it stops reading) is closed; the panel never waits for a client.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/rig_port.h"

namespace net {

struct ServerLimits {
    int max_clients = 8;
    std::size_t max_line = 1024;          // a longer line closes its client
    std::size_t max_output = 64 * 1024;   // answers waiting for the socket beyond this: its lines wait
    std::size_t max_input = 8 * 1024;     // lines held unanswered before reading pauses
    int fresh_ms = 300;                   // a record this young answers a get at once
    int answer_timeout_ms = 1000;         // no record (or no gap) by then, after the line's backlog: "RPRT -5"
    int request_lost_ms = 200;            // a status request unanswered this long after it left is lost
    int expect_ms = 500;                  // no record shows a set this long after the queue emptied: not taken
    int stall_ms = 5000;                  // a client whose socket takes none of its answers this long is closed
    int idle_ms = 60000;                  // with every place taken, a client silent this long makes room
};

class RigctlServer {
  public:
    explicit RigctlServer(RigPort& port, ServerLimits limits = {});
    ~RigctlServer();
    RigctlServer(const RigctlServer&) = delete;
    RigctlServer& operator=(const RigctlServer&) = delete;

    // Listens on a numeric address ("127.0.0.1", "::1", "0.0.0.0";
    // "localhost" is 127.0.0.1) and port (0: any free one).  False, with the
    // reason in *error, when the socket cannot be set up.
    [[nodiscard]] bool listen(const std::string& address, int port, std::string* error = nullptr);
    // Closes the listener and every client.
    void stop();
    bool listening() const;
    // What "\get_info" answers (one line); none set, or "": an empty line.
    void set_info_source(std::function<std::string()> source);
    // Called with the number of clients whenever it changes (not at stop).
    void set_count_watcher(std::function<void(int)> watcher);
    int client_count() const;
    // The port listened on (useful after port 0), or 0.
    int port() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
