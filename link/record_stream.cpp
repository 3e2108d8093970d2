// The record stream: the receive queue's held head byte, the one line
// step, the panel's backlog of records a pump pass read first, and the
// subscribers.  The kit's calls run no pump pass, so nothing here is ever
// entered again from inside itself.
#include "link/record_stream.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>
#include <vector>

#include "link/commands.h"
#include "link/line_turns.h"
#include "link/port_table.h"
#include "pump/pump.h"
#include "serial/cport.h"

namespace r8 {

namespace {

// A record as taken (raw: line end included, as the panel's buffer gets
// it) and decoded.
struct Taken {
    char raw[kStatusBufferSize] = {};
    TakenRecord record;
    unsigned flushes = 0;  // the stream's flush count when it was taken
};

// Records read for the panel before it asked: never more than the receive
// queue itself would have held for it.
constexpr std::size_t kPanelBacklog = kRxQueueSize / kRecordLength + 1;

struct Stream {
    int held = -1;  // first byte of a line, taken while skipping line ends
    unsigned flushes = 0;
    std::deque<Taken> for_panel;
    TakenRecord latest;
    bool have_latest = false;
    std::uint64_t seq = 0;
    std::map<int, RecordSubscriber> subscribers;
    int next_id = 1;
    pump::WatchId pump_pass = 0;
};

Stream& stream() {
    static Stream s;
    return s;
}

bool line_end(int c) { return c == kCr || c == kLf; }

// What the stream may take of the kit's queue: nothing while the line is
// lent, when every byte is the borrower's.
unsigned kit_waiting() { return line_lent() ? 0 : ComLenRx(); }

// When kRecordLength or more bytes wait after the leading line ends, takes
// at most kRecordLength of them, up to and including the first LF, into
// line (kStatusBufferSize bytes, NUL-ended) and returns true.  Leading line
// ends are skipped either way.
bool take_line(char* line) {
    auto& s = stream();
    while (s.held < 0 && kit_waiting() > 0) {
        const int c = ComGetc() & 0xFF;
        if (!line_end(c)) s.held = c;
    }
    if (s.held < 0 || rx_waiting() < static_cast<unsigned>(kRecordLength)) return false;

    std::memset(line, 0, kStatusBufferSize);
    line[0] = static_cast<char>(s.held);
    s.held = -1;
    ComGets(line + 1, kRecordLength - 1, kLf);
    return true;
}

enum class Step { kNone, kNotRecord, kRecord };

void notify(const TakenRecord& r) {
    auto& s = stream();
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

// A record line (t.raw) becomes the latest and goes to the subscribers.
void hand_on(Taken& t) {
    const std::string_view line(t.raw);
    auto& s = stream();
    const std::string_view text = line.substr(0, line.find_first_of("\r\n"));
    TakenRecord& r = t.record;
    r = TakenRecord{};
    std::memcpy(r.text, text.data(), text.size());
    r.status = decode_status(text);
    r.taken_ms = pump::now_ms();
    r.seq = ++s.seq;
    t.flushes = s.flushes;
    s.latest = r;
    s.have_latest = true;
    notify(r);
}

// Takes one line from the receive queue into t; a record becomes the latest
// and goes to the subscribers.
Step step(Taken& t) {
    if (!take_line(t.raw)) return Step::kNone;
    if (!has_record_form(std::string_view(t.raw))) return Step::kNotRecord;
    // Taken at its 23rd position, the record's CR LF are still on the way.
    note_record_read(std::string_view(t.raw).find(kLf) == std::string_view::npos);
    hand_on(t);
    return Step::kRecord;
}

// A record read for the panel before it asked.
void keep_for_panel(const Taken& t) {
    auto& s = stream();
    s.for_panel.push_back(t);
    if (s.for_panel.size() > kPanelBacklog) s.for_panel.pop_front();
}

// The panel's next record: the oldest one read for it since the last flush,
// else one line step.
LineTaken next_for_panel(Taken& out) {
    auto& s = stream();
    while (!s.for_panel.empty() && s.for_panel.front().flushes != s.flushes) s.for_panel.pop_front();
    if (!s.for_panel.empty()) {
        out = s.for_panel.front();
        s.for_panel.pop_front();
        return LineTaken::kRecord;
    }
    switch (step(out)) {
        case Step::kNone: return LineTaken::kNothing;
        case Step::kNotRecord: return LineTaken::kShortLine;
        case Step::kRecord: return LineTaken::kRecord;
    }
    return LineTaken::kNothing;
}

}  // namespace

unsigned rx_waiting() { return kit_waiting() + (stream().held >= 0 ? 1u : 0u); }

int rx_take() {
    auto& s = stream();
    if (s.held >= 0) {
        const int c = s.held;
        s.held = -1;
        return c;
    }
    if (kit_waiting() == 0) return -1;
    return ComGetc() & 0xFF;
}

bool rx_take_line_end() {
    auto& s = stream();
    if (s.held >= 0 || kit_waiting() == 0) return false;  // a held byte is never a line end
    const int c = ComGetc() & 0xFF;
    if (line_end(c)) return true;
    s.held = c;
    return false;
}

void rx_flush() {
    auto& s = stream();
    s.held = -1;
    ++s.flushes;
    if (!line_lent()) ComFlushRx();  // a loan's bytes are the borrower's answer
}

unsigned rx_flushes() { return stream().flushes; }

bool read_records() {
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
        keep_for_panel(t);
    }
    return any;
}

void rx_clear_for_loan() {
    auto& s = stream();
    s.held = -1;
    if (!line_lent()) ComFlushRx();
}

std::size_t rx_take_lent(char* buf, std::size_t size) {
    if (!line_lent()) return 0;
    std::size_t n = 0;
    while (n < size && ComLenRx() > 0) buf[n++] = static_cast<char>(ComGetc() & 0xFF);
    return n;
}

void offer_record(std::string_view line) {
    if (!has_record_form(line)) return;
    Taken t;
    const std::size_t n = std::min(line.size(), sizeof t.raw - 1);
    std::memcpy(t.raw, line.data(), n);
    hand_on(t);
    keep_for_panel(t);
}

const TakenRecord* latest_record() {
    const auto& s = stream();
    return s.have_latest ? &s.latest : nullptr;
}

int subscribe_records(RecordSubscriber cb) {
    auto& s = stream();
    const int id = s.next_id++;
    s.subscribers.emplace(id, std::move(cb));
    return id;
}

void unsubscribe_records(int id) { stream().subscribers.erase(id); }

void read_records_in_pump(bool on) {
    auto& s = stream();
    if (on && s.pump_pass == 0) {
        s.pump_pass = pump::every_pass([] { read_records(); });
    } else if (!on && s.pump_pass != 0) {
        pump::unwatch(s.pump_pass);
        s.pump_pass = 0;
    }
}

bool records_read_in_pump() { return stream().pump_pass != 0; }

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
