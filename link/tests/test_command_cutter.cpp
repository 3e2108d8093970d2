// The command cutter (link/command_cutter.h): what a program writes on the
// shared line cut into the receiver's whole commands, each with the answers
// the receiver owes it.  Where the receiver's reading matters, the cut
// commands go to the simulator's model (sim/r8sim.h), which must read them
// the same way: answer what the cutter said, and be between commands after.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "link/command_cutter.h"
#include "link/commands.h"
#include "link/settings.h"
#include "link/status_record.h"
#include "sim/r8sim.h"

namespace {

using r8::Answer;
using r8::Answers;
using r8::CommandCutter;
using r8::CutCommand;

constexpr std::int64_t kBareC = CommandCutter::kBareCWaitMs;
constexpr std::int64_t kHalf = CommandCutter::kHalfCommandMs;

Answers answers(std::initializer_list<Answer> list) {
    Answers a;
    for (Answer x : list) a.add(x);
    return a;
}

std::string shown(std::string_view s) {
    std::string o;
    for (char c : s) {
        if (c == '\r') o += "\\r";
        else if (c == '\n') o += "\\n";
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
            o += hex;
        } else o += c;
    }
    return o;
}

std::string shown(const Answers& a) {
    std::string o = "{";
    for (std::size_t i = 0; i < a.count; ++i) {
        static constexpr const char* kNames[] = {"none", "ack", "accepted", "line"};
        o += (i ? ", " : "") + std::string(kNames[static_cast<int>(a.each[i])]);
    }
    return o + "}";
}

std::vector<std::string> bytes_of(const std::vector<CutCommand>& cut) {
    std::vector<std::string> b;
    for (const CutCommand& c : cut) b.push_back(c.bytes);
    return b;
}

// A cutter fed the way the lender feeds it, with the clock in the test's hand.
class Cutter : public ::testing::Test {
  protected:
    // Writes bytes at now_ms; returns the commands that came out.
    std::vector<CutCommand> write(std::string_view bytes, std::int64_t at_ms) {
        std::vector<CutCommand> out;
        cutter_.feed(bytes, at_ms, out);
        return out;
    }
    std::vector<CutCommand> expire(std::int64_t at_ms) {
        std::vector<CutCommand> out;
        cutter_.expire(at_ms, out);
        return out;
    }
    // Writes bytes at 0 and lets everything that waits on time fall due.
    std::vector<CutCommand> cut_all(std::string_view bytes) {
        std::vector<CutCommand> out = write(bytes, 0);
        if (const std::int64_t due = cutter_.due_ms(); due >= 0) {
            std::vector<CutCommand> late = expire(due);
            out.insert(out.end(), late.begin(), late.end());
        }
        return out;
    }
    CommandCutter cutter_;
};

// ---------------------------------------------------------------- whole commands

struct Whole {
    std::string bytes;
    Answers owed;
    bool changes;
};

// Every command the panel, the loader and the network server send, as one
// write: one command, the same bytes, its answers.
std::vector<Whole> catalogue() {
    std::vector<Whole> rows = {
        {"RA\r", answers({Answer::kLine}), false},
        {"RF\r", answers({Answer::kLine}), false},
        {"RM\r", answers({Answer::kLine}), false},
        {"RC\r", answers({Answer::kLine}), false},
        {"ID\r", answers({Answer::kLine}), false},
        {std::string(r8::cmd::kStep.text()), answers({Answer::kAck}), true},
        {std::string(r8::cmd::kChannelUp.text()), answers({Answer::kAck}), true},
        {std::string(r8::cmd::kChannelDown.text()), answers({Answer::kAck}), true},
        {std::string(r8::cmd::kLeaveMemory.text()), answers({Answer::kAck}), true},
        {std::string(r8::cmd::frequency("14.23000").text()), answers({Answer::kAccepted}), true},
        {std::string(r8::cmd::frequency_of(r8::kLowestFreq10Hz).text()), answers({Answer::kAccepted}), true},
        {std::string(r8::cmd::recall('0', '7').text()), answers({Answer::kAccepted, Answer::kNone}), true},
        {std::string(r8::cmd::store('4', '2').text()), answers({Answer::kAccepted}), true},
        {"F" + std::string(r8::cmd::loader_frequency("15.00500").text()).substr(1) + "M6\r",
         answers({Answer::kAccepted, Answer::kAck}), true},
        {std::string(r8::cmd::loader_frequency(" 7.05000").text()) + "C12\r",
         answers({Answer::kAccepted, Answer::kAccepted, Answer::kNone}), true},
        {std::string(r8::cmd::loader_frequency("09.99000").text()) + "PR\r13\r",
         answers({Answer::kAccepted, Answer::kAccepted}), true},
    };
    for (const r8::SettingValue& v : r8::kSettingValues)
        rows.push_back({std::string(r8::cmd::setting(v).text()), answers({Answer::kAck}), true});
    return rows;
}

TEST_F(Cutter, EveryCommandOfTheProgramsComesOutWhole) {
    for (const Whole& w : catalogue()) {
        CommandCutter fresh;
        std::vector<CutCommand> out;
        fresh.feed(w.bytes, 0, out);
        ASSERT_EQ(out.size(), 1u) << shown(w.bytes);
        EXPECT_EQ(out[0].bytes, w.bytes);
        EXPECT_EQ(out[0].answers, w.owed) << shown(w.bytes) << ": " << shown(out[0].answers);
        EXPECT_EQ(out[0].changes_state, w.changes) << shown(w.bytes);
        EXPECT_EQ(fresh.due_ms(), -1) << shown(w.bytes);
        EXPECT_EQ(fresh.dropped(), 0u) << shown(w.bytes);
        EXPECT_EQ(r8::answers_to(w.bytes), w.owed) << shown(w.bytes);
    }
}

// The receiver model answers each of them what the cutter says it owes.
TEST_F(Cutter, TheReceiverAnswersWhatIsOwed) {
    struct Row {
        std::string bytes, answer;
    };
    const r8sim::Receiver fresh;
    const std::string record = fresh.status_record();
    const Row rows[] = {
        {"RA\r", record},
        {"ID\r", "R8\r\n"},
        {"M1\r", "\n"},
        {"ST\r", "\n"},
        {"U\r", "\n"},
        {"F\r", "\n"},
        {"F14.23000 \r", "\r\n"},
        {"F99.00000 \r", "\r"},  // out of the band: refused
        {"C07\r", "\r\n\n"},     // the recall at its second digit, the CR an empty command
        {"PR\r42\r", "\r\n"},
        {"F07.05000M6\r", "\r\n\n"},
        {"F15.00500C12\r", "\r\n\r\n\n"},
    };
    for (const Row& r : rows) {
        r8sim::Receiver rx;
        std::vector<CutCommand> out;
        CommandCutter c;
        c.feed(r.bytes, 0, out);
        ASSERT_EQ(out.size(), 1u) << shown(r.bytes);
        EXPECT_EQ(rx.feed(out[0].bytes), r.answer) << shown(r.bytes);
    }
    EXPECT_EQ(r8::longest_answer(Answer::kNone), 1u);
    EXPECT_EQ(r8::longest_answer(Answer::kAck), 1u);
    EXPECT_EQ(r8::longest_answer(Answer::kAccepted), 2u);
}

// The status record's 25 bytes (23 and CR LF), as the header says: the
// loan's deadline and the turns' due times are reckoned from it.
TEST_F(Cutter, TheLongestAnswerIsTheWholeRecord) {
    EXPECT_EQ(r8::longest_answer(Answer::kLine), r8sim::Receiver().status_record().size());
}

TEST_F(Cutter, SeveralCommandsInOneWriteComeOutInOrder) {
    const auto out = write("RA\rM1\rC07\rPR\r42\rU\rD\rF14.23000 \rID\r", 0);
    EXPECT_EQ(bytes_of(out),
              (std::vector<std::string>{"RA\r", "M1\r", "C07\r", "PR\r42\r", "U\r", "D\r", "F14.23000 \r", "ID\r"}));
    EXPECT_EQ(cutter_.dropped(), 0u);
}

TEST_F(Cutter, ACommandWrittenInPiecesComesOutWhenItIsWhole) {
    EXPECT_TRUE(write("R", 0).empty());
    EXPECT_TRUE(write("A", 10).empty());
    EXPECT_EQ(cutter_.due_ms(), 10 + kHalf);  // counted from the last byte
    EXPECT_EQ(bytes_of(write("\rM", 20)), std::vector<std::string>{"RA\r"});
    EXPECT_TRUE(write("1", 30).empty());
    EXPECT_EQ(bytes_of(write("\r", 40)), std::vector<std::string>{"M1\r"});

    EXPECT_TRUE(write("PR\r", 50).empty());  // the store's digits follow on their own line
    EXPECT_TRUE(write("4", 60).empty());
    EXPECT_TRUE(write("2", 70).empty());
    EXPECT_EQ(bytes_of(write("\r", 80)), std::vector<std::string>{"PR\r42\r"});
    EXPECT_EQ(cutter_.due_ms(), -1);
}

// ---------------------------------------------------------------- where the receiver acts at once

// The receiver acts on a recall at its second digit and on "U" / "D" at
// once: they go at the end of the write, and a CR written later is a
// command of its own after a recall (the receiver answers it LF), nothing
// after "U" / "D".
TEST_F(Cutter, ARecallGoesAtItsSecondDigit) {
    EXPECT_TRUE(write("C0", 0).empty());
    const auto recall = write("7", 10);
    ASSERT_EQ(recall.size(), 1u);
    EXPECT_EQ(recall[0].bytes, "C07");
    EXPECT_EQ(recall[0].answers, answers({Answer::kAccepted}));
    EXPECT_TRUE(recall[0].changes_state);
    EXPECT_EQ(cutter_.due_ms(), -1);

    const auto cr = write("\r", 20);
    ASSERT_EQ(cr.size(), 1u);
    EXPECT_EQ(cr[0].bytes, "\r");
    EXPECT_EQ(cr[0].answers, answers({Answer::kNone}));
    EXPECT_FALSE(cr[0].changes_state);

    r8sim::Receiver rx;
    EXPECT_EQ(rx.feed(recall[0].bytes), "\r\n");
    EXPECT_EQ(rx.feed(cr[0].bytes), "\n");
    EXPECT_EQ(rx.current_channel(), 7);
}

TEST_F(Cutter, StepsGoAtOnceAndTheirLaterCrIsNothing) {
    EXPECT_EQ(bytes_of(write("U", 0)), std::vector<std::string>{"U"});
    EXPECT_TRUE(write("\r", 10).empty());
    EXPECT_EQ(bytes_of(write("D", 20)), std::vector<std::string>{"D"});
    EXPECT_EQ(bytes_of(write("\rRA\r", 30)), std::vector<std::string>{"RA\r"});
    EXPECT_EQ(bytes_of(write("UUD\r", 40)), (std::vector<std::string>{"U", "U", "D\r"}));
    EXPECT_EQ(cutter_.dropped(), 0u);
}

// ---------------------------------------------------------------- the bare "C"

TEST_F(Cutter, ABareCWaitsForAChannelsDigits) {
    EXPECT_TRUE(write("C", 100).empty());
    EXPECT_EQ(cutter_.due_ms(), 100 + kBareC);
    EXPECT_TRUE(expire(100 + kBareC - 1).empty());
    const auto bare = expire(100 + kBareC);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_EQ(bare[0].bytes, "C");
    EXPECT_EQ(bare[0].answers, answers({Answer::kNone}));
    EXPECT_TRUE(bare[0].changes_state);  // memory mode
    EXPECT_EQ(cutter_.due_ms(), -1);
    EXPECT_EQ(cutter_.dropped(), 0u);
}

TEST_F(Cutter, DigitsWithinTheWaitMakeARecall) {
    EXPECT_TRUE(write("C", 0).empty());
    EXPECT_TRUE(write("1", kBareC - 1).empty());
    EXPECT_EQ(bytes_of(write("2\r", kBareC + 5)), std::vector<std::string>{"C12\r"});
}

// Once the wait is over the "C" has gone alone, and digits are no command.
TEST_F(Cutter, DigitsAfterTheWaitAreGarbage) {
    EXPECT_TRUE(write("C", 0).empty());
    const auto out = write("12\rRA\r", kBareC);
    EXPECT_EQ(bytes_of(out), (std::vector<std::string>{"C", "RA\r"}));
    EXPECT_EQ(cutter_.dropped(), 1u);
}

TEST_F(Cutter, ALetterAfterCEndsTheBareC) {
    EXPECT_EQ(bytes_of(write("CRA\r", 0)), (std::vector<std::string>{"C", "RA\r"}));
    EXPECT_EQ(bytes_of(write("C\r", 10)), (std::vector<std::string>{"C"}));
    r8sim::Receiver rx;
    EXPECT_EQ(rx.feed("C"), "");
    EXPECT_EQ(rx.feed("RA\r").size(), 25u);
    EXPECT_TRUE(rx.memory_mode());
}

// ---------------------------------------------------------------- the loader's frequency

// "F" and eight characters without a CR: the receiver ends it when the next
// command begins, so it goes together with that command.
TEST_F(Cutter, TheLoadersFrequencyGoesWithTheNextCommand) {
    EXPECT_TRUE(write("F07.05000", 0).empty());
    EXPECT_EQ(cutter_.due_ms(), kHalf);
    EXPECT_TRUE(write("M", 10).empty());
    const auto out = write("6\r", 20);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, "F07.05000M6\r");
    EXPECT_EQ(out[0].answers, answers({Answer::kAccepted, Answer::kAck}));
    EXPECT_TRUE(out[0].changes_state);

    // Even before a read: the frequency changes the receiver.
    const auto read = write("F14.00000RA\r", 30);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].answers, answers({Answer::kAccepted, Answer::kLine}));
    EXPECT_TRUE(read[0].changes_state);
}

TEST_F(Cutter, ALoadersFrequencyAndABareC) {
    EXPECT_TRUE(write("F07.05000C", 0).empty());
    const auto out = expire(kBareC);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].bytes, "F07.05000C");
    EXPECT_EQ(out[0].answers, answers({Answer::kAccepted, Answer::kNone}));
}

// A loader frequency that nothing follows leaves the receiver inside it:
// dropped, as a half command.
TEST_F(Cutter, ALoadersFrequencyAloneIsDropped) {
    EXPECT_TRUE(write("F07.05000", 0).empty());
    EXPECT_TRUE(expire(kHalf).empty());
    EXPECT_EQ(cutter_.dropped(), 1u);
    EXPECT_EQ(cutter_.due_ms(), -1);
    EXPECT_EQ(bytes_of(write("RA\r", kHalf + 1)), std::vector<std::string>{"RA\r"});
}

// Two frequencies run into each other and a third command: nothing would
// leave the receiver between commands with them whole.  A CR ends the
// second, which goes with the first.
TEST_F(Cutter, TwoFrequenciesRunningOn) {
    EXPECT_TRUE(write("F15.00000F16.00000M1\r", 0).empty());
    EXPECT_EQ(cutter_.dropped(), 1u);
    const auto out = write("F15.00000F16.00000\r", 10);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].answers, answers({Answer::kAccepted, Answer::kAccepted}));
    r8sim::Receiver rx;
    EXPECT_EQ(rx.feed(out[0].bytes), "\r\n\r\n");
    EXPECT_EQ(rx.frequency(), "16.00000");
}

// ---------------------------------------------------------------- what is dropped

TEST_F(Cutter, GarbageIsDroppedUpToTheNextCr) {
    struct Row {
        std::string bytes;
        unsigned dropped;
    };
    const Row rows[] = {
        {"m1\r", 1},                 // not a command letter
        {std::string("\0RA\r", 4), 1},
        {"\x7f\x80\xff\r", 1},
        {"M\x01\r", 1},              // a control character in a command
        {"M 1\r", 1},
        {"MMMMM\r", 1},              // longer than any command
        {"F14.2x\r", 1},             // not a frequency's character
        {"F1234567890123\r", 1},     // longer than any frequency
        {"F123456789012\r", 1},      // twelve: one more than the receiver reads
        {"PR\r1\r", 1},              // a store needs two digits
        {"PR\r123\r", 1},
        {"PR\rM1\r", 1},
        {"C1\r", 1},                 // a recall needs two: the receiver refuses it
        {"C1x\r", 2},                // the same, and then garbage
    };
    for (const Row& r : rows) {
        CommandCutter c;
        std::vector<CutCommand> out;
        c.feed(r.bytes + "RA\r", 0, out);
        EXPECT_EQ(bytes_of(out), std::vector<std::string>{"RA\r"}) << shown(r.bytes);
        EXPECT_EQ(c.dropped(), r.dropped) << shown(r.bytes);
    }
}

// A recall's one digit and a letter: the letter begins the next command.
TEST_F(Cutter, ARecallOfOneDigitAndACommand) {
    EXPECT_EQ(bytes_of(write("C1M1\r", 0)), std::vector<std::string>{"M1\r"});
    EXPECT_EQ(cutter_.dropped(), 1u);
}

TEST_F(Cutter, EmptyLinesAreNoCommands) {
    EXPECT_TRUE(write("\r\n\r\r\n", 0).empty());
    EXPECT_EQ(cutter_.dropped(), 0u);
    EXPECT_EQ(cutter_.due_ms(), -1);
}

// Letters the receiver does not know are a command of a kind: it reads them
// up to the CR and says nothing.
TEST_F(Cutter, AnUnknownCommandIsOwedNothing) {
    const auto out = write("XY\rABCD\rM-1\rWa\rG+-\r", 0);
    ASSERT_EQ(out.size(), 5u);
    for (const CutCommand& c : out) {
        EXPECT_EQ(c.answers, answers({Answer::kNone})) << shown(c.bytes);
        r8sim::Receiver rx;
        EXPECT_EQ(rx.feed(c.bytes), "") << shown(c.bytes);
        EXPECT_EQ(rx.feed("ID\r"), "R8\r\n") << shown(c.bytes);
    }
}

// The attenuator's and the preamplifier's arguments are no letters: the
// catalogue test above has them too, and the control port sends them.
TEST(CommandCutter, GainCommands) {
    for (const r8::Gain g : {r8::Gain::kAttenuator, r8::Gain::kPreamp, r8::Gain::kOff}) {
        const std::string bytes(r8::cmd::set(g).text());
        CommandCutter c;
        std::vector<CutCommand> out;
        c.feed(bytes, 0, out);
        ASSERT_EQ(out.size(), 1u) << shown(bytes);
        EXPECT_EQ(out[0].bytes, bytes);
        EXPECT_EQ(out[0].answers, answers({Answer::kAck})) << shown(bytes);
        EXPECT_EQ(r8::answers_to(bytes), answers({Answer::kAck})) << shown(bytes);
        EXPECT_EQ(c.dropped(), 0u) << shown(bytes);
        r8sim::Receiver rx;
        EXPECT_EQ(rx.feed(bytes), "\n") << shown(bytes);
        EXPECT_EQ(rx.setup().gain, g);
    }
}

// "PR" and more letters is no store: the receiver takes it for a command it
// does not know and answers nothing.
TEST_F(Cutter, LettersAfterPrAreNoStore) {
    const auto out = write("PRM1\r", 0);
    ASSERT_EQ(out.size(), 1u);
    r8sim::Receiver rx;
    EXPECT_EQ(rx.feed(out[0].bytes), "");
    EXPECT_EQ(out[0].answers, answers({Answer::kNone})) << shown(out[0].answers);
}

// The receiver reads "F" and at most eleven characters (sim/receiver.cpp's
// 12-byte argument holds the "F"); with a twelfth it discards up to the
// next CR, and a command run into it is lost.
TEST_F(Cutter, AFrequencyOfTwelveCharactersIsTooLong) {
    const std::string twelve = "F123456789012";
    const auto out = write(twelve + "M1\r", 0);
    r8sim::Receiver rx;
    std::string answered;
    for (const CutCommand& c : out) answered += rx.feed(c.bytes);
    EXPECT_TRUE(out.empty()) << shown(out[0].bytes) << " owed " << shown(out[0].answers) << ", the receiver answered \""
                             << shown(answered) << "\"";
    r8sim::Receiver bare;
    EXPECT_EQ(bare.feed(twelve + "C"), "");
    EXPECT_EQ(bare.feed("ID\r"), "") << "the receiver is still discarding";
}

TEST_F(Cutter, AnElevenCharacterFrequencyIsReadWhole) {
    const auto out = write("F14.23000   \r", 0);  // 11 characters after the F
    ASSERT_EQ(out.size(), 1u);
    r8sim::Receiver rx;
    EXPECT_EQ(rx.feed(out[0].bytes), "\r");  // read, and refused
    EXPECT_EQ(rx.feed("ID\r"), "R8\r\n");
}

// ---------------------------------------------------------------- half commands and time

TEST_F(Cutter, AHalfCommandIsDroppedAfterItsWait) {
    EXPECT_TRUE(write("M", 0).empty());
    EXPECT_EQ(cutter_.due_ms(), kHalf);
    EXPECT_TRUE(expire(kHalf - 1).empty());
    EXPECT_EQ(cutter_.dropped(), 0u);
    EXPECT_TRUE(expire(kHalf).empty());
    EXPECT_EQ(cutter_.dropped(), 1u);
    EXPECT_EQ(cutter_.due_ms(), -1);
    // The rest of it, written late, is garbage of its own.
    EXPECT_TRUE(write("1\r", kHalf + 1).empty());
    EXPECT_EQ(cutter_.dropped(), 2u);
}

// A write that comes after the due time first lets the wait end, as the
// timer would have.
TEST_F(Cutter, AWriteAfterTheDueTimeEndsTheWaitFirst) {
    EXPECT_TRUE(write("RA", 0).empty());
    EXPECT_EQ(bytes_of(write("\rRA\r", kHalf)), std::vector<std::string>{"RA\r"});
    EXPECT_EQ(cutter_.dropped(), 1u);

    EXPECT_TRUE(write("C", 2 * kHalf).empty());
    EXPECT_EQ(bytes_of(write("07\r", 2 * kHalf + kBareC)), std::vector<std::string>{"C"});
}

TEST_F(Cutter, GarbageIsAlsoForgottenAfterTheWait) {
    EXPECT_TRUE(write("xyz", 0).empty());
    EXPECT_EQ(cutter_.dropped(), 1u);
    EXPECT_EQ(cutter_.due_ms(), kHalf);
    EXPECT_TRUE(expire(kHalf).empty());
    EXPECT_EQ(cutter_.dropped(), 1u);  // counted once, when it began
    EXPECT_EQ(bytes_of(write("RA\r", kHalf + 1)), std::vector<std::string>{"RA\r"});
}

TEST_F(Cutter, ResetForgetsAHalfCommand) {
    EXPECT_TRUE(write("F14.2300", 0).empty());
    cutter_.reset();
    EXPECT_EQ(cutter_.due_ms(), -1);
    EXPECT_TRUE(write("0 \r", 10).empty());  // the rest alone is garbage
    EXPECT_EQ(bytes_of(write("RA\r", 20)), std::vector<std::string>{"RA\r"});
    cutter_.reset();
    EXPECT_EQ(bytes_of(write("RA\r", 30)), std::vector<std::string>{"RA\r"});
}

TEST_F(Cutter, ExpireWithNothingWaitingDoesNothing) {
    EXPECT_EQ(cutter_.due_ms(), -1);
    EXPECT_TRUE(expire(0).empty());
    EXPECT_TRUE(expire(1'000'000).empty());
    EXPECT_TRUE(write("", 5).empty());
    EXPECT_EQ(cutter_.due_ms(), -1);
    EXPECT_EQ(cutter_.dropped(), 0u);
}

// ---------------------------------------------------------------- the same bytes in any pieces

// A session with every kind of command, garbage and empty lines: cut from
// one write, or split in two at any point, or a byte a write, the receiver
// ends up the same, and it is between commands after each command.
TEST_F(Cutter, AnySplitLeavesTheReceiverTheSame) {
    const std::string session =
        "RA\rM1\rW2\rC\rRA\rC07\r\rU\rD\rF\rF14.23000 \rPR\r42\rxx\rF07.05000M6\rF15.00500C12\r\rMMMMM\r"
        "ST\rRF\rRM\rRC\rID\rU\r\rC3\rG+\rF09.99000PR\r13\rC";
    auto play = [](const std::vector<CutCommand>& cut) {
        r8sim::Receiver rx;
        for (const CutCommand& c : cut) {
            (void)rx.feed(c.bytes);
            r8sim::Receiver probe = rx;
            EXPECT_EQ(probe.feed("ID\r"), "R8\r\n") << "after " << shown(c.bytes);
        }
        (void)rx.feed("\r");  // a bare "C" at the end is acted on
        return rx;
    };
    const r8sim::Receiver whole = play(cut_all(session));
    EXPECT_TRUE(whole.memory_mode());
    EXPECT_EQ(whole.channel(42).freq_10hz, 1423000u);
    EXPECT_EQ(whole.channel(13).freq_10hz, 999000u);
    for (std::size_t at = 0; at <= session.size(); ++at) {
        CommandCutter c;
        std::vector<CutCommand> out;
        c.feed(session.substr(0, at), 0, out);
        c.feed(session.substr(at), 0, out);
        if (c.due_ms() >= 0) c.expire(c.due_ms(), out);
        const r8sim::Receiver split = play(out);
        EXPECT_EQ(split.setup(), whole.setup()) << "split at " << at;
        EXPECT_EQ(split.memory_mode(), whole.memory_mode()) << "split at " << at;
        EXPECT_EQ(split.current_channel(), whole.current_channel()) << "split at " << at;
        EXPECT_EQ(split.channel(42), whole.channel(42)) << "split at " << at;
        EXPECT_EQ(split.channel(13), whole.channel(13)) << "split at " << at;
        EXPECT_EQ(c.dropped(), 3u) << "split at " << at;
    }
    CommandCutter each;
    std::vector<CutCommand> out;
    for (char ch : session) each.feed(std::string_view(&ch, 1), 0, out);
    each.expire(each.due_ms(), out);
    const r8sim::Receiver byte_by_byte = play(out);
    EXPECT_EQ(byte_by_byte.setup(), whole.setup());
    EXPECT_EQ(byte_by_byte.current_channel(), whole.current_channel());
}

// ---------------------------------------------------------------- answers_to

TEST(AnswersTo, WhatTheOtherSourcesCommandsAreOwed) {
    EXPECT_EQ(r8::answers_to(""), Answers{});
    EXPECT_EQ(r8::answers_to("RA\r"), answers({Answer::kLine}));
    EXPECT_EQ(r8::answers_to("M1\rRA\r"), answers({Answer::kAck, Answer::kLine}));
    EXPECT_EQ(r8::answers_to("C"), answers({Answer::kNone}));
    EXPECT_EQ(r8::answers_to("C07\r"), answers({Answer::kAccepted, Answer::kNone}));
    EXPECT_EQ(r8::answers_to("U\r"), answers({Answer::kAck}));
    // The loader's frequency alone: answered when the next command begins.
    EXPECT_EQ(r8::answers_to(r8::cmd::loader_frequency("15.00500").text()), answers({Answer::kAccepted}));
    // A key passed through alone is owed nothing yet.
    EXPECT_EQ(r8::answers_to("M"), Answers{});
    // At most three.
    EXPECT_EQ(r8::answers_to("M1\rW2\rAS\rRA\r").count, Answers::kMost);
}

TEST(AnswersTo, Equality) {
    EXPECT_EQ(answers({Answer::kAck}), answers({Answer::kAck}));
    EXPECT_NE(answers({Answer::kAck}), answers({Answer::kAccepted}));
    EXPECT_NE(answers({Answer::kAck}), answers({Answer::kAck, Answer::kNone}));
    Answers full = answers({Answer::kAck, Answer::kAck, Answer::kAck});
    full.add(Answer::kLine);  // beyond kMost: not kept
    EXPECT_EQ(full, answers({Answer::kAck, Answer::kAck, Answer::kAck}));
}

}  // namespace
