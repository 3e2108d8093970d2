// The one listener rxpanel owns, over the real line.
#include "net/listener.h"

#include <memory>

#include "net/link_port.h"
#include "net/rigctl_server.h"

namespace net {

namespace {

struct Listener {
    LinkPort port;
    RigctlServer server{port};
    std::string error;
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
    return l.server.listen(address, port, &l.error);
}

void stop_listener() { the().server.stop(); }

bool listening() { return the().server.listening(); }

int client_count() { return the().server.client_count(); }

void set_count_watcher(std::function<void(int)> watcher) { the().server.set_count_watcher(std::move(watcher)); }

int listener_port() { return the().server.port(); }

const std::string& listener_error() { return the().error; }


void set_info_source(std::function<std::string()> source) { the().server.set_info_source(std::move(source)); }

}  // namespace net
