// The cutter's states follow the receiver's own reading of the line, byte
// by byte; what it cannot hand over whole it drops.
#include "link/command_cutter.h"

#include "link/settings.h"

namespace r8 {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr std::size_t kMostLetters = 4;        // "ST", "M1", "RA": letters and argument
constexpr std::size_t kMostFrequency = 12;      // "F" and its argument
constexpr std::size_t kStoreDigits = 2;
constexpr std::size_t kRecordPositions = 23;  // the status record, before its CR LF

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
// What may follow a command's letter: the catalogue's arguments are
// letters, digits, "-" and "+" ("G-" CR switches the attenuator in).
bool is_argument(char c) { return c > ' ' && c < 0x7F; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_read(std::string_view two) {
    return two == "RA" || two == "RF" || two == "RM" || two == "RC" || two == "ID";
}

// The answers to one command as the cutter ends it (a loader frequency run
// into it is added by the caller).
Answers answers_of(std::string_view cmd) {
    Answers a;
    if (cmd.empty()) return a;
    const bool cr = cmd.back() == kCr;
    const std::string_view body = cr ? cmd.substr(0, cmd.size() - 1) : cmd;
    const char first = cmd.front();
    if (body.empty() || body == "C") {
        a.add(Answer::kNone);
    } else if (first == 'C') {  // a recall, and the empty command a CR after it makes
        a.add(Answer::kAccepted);
        if (cr) a.add(Answer::kNone);
    } else if (first == 'U' || first == 'D') {
        a.add(Answer::kAck);
    } else if (first == 'F') {
        a.add(body == "F" ? Answer::kAck : Answer::kAccepted);
    } else if (body.starts_with("PR\r")) {
        a.add(Answer::kAccepted);
    } else if (body.size() == 2 && is_read(body)) {
        a.add(Answer::kLine);
    } else if (body == "ST" || (body.size() == 2 && find_command(body[0], body[1]))) {
        a.add(Answer::kAck);
    } else {
        a.add(Answer::kNone);
    }
    return a;
}

}  // namespace

std::size_t longest_answer(Answer a) {
    switch (a) {
        case Answer::kNone: return 1;
        case Answer::kAck: return 1;
        case Answer::kAccepted: return 2;
        case Answer::kLine: return kRecordPositions + 2;
    }
    return 0;
}

Answers answers_to(std::string_view commands) {
    CommandCutter cutter;
    std::vector<CutCommand> cut;
    cutter.feed(commands, 0, cut);
    cutter.end_here(cut);
    Answers all;
    for (const CutCommand& c : cut)
        for (std::size_t i = 0; i < c.answers.count; ++i) all.add(c.answers.each[i]);
    return all;
}

void CommandCutter::feed(std::string_view bytes, std::int64_t now_ms, std::vector<CutCommand>& out) {
    if (bytes.empty()) return;
    if (due_ms() >= 0 && now_ms >= due_ms()) expire(now_ms, out);
    for (char c : bytes) take(c, now_ms, out);
    last_byte_ms_ = now_ms;
    // A recall, "U" or "D" is whole: it goes now, and a CR the program
    // writes later is an empty command of its own.
    if (state_ == State::kAfterDone && !bytes_.empty()) finish(out);
}

void CommandCutter::expire(std::int64_t now_ms, std::vector<CutCommand>& out) {
    const std::int64_t due = due_ms();
    if (due < 0 || now_ms < due) return;
    if (state_ == State::kAfterC) {
        finish(out);  // a bare "C": memory mode
        state_ = State::kIdle;
        return;
    }
    if (state_ != State::kDiscard) drop();  // garbage was counted when it began
    state_ = State::kIdle;
    bytes_.clear();
    run_on_.clear();
}

std::int64_t CommandCutter::due_ms() const {
    switch (state_) {
        case State::kIdle:
        case State::kAfterDone: return run_on_.empty() ? -1 : last_byte_ms_ + kHalfCommandMs;
        case State::kAfterC: return last_byte_ms_ + kBareCWaitMs;
        default: return last_byte_ms_ + kHalfCommandMs;
    }
}

void CommandCutter::end_here(std::vector<CutCommand>& out) {
    if (state_ == State::kFrequency && run_on_.empty() && bytes_.size() > 1) {
        run_on_ = bytes_;  // answered when the next command begins
        bytes_.clear();
        state_ = State::kIdle;
    }
    if (state_ == State::kAfterC) {
        finish(out);
    } else if (!run_on_.empty()) {
        bytes_.clear();  // a half command after it owes nothing
        finish(out);
    }
    reset();
}

void CommandCutter::reset() {
    state_ = State::kIdle;
    bytes_.clear();
    run_on_.clear();
}

void CommandCutter::drop() { ++dropped_; }

// Garbage: nothing of the command so far (nor a frequency run into it)
// goes, and the rest up to the next CR is dropped with it.
void CommandCutter::discard() {
    drop();
    bytes_.clear();
    run_on_.clear();
    state_ = State::kDiscard;
}

void CommandCutter::finish(std::vector<CutCommand>& out) {
    CutCommand c;
    if (!run_on_.empty()) c.answers.add(Answer::kAccepted);
    const Answers own = answers_of(bytes_);
    for (std::size_t i = 0; i < own.count; ++i) c.answers.add(own.each[i]);
    const std::string_view body = std::string_view(bytes_).substr(0, bytes_.find(kCr));
    c.changes_state = !run_on_.empty() || !(body.empty() || (body.size() == 2 && is_read(body)));
    c.bytes = run_on_ + bytes_;
    out.push_back(std::move(c));
    bytes_.clear();
    run_on_.clear();
}

void CommandCutter::start(char c, std::int64_t now_ms, std::vector<CutCommand>& out) {
    (void)now_ms;
    (void)out;
    bytes_.assign(1, c);
    switch (c) {
        case kCr:
        case kLf:  // an empty line: the receiver passes over it
            bytes_.clear();
            state_ = State::kIdle;
            return;
        case 'U':
        case 'D':
            state_ = State::kAfterDone;
            after_recall_ = false;
            return;
        case 'C': state_ = State::kAfterC; return;
        case 'F': state_ = State::kFrequency; return;
        default:
            if (is_letter(c)) {
                state_ = State::kLetters;
                return;
            }
            discard();
            if (c == kCr) state_ = State::kIdle;
            return;
    }
}

void CommandCutter::take(char c, std::int64_t now_ms, std::vector<CutCommand>& out) {
    switch (state_) {
        case State::kDiscard:
            if (c == kCr) state_ = State::kIdle;
            return;

        case State::kIdle: start(c, now_ms, out); return;

        case State::kLetters:
            if (c == kCr) {
                bytes_ += c;
                if (bytes_ == "PR\r") {  // the channel's digits follow on their own line
                    state_ = State::kStoreDigits;
                    return;
                }
                state_ = State::kIdle;
                finish(out);
                return;
            }
            if (!is_argument(c) || bytes_.size() >= kMostLetters) {
                discard();
                return;
            }
            bytes_ += c;
            return;

        case State::kFrequency:
            if (c == kCr) {
                bytes_ += c;
                state_ = State::kIdle;
                finish(out);
                return;
            }
            if (is_letter(c)) {  // the loader's form: this command ends it, and goes with it
                if (!run_on_.empty()) {  // two frequencies running on: nothing would end them whole
                    discard();
                    return;
                }
                run_on_ = bytes_;
                start(c, now_ms, out);
                return;
            }
            if ((!is_digit(c) && c != '.' && c != ' ') || bytes_.size() >= kMostFrequency) {
                discard();
                return;
            }
            bytes_ += c;
            return;

        case State::kAfterC:
            if (is_digit(c)) {
                bytes_ += c;
                state_ = State::kRecallDigit;
                return;
            }
            finish(out);  // a bare "C"; this byte begins the next command
            state_ = State::kIdle;
            start(c, now_ms, out);
            return;

        case State::kRecallDigit:
            if (is_digit(c)) {
                bytes_ += c;
                state_ = State::kAfterDone;
                after_recall_ = true;
                return;
            }
            // "C" and one digit: the receiver refuses it; a letter begins
            // the next command.
            drop();
            bytes_.clear();
            run_on_.clear();
            state_ = State::kIdle;
            if (c != kCr) start(c, now_ms, out);
            return;

        case State::kStoreDigits:
            if (c == kCr) {
                state_ = State::kIdle;
                if (bytes_.size() == 3 + kStoreDigits) {
                    bytes_ += c;
                    finish(out);
                } else {
                    drop();
                    bytes_.clear();
                    run_on_.clear();
                }
                return;
            }
            if (!is_digit(c) || bytes_.size() >= 3 + kStoreDigits) {
                discard();
                return;
            }
            bytes_ += c;
            return;

        case State::kAfterDone:
            state_ = State::kIdle;
            if (c == kCr) {
                // It belongs to the recall, "U" or "D" before it: with it if
                // that waits still, else an empty command after a recall
                // (answered LF); after "U" / "D" the receiver takes it silently.
                if (!bytes_.empty()) {
                    bytes_ += c;
                    finish(out);
                } else if (after_recall_) {
                    bytes_.assign(1, c);
                    finish(out);
                }
                return;
            }
            if (!bytes_.empty()) finish(out);
            start(c, now_ms, out);
            return;
    }
}

}  // namespace r8
