// Line noise never puts a state on the panel that the receiver did not hold,
// and never a control character into QSL.LOG: settings change throughout,
// one answer in ten is spoiled, and every record the panel's reader takes
// must be one the receiver really sent.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <random>
#include <set>
#include <string>

#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"
#include "station_log.h"

using namespace rxpanel;

namespace {

// Runs the pump for a while of real time, or until a record is taken.
bool take_record(char* buf, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (r8::take_status_line(buf) == r8::LineTaken::kRecord) return true;
        pump::wait(2);
    }
    return false;
}

// The state a record carries: marker, channel, status digits, frequency
// field (positions 0-19); the unit after it may come cut short ("mH").
constexpr std::size_t kState = 20;

TEST(LineNoise, EveryRecordTakenIsAStateTheReceiverHeld) {
    pump::use_real_clock();
    r8sim::PtySim sim(r8sim::Options{.noise = 0.10, .seed = 20261220});
    ASSERT_TRUE(sim.ok());
    setenv("KORVANE_COM1", sim.device_path().c_str(), 1);
    ASSERT_EQ(r8::open_port(0, false), 0);

    const r8::Command settings[] = {
        r8::cmd::mode('1'),      r8::cmd::mode('2'),      r8::cmd::mode('4'),      r8::cmd::mode('6'),
        r8::cmd::bandwidth('6'), r8::cmd::bandwidth('2'), r8::cmd::bandwidth('0'), r8::cmd::agc('S'),
        r8::cmd::agc('F'),       r8::cmd::gain('+'),      r8::cmd::gain('0'),      r8::cmd::blanker('W'),
        r8::cmd::vfo('A'),       r8::cmd::vfo('B'),       r8::cmd::notch('O'),     r8::cmd::notch('F'),
        r8::cmd::frequency("14.23000"), r8::cmd::frequency(" 7.10000"), r8::cmd::frequency("09.50000"),
    };
    std::mt19937 rng(7);
    std::set<std::string> held;
    int taken = 0, false_states = 0, bad_log_lines = 0;
    for (int round = 0; round < 600; ++round) {
        r8::send(settings[rng() % std::size(settings)]);
        r8::send(r8::cmd::kStatusRequest);
        char rec[r8::kStatusBufferSize] = {};
        const bool got = take_record(rec, 60);
        // Nothing is sent after the request: the receiver still holds the
        // state it answered with (the history of every state it held).
        held.insert(sim.receiver().status_record().substr(0, kState));
        if (!got) continue;
        ++taken;
        if (!held.count(std::string(rec).substr(0, kState))) {
            ++false_states;
            ADD_FAILURE() << "a state the receiver never held: \"" << rec << "\"";
        }
        const std::string line = qsl_line(r8::decode_status(rec), LogStamp{2026, 12, 20, 12, 0, 0}, "noise");
        bool printable = line.size() == 80;
        for (unsigned char c : line) printable = printable && c >= 0x20 && c != 0x7F;
        if (!printable) ++bad_log_lines;
        r8::rx_flush();
    }
    ComClose();
    unsetenv("KORVANE_COM1");
    EXPECT_GT(taken, 300) << "most records come through the noise";
    EXPECT_EQ(false_states, 0);
    EXPECT_EQ(bad_log_lines, 0) << "every log line keeps the log's form";
}

}  // namespace
