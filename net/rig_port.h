// What the network server needs of the serial line: a narrow interface, so
// the server runs against the panel's link (net/link_port.h) or, in tests,
// against a fake.  The server never writes to the line except through
// send(), with commands it built itself.
#pragma once

#include <functional>

#include "link/commands.h"
#include "link/record_stream.h"

namespace net {

struct RigPort {
    virtual ~RigPort() = default;
    // False while the panel's link is suspended or its port has failed:
    // commands then answer "no answer" at once.
    virtual bool usable() = 0;
    // True when a whole command may go out now without landing inside one of
    // the panel's own, and it is the server's turn.
    virtual bool between_commands() = 0;
    // The server has commands waiting for the line (said on every pass while
    // it has), so that other sources let it take its turn.
    virtual void want_line(bool waiting) { (void)waiting; }
    // Queues one whole command when the line has room for all of it now;
    // false (nothing queued) when it has not: try again later.
    [[nodiscard]] virtual bool send(const r8::Command& c) = 0;
    // About how long the bytes queued now take to leave (0 when they are
    // out): a request's answer is not due before then.
    virtual int backlog_ms() = 0;
    // The latest status record, or nullptr before the first.
    virtual const r8::TakenRecord* latest_record() = 0;
    // Calls `s` for every record taken from now on; returns an id for unsubscribe.
    virtual int subscribe(std::function<void(const r8::TakenRecord&)> s) = 0;
    virtual void unsubscribe(int id) = 0;
    // The server is listening (true) or has stopped (false): the real port
    // then has the pump read records while nobody polls.
    virtual void set_active(bool on) = 0;
};

}  // namespace net
