// Fuzz harness for the command cutter (link/command_cutter.h): any bytes,
// written in any pieces at any times, are cut without fault into commands
// that the receiver reads as the cutter says.  The receiver is the
// simulator's model (sim/r8sim.h), switched on, with acknowledgements and
// no faults; each cut command goes to it in turn, and
//   - the command is a piece of what the program wrote, the pieces in order,
//     none longer than the longest whole command with a loader frequency;
//   - the receiver answers it what the cutter said it is owed, and no more;
//   - after it the receiver is between commands (an "ID" CR is answered);
//   - a command that the cutter says changes nothing changes nothing;
//   - answers_to() of its bytes gives the same answers that are due;
//   - what expire() leaves has nothing due.
// The same bytes written in one piece and one byte at a time leave the
// receiver in the same state.
//
// An input that begins with FE is a program's session instead: each byte
// after it picks a whole command the programs send (its low six bits) and
// whether it starts a new write, at once or 1, 10 or 60 ms later (its top
// two).  Then nothing may be dropped, and the receiver fed the cut commands
// ends as the receiver fed the session's bytes as written.
//
// Any other input is what the program writes.  A byte FF followed by a byte G
// ends a write: the clock then moves on by a step chosen by G's low three
// bits (0, 1, 49, 50, 51, 999, 1000 or 1001 ms: the cutter's two waits and
// either side of them) plus G >> 3 ms, the cutter's timer firing on the way
// as the lender's does.  A byte FF is otherwise not written (it is garbage
// to the receiver like any byte above 7F).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/command_cutter.h"
#include "link/commands.h"
#include "link/settings.h"
#include "sim/r8sim.h"
#include "sim/tests/receiver_state.h"
#include "tests/fuzz_require.h"

namespace {

using r8::Answer;
using r8::Answers;
using r8::CommandCutter;
using r8::CutCommand;
using r8sim::Receiver;

constexpr std::uint8_t kWriteEnd = 0xFF;
constexpr std::uint8_t kSession = 0xFE;
// The longest command the cutter may hand over: a loader frequency ("F"
// and at most eleven characters, as the receiver reads it) run into an
// operator's frequency of the same length and its CR.
constexpr std::size_t kLongestCut = 12 + 13;

std::string_view g_input;  // for the failure report

void require(bool ok, const char* what) { fuzz::require(ok, "command cutter", what, g_input); }

struct Write {
    std::string bytes;
    std::int64_t at_ms = 0;
};

std::vector<Write> read_writes(std::string_view in) {
    static constexpr std::array<std::int64_t, 8> kSteps = {
        0, 1, CommandCutter::kBareCWaitMs - 1, CommandCutter::kBareCWaitMs, CommandCutter::kBareCWaitMs + 1,
        CommandCutter::kHalfCommandMs - 1, CommandCutter::kHalfCommandMs, CommandCutter::kHalfCommandMs + 1};
    std::vector<Write> writes(1);
    std::int64_t now = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(in[i]);
        if (b != kWriteEnd) {
            writes.back().bytes += in[i];
            continue;
        }
        const auto g = i + 1 < in.size() ? static_cast<std::uint8_t>(in[++i]) : std::uint8_t{0};
        now += kSteps[g & 7] + (g >> 3);
        writes.push_back(Write{{}, now});
    }
    return writes;
}

using r8sim::testing::State;
using r8sim::testing::state_of;

// The state once what the receiver has read is acted on: it acts on a
// bare "C" only at the next byte, and a CR after any command changes nothing.
State settled(const Receiver& rx) {
    Receiver copy = rx;
    (void)copy.feed("\r");
    return state_of(copy);
}

// The answers that are due: an empty line (a CR alone after a recall) is
// owed "nothing" by the cutter and is no command at all to answers_to().
Answers owed(const Answers& a) {
    Answers due;
    for (std::size_t i = 0; i < a.count; ++i)
        if (a.each[i] != Answer::kNone) due.add(a.each[i]);
    return due;
}

// The ways one answer of kind `a` may begin `got`: how many bytes each
// takes (a refusal's lone CR is an answer of each kind but a line's).
std::vector<std::size_t> ways(Answer a, std::string_view got) {
    std::vector<std::size_t> n;
    auto may = [&](std::string_view s) {
        if (got.starts_with(s)) n.push_back(s.size());
    };
    switch (a) {
        case Answer::kNone:  // a line end at most
            n.push_back(0);
            may("\r");
            may("\n");
            break;
        case Answer::kAck:
            may("\n");
            may("\r");
            break;
        case Answer::kAccepted:
            may("\r\n");
            may("\r");
            break;
        case Answer::kLine: {
            const std::size_t end = got.find("\r\n");
            if (end != std::string_view::npos && end > 0 && end + 2 <= r8::longest_answer(Answer::kLine) &&
                got.substr(0, end).find_first_of("\r\n") == std::string_view::npos)
                n.push_back(end + 2);
            break;
        }
    }
    return n;
}

// Whether `got` is exactly the answers from the i-th on, one after another.
bool answered(const Answers& owed, std::size_t i, std::string_view got) {
    if (i == owed.count) return got.empty();
    for (std::size_t n : ways(owed.each[i], got))
        if (n <= r8::longest_answer(owed.each[i]) && answered(owed, i + 1, got.substr(n))) return true;
    return false;
}

// Cuts the writes as the lender does: the cutter's timer fires at its due
// time between two writes, and once more after the last.
std::vector<CutCommand> cut(const std::vector<Write>& writes, CommandCutter& cutter) {
    std::vector<CutCommand> out;
    unsigned dropped = 0;
    auto fire_until = [&](std::int64_t t) {
        for (int guard = 0; guard < 4; ++guard) {
            const std::int64_t due = cutter.due_ms();
            if (due < 0 || due > t) return;
            cutter.expire(due, out);
            require(cutter.due_ms() < 0, "something still due after expire()");
        }
        require(false, "expire() keeps something due");
    };
    for (const Write& w : writes) {
        fire_until(w.at_ms - 1);
        cutter.feed(w.bytes, w.at_ms, out);
        const std::int64_t due = cutter.due_ms();
        require(w.bytes.empty() || due < 0 || due > w.at_ms, "due at once after a write");
        require(cutter.dropped() >= dropped, "the drop count went back");
        dropped = cutter.dropped();
    }
    fire_until(INT64_MAX / 2);
    return out;
}

// Every command is a piece of the bytes written, in order, none
// overlapping another.
void check_pieces(const std::vector<CutCommand>& cmds, const std::string& written) {
    std::size_t from = 0;
    for (const CutCommand& c : cmds) {
        require(!c.bytes.empty(), "an empty command");
        require(c.bytes.size() <= kLongestCut, "a command longer than any whole one");
        const std::size_t at = written.find(c.bytes, from);
        require(at != std::string::npos, "a command that is not a piece of what was written, in order");
        from = at + c.bytes.size();
    }
}

// The commands to the receiver, one at a time, each checked.
Receiver play(const std::vector<CutCommand>& cmds) {
    Receiver rx;
    for (const CutCommand& c : cmds) {
        rx.set_power(true);  // the cutter does not follow the power; answers are checked switched on
        const State before = settled(rx);
        const std::string got = rx.feed(c.bytes);

        require(answered(c.answers, 0, got), "the receiver's answer is not the one owed");
        require(c.answers.count > 0, "a command owed no answer at all");

        if (!c.changes_state) require(settled(rx) == before, "a command said to change nothing changed the receiver");
        require(owed(r8::answers_to(c.bytes)) == owed(c.answers),
                "answers_to() differs from the cut command's answers");

        Receiver probe = rx;
        probe.set_power(true);
        require(probe.feed("ID\r") == "R8\r\n", "the receiver is not between commands after a cut command");
    }
    rx.set_power(true);
    (void)rx.feed("\r");
    return rx;
}

// ---------------------------------------------------------------- a program's session

// The whole commands the programs send: the panel's and the network
// server's settings and reads, the loader's frequency run into the next
// command, recalls, stores, steps.  Not the power: the receiver switched off
// answers nothing, and the checks keep it on.
const std::vector<std::string>& whole_commands() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> c = {"RA\r", "RF\r", "RM\r", "RC\r", "ID\r", "ST\r", "U\r", "D\r", "U", "D",
                                      "F\r", "C", "C07\r", "C42", "C99\r", "PR\r42\r", "PR\r00\r", "\r",
                                      "F14.23000 \r", "F 9.12345 \r", "F1423000\r", "F99.00000 \r",
                                      "F07.05000", "F15.00500"};  // the loader's: the next command ends it
        for (const r8::SettingValue& v : r8::kSettingValues)
            if (v.setting != r8::Setting::kPower) c.emplace_back(r8::cmd::setting(v).text());
        return c;
    }();
    return all;
}

std::vector<Write> session_writes(std::string_view in) {
    static constexpr std::array<std::int64_t, 4> kGaps = {0, 1, 10, CommandCutter::kBareCWaitMs + 10};
    const auto& all = whole_commands();
    auto is_loader = [](const std::string& c) { return c.front() == 'F' && c.back() != '\r'; };
    bool loader = false;
    std::vector<Write> writes(1);
    std::int64_t now = 0;
    for (char ch : in) {
        const auto b = static_cast<std::uint8_t>(ch);
        if (b >> 6 != 0 && !writes.back().bytes.empty()) {
            now += kGaps[b >> 6];
            writes.push_back(Write{{}, now});
        }
        std::string c = all[(b & 0x3F) % all.size()];
        // Two loader frequencies running on are dropped by design: nothing
        // whole would end the first.  The programs never send them so.
        if (loader && is_loader(c)) c = "F14.23000 \r";
        loader = is_loader(c);
        writes.back().bytes += c;
    }
    writes.back().bytes += "RA\r";  // a loader frequency at the end is ended
    return writes;
}

void check_session(std::string_view in) {
    const std::vector<Write> writes = session_writes(in);
    std::string written;
    for (const Write& w : writes) written += w.bytes;
    CommandCutter cutter;
    const std::vector<CutCommand> cmds = cut(writes, cutter);
    check_pieces(cmds, written);
    require(cutter.dropped() == 0, "a whole command of the programs' was dropped");
    Receiver as_written;
    (void)as_written.feed(written);
    (void)as_written.feed("\r");
    require(state_of(play(cmds)) == state_of(as_written), "the receiver fed the cut commands ends apart");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    g_input = in;
    if (!in.empty() && static_cast<std::uint8_t>(in[0]) == kSession) {
        check_session(in.substr(1));
        return 0;
    }
    const std::vector<Write> writes = read_writes(in);
    std::string written;
    for (const Write& w : writes) written += w.bytes;

    CommandCutter timed;
    const std::vector<CutCommand> cmds = cut(writes, timed);
    check_pieces(cmds, written);
    require(timed.dropped() <= written.size(), "more drops than bytes");
    (void)play(cmds);

    // The same bytes in one write, and one byte a write, at one time.
    CommandCutter whole_cutter, bytes_cutter;
    const std::vector<CutCommand> whole = cut({Write{written, 0}}, whole_cutter);
    std::vector<Write> each;
    for (char c : written) each.push_back(Write{std::string(1, c), 0});
    const std::vector<CutCommand> one_by_one = cut(each, bytes_cutter);
    check_pieces(whole, written);
    check_pieces(one_by_one, written);
    require(whole_cutter.dropped() == bytes_cutter.dropped(), "a different drop count for the same bytes in pieces");
    require(state_of(play(whole)) == state_of(play(one_by_one)),
            "the same bytes in one write and byte by byte leave the receiver apart");

    // Forgetting a half command leaves nothing due.
    timed.reset();
    require(timed.due_ms() < 0, "something due after reset()");
    return 0;
}
