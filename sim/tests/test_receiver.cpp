// The receiver model against byte sequences: what it answers and the state
// its status record then shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "sim/r8sim.h"

namespace {

using r8sim::Receiver;

// Feeds byte strings to a Receiver inside the test process and compares the bytes it returns, so
// neither a terminal nor a second process is involved. Most cases are table rows of input and
// expected answer, each run on a fresh model because settings, channels and the command count
// persist between feed calls. A final RA, RF, RM or RC in a row turns the resulting state into
// text that can be compared. Other tests reach the state directly through accessors, inject faults
// and signals, or pass the channels through a file and back.
const std::string kDefaultRecord = " 00 302<8  15.00000 mHz\r\n";

// The answers are std::string so that rows can join pieces, several of them using kDefaultRecord.
// Globals in one file are initialised from top to bottom, so that string has to stay above the
// tables.
struct Exchange {
    const char* name;
    std::string sent;
    std::string answered;
};

// Each sequence runs on a fresh receiver; the answers of all its bytes are
// compared in order.  Sequences ending in "RA" CR show the resulting state.
const Exchange kExchanges[] = {
    {"status request", "RA\r", kDefaultRecord},
    {"empty lines and CR LF are ignored", "\r\r\nRA\r\nRA\r\n", kDefaultRecord + kDefaultRecord},
    {"setting commands answer LF", "M1\rW2\rAF\rG-\rBN\rVB\rA2\rNO\rSO\rST\r", std::string(10, '\n')},
    {"the record example: channel 12, AGC fast, preamp, CW, antenna 2, 1.8 kHz, VFO A",
     "AF\rBF\rG+\rNF\rM4\rA2\rW1\rVA\rSF\rF15.00500 \rPR\r12\rC12\rRA\r",
     std::string(9, '\n') + "\r\n" + "\r\n" + "\r\n\n" + "*12 28998  15.00500 mHz\r\n"},
    {"LSB, third antenna, 0.5 kHz", "M2\rAC\rW0\rRA\r", "\n\n\n 00 30408  15.00000 mHz\r\n"},
    {"operator frequency command", "F07.25000 \rRA\r", "\r\n 00 302<8   7.25000 mHz\r\n"},
    {"loader frequency command ended by the next command letter", "F09.12345VB\rRA\r",
     "\r\n\n 00 302<0   9.12345 mHz\r\n"},
    {"loader frequency with a leading zero and a blank form", "F 9.12345\rRA\r",
     "\r\n 00 302<8   9.12345 mHz\r\n"},
    {"frequency of blanks is rejected with a lone CR", "F        \rRA\r", "\r" + kDefaultRecord},
    {"frequency out of range", "F35.00000 \r", "\r"},
    {"frequency too short", "F1.5\r", "\r"},
    {"loader frequency of garbage, next command still taken", "F  .     VA\r", "\r\n"},
    {"leave memory mode", "C05\rF\rRA\r", "\r\n\n\n 05 302<8  15.00000 mHz\r\n"},
    {"bare C enters memory mode, the next command straight after", "CU\rRA\r",
     "\n*01 302<8  15.00000 mHz\r\n"},
    {"channel down wraps to 99", "CD\rRC\r", "\n*99\r\n"},
    {"bare C before a recall", "CC42\rRC\r", "\r\n\n*42\r\n"},
    {"bare C then CR", "C\rRC\r", "*00\r\n"},
    {"recall of one digit rejected", "C7\rRC\r", "\r 00\r\n"},
    {"recall taken at the second digit, a third spoils only the rest of the line", "C123\rRC\r",
     "\r\n*12\r\n"},
    {"recall of letters ends at the letter", "C1X\r", "\r"},
    {"recall acted on at the second digit, the CR after it answered with LF", "C42\r", "\r\n\n"},
    {"recall without CR, the next command straight after", "C42RC\r", "\r\n*42\r\n"},
    {"recall then CR LF", "C42\r\nRC\r", "\r\n\n*42\r\n"},
    {"recall of a digit and a lower-case letter refused", "C9z\rRA\r", "\r" + kDefaultRecord},
    {"recall of a digit and a control character refused", "C1\x12\rRA\r", "\r" + kDefaultRecord},
    {"recall of a digit and Esc refused", "C1\x1b\rRA\r", "\r" + kDefaultRecord},
    {"recall of a digit and a tilde refused", "C9~\rRA\r", "\r" + kDefaultRecord},
    {"recall of a digit and a high byte refused", "C3\xb7\rRA\r", "\r" + kDefaultRecord},
    {"refused recall leaves memory mode and channel as they were", "C05\rC9z\rC1\x1b\rRC\r",
     "\r\n\n\r\r*05\r\n"},
    {"store rejected", "PR\r7\rPR\rab\rPR\r123\r", "\r\r\r"},
    {"store interrupted by a command letter", "PR\rRA\r", "\r" + kDefaultRecord},
    {"store then recall brings the setup back", "M4\rPR\r07\rM6\rW0\rC07\rRA\r",
     "\n\r\n\n\n\r\n\n*07 301<8  15.00000 mHz\r\n"},
    {"U and D tune by 1 kHz outside memory mode", "U\rU\rD\rRF\r", "\n\n\n 15.00100 mHz\r\n"},
    {"fine step tunes by 10 Hz", "ST\rU\rRF\r", "\n\n 15.00001 mHz\r\n"},
    {"bare U and D act at once, the next command straight after", "UUDRF\r", "\n\n\n 15.00100 mHz\r\n"},
    {"bare U in memory mode steps the channel", "C07UURC\r", "\r\n\n\n*09\r\n"},
    {"bare D after a bare C", "CDID\r", "\nR8\r\n"},
    {"frequency as seven digits in 10 Hz", "F1423000\rRF\r", "\r\n 14.23000 mHz\r\n"},
    {"seven-digit frequency at the band edges", "F0010000\rRF\rF2999999\rRF\r",
     "\r\n  0.10000 mHz\r\n\r\n 29.99999 mHz\r\n"},
    {"seven-digit frequency outside the band or malformed", "F0009999\rF3000000\rF142300\rF14230000\rF14230 0\rRF\r",
     "\r\r\r\r\r 15.00000 mHz\r\n"},
    {"tuning stops at the band edge", "F29.99999 \rU\rRF\r", "\r\n\n 29.99999 mHz\r\n"},
    {"read commands", "RF\rRM\rRC\rID\r", " 15.00000 mHz\r\n302<8\r\n 00\r\nR8\r\n"},
    {"garbage dropped up to the next CR", "xyz\r\x01\xff\x80\rID\r", "R8\r\n"},
    {"unknown argument dropped", "M9\rW3\rAX\rG\rQ\rRA\r", kDefaultRecord},
    {"long garbage dropped", "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ\rID\r", "R8\r\n"},
    {"a key passed through spoils only its own line", "xM1\rRM\r", "302<8\r\n"},
    {"powered off it ignores all but PO", "PF\rRA\rM1\rF10.00000 \rC01\rPR\r01\rID\rPO\rRA\r",
     "\n\n" + kDefaultRecord},
    {"PO CR while on", "PO\r", "\n"},
    {"lower case is not a command", "ra\rRA\r", kDefaultRecord},
};

// Reading the rows: LF acknowledges a setting, CR LF a frequency, recall or store, and a lone CR
// refuses. A recall acts at its second digit, so "C42" CR gives CR LF and then LF for the CR. In
// the store row, M4 is kept in 07, M6 and W0 change the live setup, and recalling 07 brings back
// 301<8.
class ReceiverExchange : public ::testing::TestWithParam<Exchange> {};

TEST_P(ReceiverExchange, AnswersAsTheRealReceiver) {
    Receiver rx;
    // All bytes go in with one call and the answers come back joined, so a lost, extra or
    // misplaced answer shifts the rest and fails the row.
    EXPECT_EQ(rx.feed(GetParam().sent), GetParam().answered) << GetParam().name;
}

// The generated tests are numbered by position in the table, so inserting a row renumbers those
// after it; the printed name identifies the row.
INSTANTIATE_TEST_SUITE_P(Sequences, ReceiverExchange, ::testing::ValuesIn(kExchanges));

// After a bare "C" (memory mode) every whole command that follows is taken
// as it is outside memory mode: the panel's keys and the control port's
// commands go out there.  Only the memory marker of a record differs.
const Exchange kAfterBareC[] = {
    {"status request", "RA\r", "*00 302<8  15.00000 mHz\r\n"},
    {"seven-digit frequency", "F1423000\rRA\r", "\r\n*00 302<8  14.23000 mHz\r\n"},
    {"operator frequency", "F07.25000 \rRF\r", "\r\n  7.25000 mHz\r\n"},
    {"loader frequency ended by the next command", "F09.12345M1\rRA\r", "\r\n\n*00 300<8   9.12345 mHz\r\n"},
    {"mode", "M1\rRM\r", "\n300<8\r\n"},
    {"bandwidth and AGC", "W1\rAF\rRM\r", "\n\n20298\r\n"},
    {"antenna", "A2\rRA\r", "\n*00 30:<8  15.00000 mHz\r\n"},
    {"identity", "ID\r", "R8\r\n"},
    {"store", "PR\r05\rRC\r", "\r\n*00\r\n"},
    {"tuning step", "ST\rRC\r", "\n*00\r\n"},
    {"power off and on", "PF\rRA\rPO\rRA\r", "\n\n*00 302<8  15.00000 mHz\r\n"},
    {"leave memory mode", "F\rRA\r", "\n 00 302<8  15.00000 mHz\r\n"},
};

TEST(ReceiverMemoryMode, TakesEveryWholeCommandAfterABareC) {
    for (const Exchange& e : kAfterBareC) {
        SCOPED_TRACE(e.name);
        Receiver rx;
        // The C has no CR of its own; the letter after it ends it. It gives no answer, so the
        // expected text starts with the following command's.
        EXPECT_EQ(rx.feed("C" + e.sent), e.answered);
        Receiver outside;
        std::string plain = e.answered;
        // Derives the answer expected outside memory mode by blanking each marker: "*00 302<8"
        // becomes " 00 302<8". Continuing from the same position ends the search, because the star
        // there is already gone.
        for (std::size_t at = plain.find('*'); at != std::string::npos; at = plain.find('*', at)) plain[at] = ' ';
        EXPECT_EQ(outside.feed(e.sent), plain) << "the same answers outside memory mode";
        // Both receivers got the same commands otherwise. The count matters because injected
        // refusals are chosen by command number.
        EXPECT_EQ(rx.commands(), outside.commands() + 1) << "the bare C counts as a command of its own";
    }
}

struct FaultCase {
    const char* name;
    // Refusals are listed by command number, starting at 1; the other two lists hold channel
    // numbers. A refused command uses up its number: with {1, 3}, M1 and M3 are refused and M2
    // between them is taken. Garbage, unknown commands and empty lines use none.
    r8sim::Faults faults;
    std::string sent;
    std::string answered;
};

// Faults injected for tests of programs that check what the receiver did:
// a refused command is answered with a lone CR and changes nothing.
const FaultCase kFaults[] = {
    {"refused setting", {.refuse = {2}}, "M1\rM2\rRM\r", "\n\r300<8\r\n"},
    {"garbage, unknown commands and empty lines are not counted", {.refuse = {2}},
     "xx\r\rM9\rQQ\rM1\rM2\rRM\r", "\n\r300<8\r\n"},
    {"refused status request", {.refuse = {1}}, "RA\rRA\r", "\r" + kDefaultRecord},
    {"refused operator frequency", {.refuse = {1}}, "F07.25000 \rRF\r", "\r 15.00000 mHz\r\n"},
    {"refused loader frequency, the next command still taken", {.refuse = {1}}, "F07.25000M4\rRF\r",
     "\r\n 15.00000 mHz\r\n"},
    {"refused leave of memory mode", {.refuse = {2}}, "C05\rF\rRC\r", "\r\n\n\r*05\r\n"},
    {"refused recall, its CR unanswered", {.refuse = {1}}, "C07\rRC\r", "\r 00\r\n"},
    {"refused bare C", {.refuse = {1}}, "CRC\r", "\r 00\r\n"},
    {"refused U", {.refuse = {1}}, "U\rRF\r", "\r 15.00000 mHz\r\n"},
    {"refused store", {.refuse = {2}}, "M4\rPR\r07\rC07\rRM\r", "\n\r\r\n\n302<8\r\n"},
    {"refused power on: off, it says nothing", {.refuse = {2}}, "PF\rPO\rRA\rPO\rID\r", "\n\nR8\r\n"},
    {"several refused", {.refuse = {1, 3}}, "M1\rM2\rM3\rRM\r", "\r\n\r30048\r\n"},
    {"bad store puts the frequency 1 kHz off, only in its channel", {.bad_store = {7}},
     "F07.25000 \rPR\r07\rPR\r08\rC07\rRF\rC08\rRF\r",
     "\r\n\r\n\r\n\r\n\n  7.25100 mHz\r\n\r\n\n  7.25000 mHz\r\n"},
    {"bad store at the top of the band stays in it", {.bad_store = {99}}, "F29.99999 \rPR\r99\rC99\rRF\r",
     "\r\n\r\n\r\n\n 29.99899 mHz\r\n"},
    {"silent channel answers no status request", {.silent_recall = {7}}, "C07\rRA\rRF\rRM\rRC\rID\rM1\r",
     "\r\n\nR8\r\n\n"},
    {"silent channel reached by U, other channels answer", {.silent_recall = {7}}, "C06\rRC\rU\rRC\rU\rRC\r",
     "\r\n\n*06\r\n\n\n*08\r\n"},
    {"a silent channel's number outside memory mode answers", {.silent_recall = {0}}, "RC\rC\rRC\r", " 00\r\n"},
};

// A bad store adds 100 steps of 10 Hz, so 7.25000 is kept as 7.25100. At the top of the band it
// subtracts them, 29.99999 becoming 29.99899, so the result can still be tuned. A silent channel
// withholds all four status answers, but only in memory mode; ID and settings are still answered.
TEST(ReceiverFaults, AnswersAndStateAsInjected) {
    for (const FaultCase& f : kFaults) {
        Receiver rx({.faults = f.faults});
        EXPECT_EQ(rx.feed(f.sent), f.answered) << f.name;
    }
}

TEST(ReceiverFaults, SetOnTheModelCountFromItsStart) {
    Receiver rx;
    rx.feed("M1\rRA\r");
    // Reads count as well as settings.
    EXPECT_EQ(rx.commands(), 2u);
    // The number is absolute, not relative to this call: 2 + 2 = 4, so M2 passes as the third
    // command and M3 is refused as the fourth.
    rx.refuse_command(rx.commands() + 2);
    rx.bad_store(12);
    rx.silent_recall(12);
    EXPECT_EQ(rx.feed("M2\rM3\rRM\r"), "\n\r30048\r\n");
    // CR LF for the store, CR LF and LF for the recall, then nothing for RA, because channel 12 is
    // now silent.
    EXPECT_EQ(rx.feed("PR\r12\rC12\rRA\r"), "\r\n\r\n\n");
    // The error is in the stored channel itself: the default 15.00000 was kept 1 kHz higher.
    EXPECT_EQ(r8sim::frequency_text(rx.channel(12).freq_10hz), "15.00100");
    rx.clear_faults();
    EXPECT_EQ(rx.feed("RC\r"), "*12\r\n");
    // Five commands up to RM, then the store, the recall, the unanswered RA and this RC. The CR
    // after the recall and the store's digits are not counted separately, and clearing the faults
    // does not reset the count.
    EXPECT_EQ(rx.commands(), 9u);
}

TEST(ReceiverRecord, SignalEverywhereOrOnGivenFrequencies) {
    // Position 19 of the record, between the frequency and "mHz", holds the signal mark.
    EXPECT_EQ(Receiver({.signal = true}).status_record()[19], '#');
    Receiver rx;
    // Without a width the signal is heard on this exact frequency.
    rx.add_signal(725000);
    EXPECT_EQ(rx.feed("F07.25000 \rRA\r"), "\r\n 00 302<8   7.25000#mHz\r\n");
    // The LF that answers U comes first, so the mark moves from position 19 to 20.
    EXPECT_EQ(rx.feed("U\rRA\r")[20], ' ') << "1 kHz away, no signal";
    EXPECT_EQ(rx.feed("F0725000\rRF\r"), "\r\n  7.25000#mHz\r\n");
}

// A band of stations with widths: each is heard within half its width of
// its frequency, both edges included, and not one step beyond.
struct Tuned {
    const char* name;
    // Frequencies are whole numbers of 10 Hz steps: 600000 is 6.00000 MHz.
    std::uint32_t freq_10hz;
    bool heard;
};
// A width of 500 steps reaches 250 to each side, 599750 to 600250. An odd width of 3 reaches 1.5,
// so one step away is heard and two are not; halving it with integers must not move that edge. The
// overlapping stations cover 614500 to 615500 and 615350 to 615850, so 615400 lies in both and
// 615700 in the second.
const Tuned kBand[] = {
    {"on the 5 kHz station", 600000, true},
    {"its lower edge", 599750, true},
    {"its upper edge", 600250, true},
    {"a step below its lower edge", 599749, false},
    {"a step above its upper edge", 600251, false},
    {"the exact-frequency station", 595000, true},
    {"a step off the exact-frequency station", 595001, false},
    {"the odd width's upper edge (1.5 steps)", 607001, true},
    {"beyond the odd width's edge", 607002, false},
    {"the odd width's lower edge", 606999, true},
    {"where two stations overlap", 615400, true},
    {"inside the second of them only", 615700, true},
    {"between the bands", 610000, false},
};

TEST(ReceiverRecord, SignalsWithWidths) {
    Receiver rx;
    rx.add_signal(600000, 500);                 // 6.000 MHz, 5 kHz wide
    rx.add_signal(595000);                      // exact frequency only
    rx.add_signal(607000, 3);                   // 30 Hz: 15 Hz either side
    rx.add_signal(615000, 1000);                // 6.150 MHz, 10 kHz wide
    rx.add_signal(615600, 500);                 // overlapping it
    for (const Tuned& t : kBand) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(rx.signal_at(t.freq_10hz), t.heard);
        // Tunes directly, with the other settings at their defaults, so no acknowledgement mixes
        // with the answers that follow.
        rx.set_setup({.freq_10hz = t.freq_10hz});
        EXPECT_EQ(rx.status_record()[19], t.heard ? '#' : ' ');
        // The RF answer starts with a blank and eight frequency characters, which puts the mark at
        // position 9. All three ways of asking must agree.
        EXPECT_EQ(rx.feed("RF\r")[9], t.heard ? '#' : ' ');
    }
}

TEST(ReceiverRecord, TheWidestSignalCoversTheRangeWithoutOverflow) {
    Receiver rx;
    // Half of this width is far more than the frequency itself, so a lower edge computed in
    // unsigned arithmetic would wrap around and miss everything below.
    rx.add_signal(Receiver::kMaxFreq10Hz, 0xffffffffu);
    EXPECT_TRUE(rx.signal_at(Receiver::kMinFreq10Hz));
    EXPECT_TRUE(rx.signal_at(0));
    Receiver low;
    // Half the width is exactly 0x7fffffff, so that distance is the last one heard. One step more,
    // doubled in 32 bits, would wrap to 0 and look like a hit.
    low.add_signal(0, 0xfffffffeu);
    EXPECT_TRUE(low.signal_at(0x7fffffffu));
    EXPECT_FALSE(low.signal_at(0x80000000u));
}

TEST(ReceiverChannels, SignalMarkInTheChannelFile) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char path[] = "/tmp/r8sim_signalXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string text = "07 07.25000 M4 #\n08 07.30000 M4\n";
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    Receiver rx;
    ASSERT_TRUE(rx.load_channels(path));
    // The first three characters, CR LF and LF, answer the recall; the record starts after them.
    EXPECT_EQ(rx.feed("C07\rRA\r").substr(3), "*07 301<8   7.25000#mHz\r\n");
    EXPECT_EQ(rx.feed("C08\rRA\r").substr(3), "*08 301<8   7.30000 mHz\r\n");
    EXPECT_EQ(rx.feed("PR\r09\r"), "\r\n") << "a signal at channel 08's frequency: none";
    // Channel 10 gets channel 07's frequency and with it the signal, although no file ever marked
    // channel 10.
    rx.feed("C07\rPR\r10\r");
    ASSERT_TRUE(rx.save_channels(path));
    Receiver back;
    ASSERT_TRUE(back.load_channels(path));
    // The mark in a line becomes a signal on that line's frequency when loaded, so it applies to
    // the frequency and not to the channel number.
    EXPECT_TRUE(back.signal_at(725000));
    EXPECT_FALSE(back.signal_at(730000));
    std::ifstream in(path);
    std::string line;
    // Gathers the two-digit numbers of the marked lines; comparing the whole set also catches a
    // mark that should not be there.
    std::set<std::string> marked;
    while (std::getline(in, line))
        if (line.ends_with(" #")) marked.insert(line.substr(0, 2));
    EXPECT_EQ(marked, (std::set<std::string>{"07", "10"})) << "every channel on the signal's frequency";

    // A wide station (from a signals file) is heard on a channel but not
    // written into the file: the file keeps only its own marks.
    Receiver band;
    // Reaches from 7.29750 to 7.30250 MHz and so covers channel 08. The signals added by loading
    // the file come on top of it.
    band.add_signal(730000, 500);
    ASSERT_TRUE(band.load_channels(path));
    EXPECT_TRUE(band.feed("C08\rRA\r").ends_with("#mHz\r\n"));
    ASSERT_TRUE(band.save_channels(path));
    std::ifstream again(path);
    marked.clear();
    while (std::getline(again, line))
        if (line.ends_with(" #")) marked.insert(line.substr(0, 2));
    EXPECT_EQ(marked, (std::set<std::string>{"07", "10"}));
    std::remove(path);

    // The parser is also called without a receiver. The signal pointer can be left out, as the
    // test of malformed lines does.
    int n = 0;
    r8sim::Setup s;
    bool signal = false;
    EXPECT_TRUE(Receiver::parse_channel_line("07 07.25000 #", n, s, &signal));
    EXPECT_TRUE(signal);
    EXPECT_FALSE(Receiver::parse_channel_line("07 07.25000 # M4", n, s, &signal)) << "the mark ends the line";
    EXPECT_FALSE(Receiver::parse_channel_line("07 07.25000 # #", n, s, &signal));
}

TEST(ReceiverRecord, IsTwentyFiveCharactersWithSignalMark) {
    Receiver rx;
    ASSERT_EQ(rx.status_record().size(), 25u);
    // Switches a signal on at every frequency, so no station has to be added.
    rx.set_signal(true);
    const std::string r = rx.status_record();
    EXPECT_EQ(r[19], '#');
    EXPECT_EQ(r.substr(20, 5), "mHz\r\n");
    EXPECT_EQ(rx.feed("RF\r"), " 15.00000#mHz\r\n");
    EXPECT_EQ(rx.feed("RF\r").size(), 15u);
}

struct Digit {
    std::string commands;
    // Index into the status record; the tables use 4 to 8, the five status characters after the
    // channel number.
    int position;
    // Each character is '0' plus the sum of its fields' values, so it runs past '9' into
    // punctuation. At position 4, AS adds 3 and BW adds 12: '0' + 15 is '?'. At position 5, G+
    // adds 8 and NO adds 2, which gives ':'.
    char expected;
};

// Status digits by the decoding tables of the record.
const Digit kDigits[] = {
    {"AO\rBF\r", 4, '0'}, {"AF\rBF\r", 4, '2'}, {"AS\rBF\r", 4, '3'}, {"AO\rBN\r", 4, '4'},
    {"AF\rBN\r", 4, '6'}, {"AS\rBN\r", 4, '7'}, {"AO\rBW\r", 4, '<'}, {"AF\rBW\r", 4, '>'},
    {"AS\rBW\r", 4, '?'}, {"G0\rNF\r", 5, '0'}, {"G-\rNF\r", 5, '4'}, {"G+\rNF\r", 5, '8'},
    {"G0\rNO\r", 5, '2'}, {"G-\rNO\r", 5, '6'}, {"G+\rNO\r", 5, ':'}, {"M2\rA1\r", 6, '0'},
    {"M3\rA1\r", 6, '1'}, {"M5\rA1\r", 6, '2'}, {"M1\rAC\r", 6, '4'}, {"M4\rAC\r", 6, '5'},
    {"M6\rA2\r", 6, ':'}, {"M2\rA2\r", 6, '8'}, {"M2\rW0\r", 7, '0'}, {"M1\rW0\r", 7, '8'},
    {"M4\rW6\r", 7, '<'}, {"M3\rW4\r", 7, '3'}, {"M5\rW2\r", 7, '2'}, {"M6\rW1\r", 7, '9'},
    {"M1\rW4\r", 7, ';'}, {"VB\rSF\r", 8, '0'}, {"VB\rSO\r", 8, '4'}, {"VA\rSF\r", 8, '8'},
    {"VA\rSO\r", 8, '<'},
};

TEST(ReceiverRecord, StatusDigitsFollowTheDecodingTables) {
    for (const Digit& d : kDigits) {
        // Settings that a row does not mention stay at their defaults, so rows cannot influence
        // each other.
        Receiver rx;
        rx.feed(d.commands);
        // PrintToString shows the CRs of the commands as escapes in the failure message.
        EXPECT_EQ(rx.status_record()[static_cast<std::size_t>(d.position)], d.expected)
            << "after " << ::testing::PrintToString(d.commands);
    }
}

TEST(ReceiverLoader, OneChannelOfTheLoaderIsStored) {
    Receiver rx;
    // Starts switched off, so the leading PO is needed: without it the rest would be ignored.
    rx.set_power(false);
    const std::string sent = "PO\rF03.50000VB\rA2\rG-\rAF\rW2\rM2\rBW\rNO\rSO\rPR\r45\r";
    // LF for PO, CR LF for the frequency that the V ends, nine LFs for VB through SO, and CR LF
    // for the store.
    EXPECT_EQ(rx.feed(sent), "\n\r\n" + std::string(9, '\n') + "\r\n");
    const r8sim::Setup& s = rx.channel(45);
    EXPECT_EQ(r8sim::frequency_text(s.freq_10hz), " 3.50000");
    EXPECT_EQ(s.vfo, r8sim::Vfo::kB);
    EXPECT_EQ(s.antenna, r8sim::Antenna::k2);
    EXPECT_EQ(s.gain, r8sim::Gain::kAttenuator);
    EXPECT_EQ(s.agc, r8sim::Agc::kFast);
    EXPECT_EQ(s.bandwidth, r8sim::Bandwidth::k2_3);
    EXPECT_EQ(s.mode, r8sim::Mode::kLsb);
    EXPECT_EQ(s.blanker, r8sim::Blanker::kWide);
    EXPECT_TRUE(s.notch);
    EXPECT_TRUE(s.synchro);
    // Storing into a channel leaves the receiver on its live setup; only the chosen channel
    // changes, and its neighbour keeps the default.
    EXPECT_FALSE(rx.memory_mode());
    EXPECT_EQ(rx.channel(44), r8sim::Setup{});
}

TEST(ReceiverOptions, NoAcknowledgementsButReadsStillAnswer) {
    Receiver rx({.acks = false});
    // Refusals are silenced too: F1 is too short and would otherwise get a lone CR.
    EXPECT_EQ(rx.feed("M1\rF10.00000 \rF1\rPR\r05\rC05\rU\rPF\rPO\r"), "");
    // The commands took effect although none was answered: C05 entered memory mode, U stepped to
    // 06, and both survived the power cycle.
    EXPECT_EQ(rx.feed("RC\rID\r"), "*06\r\nR8\r\n");
}

TEST(ReceiverOptions, NoiseSpoilsAnswersInEachWayAndIsRepeatable) {
    // A noise of 1 spoils each answer, and the same seed must spoil them in the same way, so a
    // failing run can be repeated.
    Receiver a({.noise = 1.0, .seed = 7});
    Receiver b({.noise = 1.0, .seed = 7});
    bool junk = false, no_lf = false, short_line = false;
    // Enough rounds for each of the three kinds of damage to turn up.
    for (int i = 0; i < 200; ++i) {
        const std::string got = a.feed("RA\r");
        EXPECT_EQ(got, b.feed("RA\r"));
        EXPECT_NE(got, kDefaultRecord);
        // The record without its LF is also a beginning of the record, so it has to be recognised
        // before the general test for a shortened line.
        if (got == kDefaultRecord.substr(0, 24)) no_lf = true;
        else if (kDefaultRecord.compare(0, got.size(), got) == 0) short_line = true;
        else junk = true;
    }
    EXPECT_TRUE(junk && no_lf && short_line);
    Receiver clean({.noise = 0});
    EXPECT_EQ(clean.feed("RA\r"), kDefaultRecord);
}

TEST(ReceiverOptions, GarbageNeverStopsIt) {
    Receiver rx;
    std::string junk;
    // The multiplier is odd, so any 256 consecutive steps produce each byte value once; 5000 bytes
    // go through the full set many times. The largest product, about 40 million, fits in an int.
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
    rx.feed(junk);
    rx.feed("\r\r");  // ends whatever the junk left open, even a store waiting for digits
    // The junk may have contained PF, and a switched-off receiver would ignore the ID below.
    rx.feed("PO\r");
    EXPECT_EQ(rx.feed("ID\r"), "R8\r\n");
}

TEST(ReceiverChannels, FileRoundTrip) {
    Receiver rx;
    // Each setting differs from its default, so a field dropped on the way through the file would
    // be noticed.
    rx.feed("F03.50000 \rM4\rW1\rAC\rG+\rBN\rVB\rNO\rSO\rAF\rPR\r99\r");
    char path[] = "/tmp/r8sim_channelsXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(rx.save_channels(path));
    Receiver back;
    ASSERT_TRUE(back.load_channels(path));
    // Compares the untouched channels as well, so a stored setup that leaks into another line is
    // caught.
    for (int n = 0; n < Receiver::kChannels; ++n) EXPECT_EQ(back.channel(n), rx.channel(n)) << n;
    // The line has no newline at its end, and its field order is fixed, whatever order the
    // commands came in.
    EXPECT_EQ(Receiver::channel_line(99, rx.channel(99)), "99 03.50000 M4 W1 AF G+ BN VB AC NO SO");
    std::remove(path);
}

TEST(ReceiverChannels, MalformedLinesAreRejected) {
    int n = 0;
    r8sim::Setup s;
    // In turn: nothing at all, a one-digit channel, four decimals instead of five, an unknown
    // mode, an unknown word, a channel that is no number, and a frequency above the band.
    for (const char* bad : {"", "7 15.00000", "07 15.0000", "07 15.00000 M9", "07 15.00000 XX", "ab 15.00000",
                            "07 45.00000 M1"})
        EXPECT_FALSE(Receiver::parse_channel_line(bad, n, s)) << bad;
    // The channel and frequency are enough; the settings after them are optional.
    EXPECT_TRUE(Receiver::parse_channel_line("07 15.00000", n, s));
    EXPECT_EQ(n, 7);
    Receiver rx;
    EXPECT_FALSE(rx.load_channels("/nonexistent/dir/channels.txt"));
}

TEST(ReceiverFrequency, ParsesOnlyWhatItTunes) {
    std::uint32_t f = 0;
    // The lowest frequency accepted is 0.1 MHz, 10000 steps of 10 Hz; one step less is refused,
    // and so is 30 MHz at the top.
    EXPECT_TRUE(r8sim::parse_frequency("00.10000", f));
    EXPECT_EQ(f, 10000u);
    // A blank may replace the leading zero, but not a later digit: "1 .00000" and "15.0000 " below
    // are refused.
    EXPECT_TRUE(r8sim::parse_frequency(" 0.10000", f));
    EXPECT_FALSE(r8sim::parse_frequency("00.09999", f));
    EXPECT_FALSE(r8sim::parse_frequency("30.00000", f));
    EXPECT_FALSE(r8sim::parse_frequency("1 .00000", f));
    EXPECT_FALSE(r8sim::parse_frequency("15,00000", f));
    EXPECT_FALSE(r8sim::parse_frequency("15.0000 ", f));
    // The text is eight characters wide, with a blank for a leading zero, so it parses back to the
    // same number.
    EXPECT_EQ(r8sim::frequency_text(123456), " 1.23456");
}

}  // namespace
