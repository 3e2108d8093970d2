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

const std::string kDefaultRecord = " 00 302<8  15.00000 mHz\r\n";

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
     std::string(9, '\n') + "\r\n" + "\r\n" + "\r\n" + "*12 28998  15.00500 mHz\r\n"},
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
    {"leave memory mode", "C05\rF\rRA\r", "\r\n\n 05 302<8  15.00000 mHz\r\n"},
    {"bare C enters memory mode, the next command straight after", "CU\rRA\r",
     "\n*01 302<8  15.00000 mHz\r\n"},
    {"channel down wraps to 99", "CD\rRC\r", "\n*99\r\n"},
    {"bare C before a recall", "CC42\rRC\r", "\r\n*42\r\n"},
    {"bare C then CR", "C\rRC\r", "*00\r\n"},
    {"recall of one digit rejected", "C7\rRC\r", "\r 00\r\n"},
    {"recall of three digits rejected", "C123\r", "\r"},
    {"recall of letters ends at the letter", "C1X\r", "\r"},
    {"store rejected", "PR\r7\rPR\rab\rPR\r123\r", "\r\r\r"},
    {"store interrupted by a command letter", "PR\rRA\r", "\r" + kDefaultRecord},
    {"store then recall brings the setup back", "M4\rPR\r07\rM6\rW0\rC07\rRA\r",
     "\n\r\n\n\n\r\n*07 301<8  15.00000 mHz\r\n"},
    {"U and D tune by 1 kHz outside memory mode", "U\rU\rD\rRF\r", "\n\n\n 15.00100 mHz\r\n"},
    {"fine step tunes by 10 Hz", "ST\rU\rRF\r", "\n\n 15.00001 mHz\r\n"},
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

class ReceiverExchange : public ::testing::TestWithParam<Exchange> {};

TEST_P(ReceiverExchange, AnswersAsTheRealReceiver) {
    Receiver rx;
    EXPECT_EQ(rx.feed(GetParam().sent), GetParam().answered) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Sequences, ReceiverExchange, ::testing::ValuesIn(kExchanges));

TEST(ReceiverRecord, IsTwentyFiveCharactersWithSignalMark) {
    Receiver rx;
    ASSERT_EQ(rx.status_record().size(), 25u);
    rx.set_signal(true);
    const std::string r = rx.status_record();
    EXPECT_EQ(r[19], '#');
    EXPECT_EQ(r.substr(20, 5), "mHz\r\n");
    EXPECT_EQ(rx.feed("RF\r"), " 15.00000#mHz\r\n");
    EXPECT_EQ(rx.feed("RF\r").size(), 15u);
}

struct Digit {
    std::string commands;
    int position;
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
        Receiver rx;
        rx.feed(d.commands);
        EXPECT_EQ(rx.status_record()[static_cast<std::size_t>(d.position)], d.expected)
            << "after " << ::testing::PrintToString(d.commands);
    }
}

TEST(ReceiverLoader, OneChannelOfTheLoaderIsStored) {
    Receiver rx;
    rx.set_power(false);
    const std::string sent = "PO\rF03.50000VB\rA2\rG-\rAF\rW2\rM2\rBW\rNO\rSO\rPR\r45\r";
    EXPECT_EQ(rx.feed(sent), "\n\r\n" + std::string(9, '\n') + "\r\n");
    const r8sim::Setup& s = rx.channel(45);
    EXPECT_EQ(r8sim::frequency_text(s.freq_10hz), " 3.50000");
    EXPECT_EQ(s.vfo, r8sim::Vfo::b);
    EXPECT_EQ(s.antenna, r8sim::Antenna::ant2);
    EXPECT_EQ(s.gain, r8sim::Gain::attenuator);
    EXPECT_EQ(s.agc, r8sim::Agc::fast);
    EXPECT_EQ(s.bandwidth, r8sim::Bandwidth::khz2_3);
    EXPECT_EQ(s.mode, r8sim::Mode::lsb);
    EXPECT_EQ(s.blanker, r8sim::Blanker::wide);
    EXPECT_TRUE(s.notch);
    EXPECT_TRUE(s.synchro);
    EXPECT_FALSE(rx.memory_mode());
    EXPECT_EQ(rx.channel(44), r8sim::Setup{});
}

TEST(ReceiverOptions, NoAcknowledgementsButReadsStillAnswer) {
    Receiver rx({.acks = false});
    EXPECT_EQ(rx.feed("M1\rF10.00000 \rF1\rPR\r05\rC05\rU\rPF\rPO\r"), "");
    EXPECT_EQ(rx.feed("RC\rID\r"), "*06\r\nR8\r\n");
}

TEST(ReceiverOptions, NoiseSpoilsAnswersInEachWayAndIsRepeatable) {
    Receiver a({.noise = 1.0, .seed = 7});
    Receiver b({.noise = 1.0, .seed = 7});
    bool junk = false, no_lf = false, short_line = false;
    for (int i = 0; i < 200; ++i) {
        const std::string got = a.feed("RA\r");
        EXPECT_EQ(got, b.feed("RA\r"));
        EXPECT_NE(got, kDefaultRecord);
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
    for (int i = 0; i < 5000; ++i) junk += static_cast<char>((i * 7919 + 13) % 256);
    rx.feed(junk);
    rx.feed("\r\r");  // ends whatever the junk left open, even a store waiting for digits
    rx.feed("PO\r");
    EXPECT_EQ(rx.feed("ID\r"), "R8\r\n");
}

TEST(ReceiverChannels, FileRoundTrip) {
    Receiver rx;
    rx.feed("F03.50000 \rM4\rW1\rAC\rG+\rBN\rVB\rNO\rSO\rAF\rPR\r99\r");
    char path[] = "/tmp/r8sim_channelsXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(rx.save_channels(path));
    Receiver back;
    ASSERT_TRUE(back.load_channels(path));
    for (int n = 0; n < Receiver::kChannels; ++n) EXPECT_EQ(back.channel(n), rx.channel(n)) << n;
    EXPECT_EQ(Receiver::channel_line(99, rx.channel(99)), "99 03.50000 M4 W1 AF G+ BN VB AC NO SO");
    std::remove(path);
}

TEST(ReceiverChannels, MalformedLinesAreRejected) {
    int n = 0;
    r8sim::Setup s;
    for (const char* bad : {"", "7 15.00000", "07 15.0000", "07 15.00000 M9", "07 15.00000 XX", "ab 15.00000",
                            "07 45.00000 M1"})
        EXPECT_FALSE(Receiver::parse_channel_line(bad, n, s)) << bad;
    EXPECT_TRUE(Receiver::parse_channel_line("07 15.00000", n, s));
    EXPECT_EQ(n, 7);
    Receiver rx;
    EXPECT_FALSE(rx.load_channels("/nonexistent/dir/channels.txt"));
}

TEST(ReceiverFrequency, ParsesOnlyWhatItTunes) {
    std::uint32_t f = 0;
    EXPECT_TRUE(r8sim::parse_frequency("00.10000", f));
    EXPECT_EQ(f, 10000u);
    EXPECT_TRUE(r8sim::parse_frequency(" 0.10000", f));
    EXPECT_FALSE(r8sim::parse_frequency("00.09999", f));
    EXPECT_FALSE(r8sim::parse_frequency("30.00000", f));
    EXPECT_FALSE(r8sim::parse_frequency("1 .00000", f));
    EXPECT_FALSE(r8sim::parse_frequency("15,00000", f));
    EXPECT_FALSE(r8sim::parse_frequency("15.0000 ", f));
    EXPECT_EQ(r8sim::frequency_text(123456), " 1.23456");
}

}  // namespace
