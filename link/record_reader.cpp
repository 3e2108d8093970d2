// The record reader: the one line step, the panel's backlog of records the
// pump read first, and the subscribers.
#include "link/record_reader.h"

#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "link/commands.h"
#include "link/port_table.h"
#include "link/receive_queue.h"
#include "pump/pump.h"

namespace r8 {

namespace {

// A record as taken (raw: line end included, as the panel's buffer gets
// it) and decoded.
struct Taken {
    char raw[kStatusBufferSize] = {};
    TakenRecord record;
    unsigned flushes = 0;  // rx_flushes() when it was taken
};

// Records read for the panel before it asked: never more than the receive
// queue itself would have held for it.
constexpr std::size_t kPanelBacklog = kRxQueueSize / kRecordLength + 1;

struct Reader {
    std::deque<Taken> for_panel;
    TakenRecord latest;
    bool have_latest = false;
    std::uint64_t seq = 0;
    std::map<int, RecordSubscriber> subscribers;
    int next_id = 1;
    // A line step is running: the kit serves the pump inside it, and the
    // pump's pass (or a subscriber) must not start another.
    bool taking = false;
    pump::WatchId pump_pass = 0;
};

Reader& reader() {
    static Reader r;
    return r;
}

enum class Step { kNone, kNotRecord, kRecord };

void notify(const TakenRecord& r) {
    auto& s = reader();
    std::vector<int> ids;
    ids.reserve(s.subscribers.size());
    for (const auto& [id, cb] : s.subscribers) ids.push_back(id);
    for (int id : ids) {
        auto it = s.subscribers.find(id);
        if (it == s.subscribers.end()) continue;
        const RecordSubscriber cb = it->second;  // it may unsubscribe itself
        cb(r);
    }
}

// Takes one line from the receive queue into t; a record becomes the latest
// and goes to the subscribers.
Step step(Taken& t) {
    if (!take_line(t.raw)) return Step::kNone;
    const std::string_view line(t.raw);
    if (!has_record_form(line)) return Step::kNotRecord;

    auto& s = reader();
    const std::string_view text = line.substr(0, line.find_first_of("\r\n"));
    TakenRecord& r = t.record;
    r = TakenRecord{};
    std::memcpy(r.text, text.data(), text.size());
    r.status = decode_status(text);
    r.taken_ms = pump::now_ms();
    r.seq = ++s.seq;
    t.flushes = rx_flushes();
    s.latest = r;
    s.have_latest = true;
    notify(r);
    return Step::kRecord;
}

// The panel's next record: the oldest one read for it since the last flush,
// else one line step.
LineTaken next_for_panel(Taken& out) {
    auto& s = reader();
    while (!s.for_panel.empty() && s.for_panel.front().flushes != rx_flushes()) s.for_panel.pop_front();
    if (!s.for_panel.empty()) {
        out = s.for_panel.front();
        s.for_panel.pop_front();
        return LineTaken::kRecord;
    }
    if (s.taking) return LineTaken::kNothing;
    s.taking = true;
    const Step st = step(out);
    s.taking = false;
    switch (st) {
        case Step::kNone: return LineTaken::kNothing;
        case Step::kNotRecord: return LineTaken::kShortLine;
        case Step::kRecord: return LineTaken::kRecord;
    }
    return LineTaken::kNothing;
}

}  // namespace

bool read_records() {
    auto& s = reader();
    if (s.taking) return false;
    s.taking = true;
    bool any = false;
    // Nothing is taken, not even line ends, unless a line could be complete:
    // the line end after the last record stays for whoever waits for it
    // (the station log waits for the character after its record).
    while (rx_waiting() >= static_cast<unsigned>(kRecordLength)) {
        Taken t;
        const Step st = step(t);
        if (st == Step::kNone) break;
        if (st != Step::kRecord) continue;
        any = true;
        s.for_panel.push_back(t);
        if (s.for_panel.size() > kPanelBacklog) s.for_panel.pop_front();
    }
    s.taking = false;
    return any;
}

const TakenRecord* latest_record() {
    const auto& s = reader();
    return s.have_latest ? &s.latest : nullptr;
}

int subscribe_records(RecordSubscriber cb) {
    auto& s = reader();
    const int id = s.next_id++;
    s.subscribers.emplace(id, std::move(cb));
    return id;
}

void unsubscribe_records(int id) { reader().subscribers.erase(id); }

void read_records_in_pump(bool on) {
    auto& s = reader();
    if (on && s.pump_pass == 0) {
        s.pump_pass = pump::every_pass([] { read_records(); });
    } else if (!on && s.pump_pass != 0) {
        pump::unwatch(s.pump_pass);
        s.pump_pass = 0;
    }
}

bool records_read_in_pump() { return reader().pump_pass != 0; }

LineTaken take_status_line(char* buf) {
    Taken t;
    const LineTaken got = next_for_panel(t);
    if (got == LineTaken::kRecord) std::memcpy(buf, t.raw, sizeof t.raw);
    return got;
}

LineTaken take_status_record(TakenRecord& out) {
    Taken t;
    const LineTaken got = next_for_panel(t);
    if (got == LineTaken::kRecord) out = t.record;
    return got;
}

}  // namespace r8
