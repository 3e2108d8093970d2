// The server's view of the panel's own serial line: commands go out with
// r8::send, records come from the one record reader.  The line is usable
// while the serial kit has a working port and the panel's callback agrees
// (not suspended).
#pragma once

#include <functional>

#include "net/rig_port.h"

namespace net {

class LinkPort : public RigPort {
  public:
    // `usable` may be empty: then the open port alone decides.
    explicit LinkPort(std::function<bool()> usable = {});
    void set_usable(std::function<bool()> usable);

    bool usable() override;
    bool between_commands() override;
    void want_line(bool waiting) override;
    [[nodiscard]] bool send(const r8::Command& c) override;
    int backlog_ms() override;
    const r8::TakenRecord* latest_record() override;
    int subscribe(std::function<void(const r8::TakenRecord&)> s) override;
    void unsubscribe(int id) override;
    void set_active(bool on) override;

  private:
    std::function<bool()> usable_;
};

}  // namespace net
