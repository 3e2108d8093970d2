// Fuzzes the receiver model's command parser: bytes go in one at a time and
// after each the model must still hold a channel from 00 to 99 and a
// frequency in the band, and what it answered must be made only of the
// receiver's answers (acknowledgements and reads of its present state).
//
// An input whose first byte has bit 7 set starts with a set-up: that byte's
// bits choose the options and faults, and the bytes after it their numbers.
// Any other input is a command stream for a receiver as r8sim starts it.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sim/r8sim.h"
#include "sim/tests/receiver_state.h"

namespace {

using r8sim::Receiver;

[[noreturn]] void fail(const char* what, std::string_view answer) {
    std::fprintf(stderr, "fuzz_receiver: %s; answer:", what);
    for (char c : answer) std::fprintf(stderr, " %02X", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\n");
    std::abort();
}

enum SetupBit : std::uint8_t {
    kNoAcks = 0x01,
    kPoweredOff = 0x02,
    kSignal = 0x04,
    kRefuse = 0x08,      // next byte: the command to refuse, 1-64
    kBadStore = 0x10,    // next byte: the channel
    kSilent = 0x20,      // next byte: the channel
    kNoise = 0x40,       // next byte: the seed; answers are then not checked
};

struct Input {
    r8sim::Options opt;
    bool powered_off = false;
    std::string_view stream;
};

Input read_setup(std::string_view data) {
    Input in;
    in.stream = data;
    if (data.empty() || !(static_cast<unsigned char>(data[0]) & 0x80)) return in;
    const auto bits = static_cast<std::uint8_t>(data[0]);
    data.remove_prefix(1);
    auto next = [&data]() -> unsigned {
        if (data.empty()) return 0;
        const auto b = static_cast<unsigned char>(data[0]);
        data.remove_prefix(1);
        return b;
    };
    in.opt.acks = !(bits & kNoAcks);
    in.powered_off = bits & kPoweredOff;
    in.opt.signal = bits & kSignal;
    if (bits & kRefuse) in.opt.faults.refuse.push_back(1 + next() % 64);
    if (bits & kBadStore) in.opt.faults.bad_store.push_back(static_cast<int>(next() % 100));
    if (bits & kSilent) in.opt.faults.silent_recall.push_back(static_cast<int>(next() % 100));
    if (bits & kNoise) {
        in.opt.noise = 0.5;
        in.opt.seed = next();
    }
    in.stream = data;
    return in;
}

using r8sim::testing::State;
using r8sim::testing::state_of;

void check_state(const Receiver& rx) {
    if (rx.current_channel() < 0 || rx.current_channel() >= Receiver::kChannels) fail("channel out of range", {});
    const std::uint32_t f = rx.setup().freq_10hz;
    if (f < Receiver::kMinFreq10Hz || f > Receiver::kMaxFreq10Hz) fail("frequency outside the band", {});
    const std::string r = rx.status_record();
    if (r.size() != 25 || r.substr(20) != "mHz\r\n" || (r[0] != '*' && r[0] != ' ')) fail("malformed record", r);
    std::uint32_t shown = 0;
    if (!r8sim::parse_frequency(r.substr(11, 8), shown) || shown != f) fail("record frequency", r);
}

// The answer to one byte: acknowledgements (only when they are on) and at
// most one read, which must show the state as it is now.
void check_answer(const Receiver& rx, std::string_view a) {
    if (a.size() > 25) fail("answer too long", a);
    const std::string rec = rx.status_record();
    const std::string reads[] = {rec, rec.substr(10), rec.substr(4, 5) + "\r\n", rec.substr(0, 3) + "\r\n", "R8\r\n"};
    bool read_seen = false;
    while (!a.empty()) {
        bool matched = false;
        for (const std::string& r : reads) {
            if (a.starts_with(r)) {
                if (read_seen) fail("two reads answered to one byte", a);
                read_seen = matched = true;
                a.remove_prefix(r.size());
                break;
            }
        }
        if (matched) continue;
        if (!rx.options().acks) fail("an acknowledgement with acknowledgements off", a);
        if (a.starts_with("\r\n")) a.remove_prefix(2);
        else if (a[0] == '\r' || a[0] == '\n') a.remove_prefix(1);
        else fail("not an answer of the receiver", a);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Input in = read_setup(std::string_view(reinterpret_cast<const char*>(data), size));
    Receiver rx(in.opt);
    if (in.powered_off) rx.set_power(false);
    const bool checked = in.opt.noise == 0;
    const auto& refuse = in.opt.faults.refuse;
    for (char c : in.stream) {
        const bool was_on = rx.power();
        const unsigned count = rx.commands();
        // Only the byte that may take the refused command needs a copy of the state.
        const bool refusing = !refuse.empty() && refuse[0] == count + 1;
        State before{};
        if (refusing) before = state_of(rx);
        const std::string a = rx.feed(static_cast<std::uint8_t>(c));
        check_state(rx);
        if (!checked) continue;
        check_answer(rx, a);
        if (!was_on && !rx.power() && !a.empty()) fail("answered while off", a);
        // One command taken and refused: a lone CR (or silence when off), nothing changed.
        if (refusing && rx.commands() == count + 1) {
            if (state_of(rx) != before) fail("a refused command changed the receiver", a);
            if (a != (was_on && in.opt.acks ? "\r" : "")) fail("a refused command not answered with CR", a);
        }
    }
    // Whatever the bytes left open, three CRs end it and the receiver
    // answers again.
    rx.clear_faults();
    rx.set_noise(0);
    rx.feed("\r\r\rPO\r");
    if (!rx.power()) fail("PO did not switch it on", {});
    const std::string id = rx.feed("ID\r");
    if (id != "R8\r\n") fail("no answer to ID after the input", id);
    return 0;
}
