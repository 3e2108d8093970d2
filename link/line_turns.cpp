// The turns, the owed answers and the loan: one state for the process.
#include "link/line_turns.h"

#include <algorithm>
#include <array>
#include <limits>

#include "link/command_cutter.h"
#include "link/port_table.h"
#include "pump/pump.h"
#include "serial/cport.h"

namespace r8 {

namespace {

constexpr std::size_t kSources = 3;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::min() / 2;
// How soon after its command the receiver has begun a line-end answer, and
// a status record; beyond these an answer counts as lost.
constexpr std::int64_t kAckLatencyMs = 20;
constexpr std::int64_t kRecordLatencyMs = 100;
// The record's CR LF follow its text at once.
constexpr std::int64_t kLineEndSlackMs = 3;
// No answer is due further ahead than a full transmit queue and a record:
// a due time beyond this was reckoned on another clock (a test's).
constexpr std::int64_t kFurthestDueMs = 5000;
// A command left unfinished this long (a key passed through to the
// receiver, and nothing after it) no longer holds the others back: the next
// of them ends it with a CR first.
constexpr std::int64_t kUnfinishedMs = 500;

std::size_t index(LineSource s) { return static_cast<std::size_t>(s); }

struct Turns {
    std::array<bool, kSources> waiting{};
    // Commands are numbered as they go; each source's last, and the number
    // before which each waiting source began to wait.
    std::uint64_t sent = 0;
    std::array<std::uint64_t, kSources> last_sent{};
    std::array<std::uint64_t, kSources> began{};
    std::int64_t network_said_ms = kNever;
    std::array<bool, kSources> in_use{};
    LineSource last = LineSource::kPanel;
    bool ended = true;
    std::int64_t last_sent_ms = 0;
    bool lent = false;
    bool closing = false;
    std::int64_t acks_due_ms = kNever;
    // When the receiver is done sending the answers owed so far: it answers
    // in order, each after the one before.
    std::int64_t answers_end_ms = kNever;
    int records_owed = 0;
    std::int64_t records_due_ms = kNever;
};

Turns& turns() {
    static Turns t;
    return t;
}

bool waits(LineSource s) {
    const Turns& t = turns();
    if (!t.waiting[index(s)]) return false;
    if (s != LineSource::kNetwork) return true;
    const std::int64_t age = pump::now_ms() - t.network_said_ms;
    return age >= 0 && age < kWantLapseMs;  // a word from another clock has lapsed too
}

// Whether s owes another source that waits its turn: s sent the last
// command, or it has had its one command since the other began to wait.
bool owes_a_turn(LineSource s) {
    const Turns& t = turns();
    for (LineSource o : {LineSource::kPanel, LineSource::kNetwork, LineSource::kSharedLine}) {
        if (o == s || !waits(o)) continue;
        if ((t.sent > 0 && t.last == s) || t.last_sent[index(s)] > t.began[index(o)]) return true;
    }
    return false;
}

}  // namespace

void want_line(LineSource s, bool waiting) {
    Turns& t = turns();
    if (waiting && !waits(s)) t.began[index(s)] = t.sent;
    t.waiting[index(s)] = waiting;
    if (s == LineSource::kNetwork && waiting) t.network_said_ms = pump::now_ms();
}

bool my_turn(LineSource s) {
    const Turns& t = turns();
    if (t.lent || t.closing) return false;
    if (!t.ended) return t.last == s || line_end_owed();  // only its sender may finish a command
    return !owes_a_turn(s);
}

bool line_end_owed() {
    const Turns& t = turns();
    const std::int64_t age = pump::now_ms() - t.last_sent_ms;
    return !t.ended && (age >= kUnfinishedMs || age < 0);
}

void note_sent(LineSource s, std::string_view bytes, bool ended) {
    Turns& t = turns();
    t.last = s;
    t.ended = ended;
    t.last_sent_ms = pump::now_ms();
    t.waiting[index(s)] = false;
    t.last_sent[index(s)] = ++t.sent;
    if (t.lent) return;
    // An answer begins once the command's last byte is on the line and the
    // answers before it have been sent.
    const std::int64_t out = std::max(ComTxDoneMs(), pump::now_ms());
    const Answers owed = answers_to(bytes);
    for (std::size_t i = 0; i < owed.count; ++i) {
        const Answer a = owed.each[i];
        t.answers_end_ms = std::max(t.answers_end_ms, out) + line_ms(longest_answer(a));
        if (a == Answer::kLine) {
            ++t.records_owed;
            t.records_due_ms = std::max(t.records_due_ms, t.answers_end_ms + kRecordLatencyMs);
        } else {
            t.acks_due_ms = std::max(t.acks_due_ms, t.answers_end_ms + kAckLatencyMs);
        }
    }
}

bool line_between_commands() { return turns().ended; }

void note_record_read(bool line_end_to_come) {
    Turns& t = turns();
    if (t.records_owed > 0) --t.records_owed;
    if (line_end_to_come) t.acks_due_ms = std::max(t.acks_due_ms, pump::now_ms() + line_ms(2) + kLineEndSlackMs);
}

std::int64_t answers_in_at() {
    Turns& t = turns();
    const std::int64_t now = pump::now_ms();
    if (t.acks_due_ms > now + kFurthestDueMs) t.acks_due_ms = kNever;
    if (t.answers_end_ms > now + kFurthestDueMs) t.answers_end_ms = kNever;
    if (t.records_due_ms > now + kFurthestDueMs) t.records_owed = 0;
    if (t.records_owed > 0 && now >= t.records_due_ms) t.records_owed = 0;  // lost on the way
    std::int64_t at = t.acks_due_ms;
    if (t.records_owed > 0) at = std::max(at, t.records_due_ms);
    return at > now ? at : -1;
}

bool answers_in() { return answers_in_at() < 0; }

void lend_line() { turns().lent = true; }
void end_loan() { turns().lent = false; }
bool line_lent() { return turns().lent; }

void set_line_closing(bool closing) { turns().closing = closing; }

void reset_turns() {
    const auto in_use = turns().in_use;
    turns() = Turns{};
    turns().in_use = in_use;
}

void set_line_shared(LineSource s, bool in_use) { turns().in_use[index(s)] = in_use; }

bool line_shared() {
    const Turns& t = turns();
    return t.in_use[index(LineSource::kNetwork)] || t.in_use[index(LineSource::kSharedLine)];
}

}  // namespace r8
