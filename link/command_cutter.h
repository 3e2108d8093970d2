// Cutting another program's bytes into the receiver's whole commands, the
// way the receiver reads them, and what each is owed in answer.
//
// The receiver ends a command at its CR, acts on a channel recall "C" d d
// at the second digit and on "U" / "D" at once (a CR right after either
// belongs to it), takes the bare "C" of memory mode as a command of its
// own, reads the store "PR" CR d d CR as one command, and ends the
// loader's frequency ("F" and eight characters, no CR) only when the next
// command begins.  A cut command always leaves the receiver between
// commands: the loader's frequency is cut together with the command that
// follows it, and anything that would leave the receiver inside a command
// (garbage, a command too long, a half command the program never ends) is
// dropped and never reaches the line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace r8 {

// What the receiver sends back for one command.
enum class Answer : std::uint8_t {
    kNone,      // nothing due (a bare "C", an empty line, a command it does not know): a line end at most
    kAck,       // a lone LF (settings, "ST", "U", "D", "F" CR); a lone CR when refused
    kAccepted,  // CR LF when taken, a lone CR when refused (frequency, recall, store)
    kLine,      // text ending CR LF: the status record for "RA", "RF", "RM", "RC", "ID"
};

// The answers one stretch of bytes is owed, in order (at most three: a
// loader frequency, the command that ends it, a CR after a recall).
struct Answers {
    static constexpr std::size_t kMost = 3;
    std::array<Answer, kMost> each{};
    std::size_t count = 0;
    void add(Answer a) {
        if (count < kMost) each[count++] = a;
    }
    bool operator==(const Answers& o) const {
        if (count != o.count) return false;
        for (std::size_t i = 0; i < count; ++i)
            if (each[i] != o.each[i]) return false;
        return true;
    }
};

// The answers owed to bytes that hold whole commands (as the programs send
// them: "M1" CR, "C" d d CR, "RA" CR, the loader's frequency run into the
// next command...).  Bytes that would leave the receiver inside a command
// are owed nothing more than what their whole commands are owed.
Answers answers_to(std::string_view commands);

// Most bytes a single answer may have: the status record's 25.
std::size_t longest_answer(Answer a);

// One whole command as cut, ready for the line.
struct CutCommand {
    std::string bytes;
    Answers answers;
    bool changes_state = false;  // it sets something (anything but a read or an empty line)
};

class CommandCutter {
  public:
    // A half command the program has written no more of for this long is
    // dropped.
    static constexpr std::int64_t kHalfCommandMs = 1000;
    // A bare "C" at the end of what the program wrote waits this long for
    // a channel's digits before it goes alone.
    static constexpr std::int64_t kBareCWaitMs = 50;

    // Takes what the program wrote at now_ms; every command it completes
    // is appended to out, in order.
    void feed(std::string_view bytes, std::int64_t now_ms, std::vector<CutCommand>& out);
    // Ends what waits on time: a bare "C" goes to out, a half command is
    // dropped.  Call it at due_ms().
    void expire(std::int64_t now_ms, std::vector<CutCommand>& out);
    // When expire() has something to do; -1 when nothing waits.
    std::int64_t due_ms() const;
    // The sender's bytes end here, as another sender's commands do (for
    // answers_to): a bare "C" goes (the receiver acts on it), a loader's
    // frequency is owed its answer all the same (it comes when the next
    // command begins), and a half command is forgotten.
    void end_here(std::vector<CutCommand>& out);
    // Forgets a half command (the program closed the line).
    void reset();
    // Commands (or stretches of garbage) dropped so far.
    unsigned dropped() const { return dropped_; }

  private:
    enum class State : std::uint8_t {
        kIdle,
        kLetters,      // a command's letters and argument, up to its CR
        kFrequency,    // "F" and its argument: a CR or the next command's letter ends it
        kAfterC,       // "C": a digit makes it a recall, anything else a bare "C"
        kRecallDigit,  // "C" d: the second digit
        kStoreDigits,  // "PR" CR: the channel's digits and CR
        kAfterDone,    // a recall, "U" or "D" is done; a CR now belongs to it
        kDiscard,      // garbage: everything up to the next CR is dropped
    };

    void take(char c, std::int64_t now_ms, std::vector<CutCommand>& out);
    void start(char c, std::int64_t now_ms, std::vector<CutCommand>& out);
    void finish(std::vector<CutCommand>& out);
    void drop();
    void discard();

    State state_ = State::kIdle;
    std::string bytes_;            // the command so far
    std::string run_on_;           // a loader's frequency waiting for the command that ends it
    bool after_recall_ = false;    // kAfterDone follows a recall (a CR is then answered LF)
    std::int64_t last_byte_ms_ = 0;
    unsigned dropped_ = 0;
};

}  // namespace r8
