// The one listener rxpanel owns, over the real line.
#include "net/listener.h"

#include <memory>

#include "link/line_turns.h"
#include "net/link_port.h"
#include "net/rigctl_server.h"

namespace net {

namespace {

struct Listener {
    LinkPort port;
    RigctlServer server{port};
    std::string error;
    std::function<void(int)> watcher;
};

// Never destroyed: at exit the pump it watches with may already be gone,
// and the system closes the sockets anyway.
Listener& the() {
    static Listener* l = new Listener;
    return *l;
}

}  // namespace

bool start_listener(const std::string& address, int port) {
    Listener& l = the();
    l.error.clear();
    // The line is told whether clients use it (no key byte of the
    // operator's then joins their commands), and then the panel.
    l.server.set_count_watcher([&l](int n) {
        r8::set_line_shared(r8::LineSource::kNetwork, n > 0);
        if (l.watcher) l.watcher(n);
    });
    return l.server.listen(address, port, &l.error);
}

void stop_listener() {
    the().server.stop();
    r8::set_line_shared(r8::LineSource::kNetwork, false);
}

bool listening() { return the().server.listening(); }

int client_count() { return the().server.client_count(); }

void set_count_watcher(std::function<void(int)> watcher) { the().watcher = std::move(watcher); }

int listener_port() { return the().server.port(); }

const std::string& listener_error() { return the().error; }


void set_info_source(std::function<std::string()> source) { the().server.set_info_source(std::move(source)); }

}  // namespace net
