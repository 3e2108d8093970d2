// The key decoder, the key table, the type-ahead buffer and interrupt 16h.
#include <gtest/gtest.h>

#include <string>

#include "pc/keyboard.h"
#include "pc/pc.h"
#include "term/key_decoder.h"
#include "pump/pump.h"
#include "tests/pc_testing.h"

namespace {

using screen_testing::VirtualPc;

// Runs the bytes through a fresh decoder, so no state passes from one call to the next. With
// expire set, the full Esc timeout then elapses, which releases a lone Esc or an unfinished
// sequence; without it, only what the bytes themselves completed comes back.
std::vector<std::uint16_t> decode(std::string_view bytes, bool expire = true, bool utf8 = false,
                                  bool meta_alt = false) {
    kbd::Decoder d;
    d.set_utf8(utf8);
    d.set_meta_alt(meta_alt);
    // Plain char may be signed, so the cast keeps a byte such as F8h at 248 instead of a negative
    // number.
    for (char c : bytes) d.feed(std::uint8_t(c));
    if (expire) d.elapsed(kbd::Decoder::kEscTimeoutMs);
    return d.take();
}

TEST(Decoder, TerminalSequencesGiveBiosKeyWords) {
    struct Case {
        std::string_view bytes;
        std::uint16_t word;
    };
    // A key word holds the scan code in the high byte and the character in the low one: 1E61h is
    // scan code 1Eh with 'a' (61h), and Alt keys have a zero low byte. F8h is 'x' (78h) with the
    // top bit set, hence Alt-X. Literals such as "\x1b" "c" are split because a hex escape
    // swallows every hex digit after it.
    const Case cases[] = {
        {"a", 0x1E61},        {"A", 0x1E41},         {"1", 0x0231},        {"!", 0x0221},
        {"-", 0x0C2D},        {"/", 0x352F},         {"?", 0x353F},        {" ", 0x3920},
        {"\x01", 0x1E01},     {"\x1a", 0x2C1A},      {"\r", kbd::kEnter},  {"\t", kbd::kTab},
        {"\x7f", kbd::kBackspace}, {"\x08", kbd::kBackspace},
        {"\x1bx", 0x2D00},    {"\x1bX", 0x2D00},     {"\x1b" "c", 0x2E00}, {"\xf8", 0x2D00},
        {"\x1b" "1", 0x7800}, {"\x1b" "0", 0x8100},  {"\xb1", 0x7800},
        {"\x1bOP", 0x3B00},   {"\x1b[11~", 0x3B00},  {"\x1b[24~", 0x8600}, {"\x1b[21~", 0x4400},
        {"\x1b[A", kbd::kUp}, {"\x1bOA", kbd::kUp},  {"\x1b[B", kbd::kDown}, {"\x1bOD", kbd::kLeft},
        {"\x1b[C", kbd::kRight}, {"\x1b[H", kbd::kHome}, {"\x1bOH", kbd::kHome}, {"\x1b[1~", kbd::kHome},
        {"\x1b[F", kbd::kEnd}, {"\x1bOF", kbd::kEnd}, {"\x1b[4~", kbd::kEnd},
        {"\x1b[5~", kbd::kPgUp}, {"\x1b[6~", kbd::kPgDn}, {"\x1b[2~", kbd::kInsert}, {"\x1b[3~", kbd::kDelete},
        {"\x1b[1;5D", kbd::kCtrlLeft}, {"\x1b[1;5C", kbd::kCtrlRight}, {"\x1bOd", kbd::kCtrlLeft},
        {"\x1b", kbd::kEsc},
    };
    for (const Case& c : cases) {
        auto got = decode(c.bytes);
        // ASSERT rather than EXPECT: it leaves the test when the count is wrong, so got[0] is
        // never read from an empty vector.
        ASSERT_EQ(got.size(), 1u) << "bytes " << testing::PrintToString(std::string(c.bytes));
        EXPECT_EQ(got[0], c.word) << testing::PrintToString(std::string(c.bytes));
    }
}

TEST(Decoder, EveryTableSequenceDecodesToItsKey) {
    // Driven by the table itself, so a new entry's sequences are tested without a change here.
    for (const kbd::KeyEntry& e : kbd::key_table()) {
        for (std::string_view s : e.sequences) {
            auto got = decode(s);
            ASSERT_EQ(got.size(), 1u) << e.name;
            EXPECT_EQ(got[0], e.word) << e.name;
        }
    }
}

TEST(Decoder, LoneEscIsReleasedAt50msNotBefore) {
    kbd::Decoder d;
    d.feed(0x1B);
    d.elapsed(49);
    EXPECT_TRUE(d.take().empty());
    EXPECT_TRUE(d.pending());
    // Elapsed time adds up over calls: 49 + 1 reaches the 50 ms limit.
    d.elapsed(1);
    EXPECT_EQ(d.take(), std::vector<std::uint16_t>{kbd::kEsc});
    EXPECT_FALSE(d.pending());
}

TEST(Decoder, SequencesInOneReadAndSplitAcrossReads) {
    // The timeout does not run here, so each sequence must end on its own last byte, and the 'q'
    // between them must not be absorbed.
    EXPECT_EQ(decode("\x1b[Aq\x1bOB", false), (std::vector<std::uint16_t>{kbd::kUp, 0x1071, kbd::kDown}));
    kbd::Decoder d;
    d.feed(0x1B);
    d.feed('[');
    EXPECT_TRUE(d.take().empty());
    // 10 ms is within the timeout, so the half-read sequence must survive the gap and finish as
    // PgDn.
    d.elapsed(10);
    d.feed('6');
    d.feed('~');
    EXPECT_EQ(d.take(), std::vector<std::uint16_t>{kbd::kPgDn});
}

TEST(Decoder, EscEscAndUnknownSequences) {
    EXPECT_EQ(decode("\x1b\x1b"), (std::vector<std::uint16_t>{kbd::kEsc, kbd::kEsc}));
    // The unknown sequence is swallowed through its final 'z'; the 'q' after it is ordinary input
    // again.
    EXPECT_EQ(decode("\x1b[99;9zq"), (std::vector<std::uint16_t>{0x1071}));  // unknown CSI dropped
    EXPECT_EQ(decode("\x1b["), (std::vector<std::uint16_t>{0x1A00}));        // Alt-[
}

TEST(Decoder, InsertPressesAreCounted) {
    kbd::Decoder d;
    for (char c : std::string_view("\x1b[2~\x1b[2~")) d.feed(std::uint8_t(c));
    // Taking the count also resets it, so the second call gives 0.
    EXPECT_EQ(d.insert_presses_taken(), 2);
    EXPECT_EQ(d.insert_presses_taken(), 0);
}

TEST(Decoder, Utf8TerminalGivesCodePage437Characters) {
    // CE A3 encodes U+03A3, which is E4h in code page 437. Such characters carry a zero scan code.
    EXPECT_EQ(decode("\xce\xa3", true, true), std::vector<std::uint16_t>{0x00E4});  // Σ
    EXPECT_EQ(decode("\xe2\x94\x80", true, true), std::vector<std::uint16_t>{0x00C4});  // ─
}

TEST(Decoder, Utf8EightBitMetaIsAltOnlyWhenAskedFor) {
    // xterm with eightBitInput in a UTF-8 locale sends Alt+x as U+00F8;
    // a Nordic keyboard sends the same for its letter.
    struct Case {
        std::string_view bytes;
        // A zero as_letter means that no key at all is expected.
        std::uint16_t as_alt, as_letter;
    };
    // Alt adds 80h to the character: 'x' is 78h, giving U+00F8, which UTF-8 sends as C3 B8.
    const Case cases[] = {
        {"\xc3\xb8", 0x2D00, 0},       // Alt-X / ø, which code page 437 lacks
        {"\xc3\xa3", 0x2E00, 0},       // Alt-C / ã, which code page 437 lacks
        {"\xc2\xb1", 0x7800, 0x00F1},  // Alt-1 / ±
        {"\xc3\xad", 0x3200, 0x00A1},  // Alt-M / í
        {"\xc3\xb3", 0x1F00, 0x00A2},  // Alt-S / ó
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.bytes, true, true, true), std::vector<std::uint16_t>{c.as_alt});
        const auto letter = decode(c.bytes, true, true, false);
        if (c.as_letter) EXPECT_EQ(letter, std::vector<std::uint16_t>{c.as_letter});
        else EXPECT_TRUE(letter.empty());
    }
}

TEST(KeyNames, LookUpBothWays) {
    EXPECT_EQ(kbd::key_by_name("Esc"), kbd::kEsc);
    EXPECT_EQ(kbd::key_by_name("Alt-X"), 0x2D00);
    EXPECT_EQ(kbd::key_by_name("alt-c"), 0x2E00);
    EXPECT_EQ(kbd::key_by_name("F1"), kbd::kF1);
    EXPECT_EQ(kbd::key_by_name("a"), 0x1E61);
    // An unknown name gives 0, not an error.
    EXPECT_EQ(kbd::key_by_name("no such key"), 0);
    EXPECT_EQ(kbd::name_of_key(kbd::kPgDn), "PgDn");
    // Alt words ignore the letter's case, while plain words keep it in the low byte under the same
    // scan code.
    EXPECT_EQ(kbd::alt('x'), 0x2D00);
    EXPECT_EQ(kbd::alt('X'), 0x2D00);
    EXPECT_EQ(kbd::plain('a'), 0x1E61);
    EXPECT_EQ(kbd::plain('A'), 0x1E41);
}

// ---------------------------------------------------------------- interrupt 16h

Regs call16(std::uint16_t ax) {
    Regs r;
    r.ax = ax;
    int16(r);
    return r;
}

TEST(Int16, ReadPeekAndShiftState) {
    VirtualPc pc;
    EXPECT_TRUE(kbd::push_key(0x1E61));
    EXPECT_TRUE(kbd::push_key(kbd::kEnter));
    Regs p = call16(0x0100);
    EXPECT_FALSE(p.zf);
    EXPECT_EQ(p.ax, 0x1E61);
    // The read still gets 'a', so the peek before it removed nothing.
    EXPECT_EQ(call16(0x0000).ax, 0x1E61);
    EXPECT_EQ(call16(0x1000).ax, kbd::kEnter);
    Regs none = call16(0x0100);
    EXPECT_TRUE(none.zf);
    EXPECT_EQ(none.ax, 0x0100);  // left as it was
    EXPECT_EQ(call16(0x0200).al() & 0x80, 0);
    EXPECT_TRUE(kbd::push_key(kbd::kInsert));
    // Bit 7 of the shift state is the Insert toggle. It flips when the key is pushed, before any
    // read takes it.
    EXPECT_EQ(call16(0x0200).al() & 0x80, 0x80);
    EXPECT_TRUE(kbd::push_key(kbd::kInsert));
    EXPECT_EQ(call16(0x1200).al() & 0x80, 0);
}

TEST(Int16, PeekWithNothingWaitingSleepsInsteadOfSpinning) {
    VirtualPc pc(DisplayProfile::kVga, 0);
    std::uint64_t sleeps = pump::sleeps();
    std::int64_t t0 = pump::now_ms();
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(call16(0x0100).zf);
    // Exactly one sleep for each empty peek, measured as a difference from the count before the
    // loop.
    EXPECT_EQ(pump::sleeps() - sleeps, 100u);
    // Each peek slept until something happened, at least a tick's time.
    EXPECT_GE(double(pump::now_ms() - t0), 100 * 54.925);
}

// The polling loops' peek sleeps exactly as the BIOS peek does and leaves
// the key it shows in the buffer.
TEST(Int16, PeekOrSleepSleepsLikeTheBiosPeekAndLeavesTheKey) {
    VirtualPc pc(DisplayProfile::kVga, 0);
    std::uint64_t sleeps = pump::sleeps();
    std::int64_t t0 = pump::now_ms();
    for (int i = 0; i < 100; ++i) EXPECT_EQ(kbd::peek_key_or_sleep(), 0);
    EXPECT_EQ(pump::sleeps() - sleeps, 100u);
    EXPECT_GE(double(pump::now_ms() - t0), 100 * 54.925);

    EXPECT_TRUE(kbd::push_key(0x1E61));
    sleeps = pump::sleeps();
    EXPECT_EQ(kbd::peek_key_or_sleep(), 0x1E61);
    EXPECT_EQ(pump::sleeps(), sleeps);  // a key waits: no sleep
    EXPECT_EQ(kbd::read_key(), 0x1E61);

    EXPECT_TRUE(kbd::push_key(0));  // Ctrl-Break is taken, not peeked at for ever
    EXPECT_TRUE(kbd::push_key(kbd::kEsc));
    // The 0 that comes back looks the same as an empty buffer, but the entry is gone; otherwise
    // the Esc behind it could never be seen.
    EXPECT_EQ(kbd::peek_key_or_sleep(), 0);
    EXPECT_EQ(kbd::peek_key_or_sleep(), kbd::kEsc);
}

TEST(Int16, ScriptedKeysComeOneAfterAnotherAndAfterTheirDelay) {
    VirtualPc pc;
    kbd::script_keys({0x1E61, 0x3062});
    EXPECT_TRUE(kbd::key_waiting());
    EXPECT_EQ(call16(0x0000).ax, 0x1E61);
    EXPECT_EQ(call16(0x0000).ax, 0x3062);
    kbd::script_key_after(500, kbd::kEsc);
    std::int64_t t0 = pump::now_ms();
    EXPECT_EQ(call16(0x0000).ax, kbd::kEsc);
    // The virtual clock moves straight to the moment the key is due, so the wait is exactly 500 ms
    // and can be compared for equality.
    EXPECT_EQ(pump::now_ms() - t0, 500);
}

TEST(Int16, CtrlBreakInTheBufferReadsAsZero) {
    VirtualPc pc;
    EXPECT_TRUE(kbd::push_key(0));
    EXPECT_EQ(call16(0x0000).ax, 0);
}

TEST(Int16DeathTest, VirtualKeyWaitThatCanNeverEndAborts) {
    // The threadsafe style starts the test program afresh for the child instead of only forking
    // it, so threads in the parent cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No key is pushed or scripted, so the read could wait for ever; it must abort with this
    // message instead of hanging. The PC is built inside the statement, so it exists only in the
    // child process.
    EXPECT_DEATH(
        {
            VirtualPc pc;
            call16(0x0000);
        },
        "virtual clock: waiting for a key that can never come");
}

}  // namespace
