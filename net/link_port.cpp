// The real line: the link's sender and record reader.
#include "net/link_port.h"

#include <algorithm>
#include <cstdint>

#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "pump/pump.h"
#include "serial/cport.h"

namespace net {

LinkPort::LinkPort(std::function<bool()> usable) : usable_(std::move(usable)) {}

void LinkPort::set_usable(std::function<bool()> usable) { usable_ = std::move(usable); }

// The panel's word, and the kit's: a port that failed takes no commands.
bool LinkPort::usable() { return ComIsOpen() && (!usable_ || usable_()); }

bool LinkPort::between_commands() { return r8::between_commands(r8::LineSource::kNetwork); }

void LinkPort::want_line(bool waiting) { r8::want_line(r8::LineSource::kNetwork, waiting); }

bool LinkPort::send(const r8::Command& c) { return r8::try_send(c, r8::LineSource::kNetwork); }

// The receiver's line runs at 9600 bit/s, 7E1: 960 characters a second.
// What the kit still queues, after what it has handed over and is still
// on the line: the kit hands bytes over within the send, so they are
// mostly the latter.
int LinkPort::backlog_ms() {
    const std::size_t room = ComTxRoom();
    const std::size_t queued = room < r8::kTxQueueSize ? r8::kTxQueueSize - room : 0;
    const std::int64_t on_line = std::max<std::int64_t>(ComTxDoneMs() - pump::now_ms(), 0);
    return static_cast<int>(on_line + static_cast<std::int64_t>(queued * 1000 / r8::kLineCharsPerSecond));
}

const r8::TakenRecord* LinkPort::latest_record() { return r8::latest_record(); }

int LinkPort::subscribe(std::function<void(const r8::TakenRecord&)> s) { return r8::subscribe_records(std::move(s)); }

void LinkPort::unsubscribe(int id) { r8::unsubscribe_records(id); }

// While listening the pump reads records on every pass, so a network
// client gets its answer also while the panel sits in a dialog.
void LinkPort::set_active(bool on) { r8::read_records_in_pump(on); }

}  // namespace net
