// What a get answers while others use the line too: clients looping set
// then get while the panel picks modes and bandwidths (its pick, then its
// own status request), on a plain and on a paced line.  Every answer must
// be a frequency the receiver held between the client's own set reaching it
// and the answer, rebuilt from the bytes the simulator received.
#include <cstdio>
#include <set>
#include <vector>

#include "net/tests/net_fixture.h"

namespace {

using nettest::Client;

constexpr std::int64_t kStartHz = 15000000;  // the simulator's first frequency

// The frequency set by each whole "F dd.ddddd " CR in the bytes, with the
// index just past its CR.
struct Tuning {
    std::size_t end;
    std::int64_t hz;
};
std::vector<Tuning> tunings(const std::string& rx) {
    std::vector<Tuning> out;
    std::size_t from = 0;
    for (std::size_t cr; (cr = rx.find('\r', from)) != std::string::npos; from = cr + 1) {
        const std::string cmd = rx.substr(from, cr - from);
        if (cmd.size() != 10 || cmd[0] != 'F' || cmd[3] != '.') continue;
        const std::string digits = cmd.substr(1, 2) + cmd.substr(4, 5);
        out.push_back({cr + 1, std::stoll(digits) * 10});
    }
    return out;
}

// Frequencies the receiver held from byte `from` to byte `to`.
std::set<std::int64_t> held(const std::vector<Tuning>& t, std::size_t from, std::size_t to) {
    std::set<std::int64_t> out;
    std::int64_t now = kStartHz;
    for (const Tuning& x : t) {
        if (x.end > from) break;
        now = x.hz;
    }
    out.insert(now);
    for (const Tuning& x : t)
        if (x.end > from && x.end <= to) out.insert(x.hz);
    return out;
}

// The receiver's command for a frequency in Hz (10 Hz steps).
std::string tune_bytes(std::int64_t hz) {
    char text[16];
    const auto f = static_cast<unsigned>(hz / 10);
    std::snprintf(text, sizeof text, "F%02u.%05u \r", f / 100000, f % 100000);
    return text;
}

struct Params {
    bool paced;
    int clients;
};

class RigctlConsistency : public nettest::LineTest, public ::testing::WithParamInterface<Params> {
  protected:
    r8sim::Options sim_options() override {
        r8sim::Options o;
        o.paced = GetParam().paced;
        return o;
    }
    // The paced line keeps the line's own time.
    bool virtual_clock() override { return !GetParam().paced; }

    // The panel's pick: a mode or a bandwidth, then its status request,
    // its records taken as its poll takes them.
    void pick() {
        char buf[r8::kStatusBufferSize];
        while (r8::take_status_line(buf) != r8::LineTaken::kNothing) {
        }
        static constexpr const char* kPicks[] = {"M1\r", "W2\r", "M4\r", "W0\r", "M6\r", "W6\r"};
        r8::send(r8::Command{kPicks[picks_++ % 6]});
        r8::send(r8::cmd::kStatusRequest);
    }
    // Picks every `every_ms` besides.
    void start_picks(int every_ms) {
        pick_timer_ = pump::after_ms(every_ms, [this, every_ms] {
            pick_timer_ = 0;
            pick();
            start_picks(every_ms);
        });
    }
    void TearDown() override {
        if (pick_timer_) pump::cancel(pick_timer_);
        LineTest::TearDown();
    }

    int picks_ = 0;

  private:
    pump::WatchId pick_timer_ = 0;
};

// One client's loop: "F n", then "f", each answer checked against the trace.
struct Looper {
    std::unique_ptr<Client> c;
    std::int64_t base = 0;
    int round = 0;
    bool getting = false;
    std::size_t from = 0;
    std::int64_t hz = 0;
    int wrong = 0, answered = 0;
    std::string wrong_text;
};

TEST_P(RigctlConsistency, SetThenGetSeesTheReceiverNow) {
    const int kRounds = GetParam().paced ? 30 : 60;
    start_picks(90);
    std::vector<Looper> loops(static_cast<std::size_t>(GetParam().clients));
    for (std::size_t i = 0; i < loops.size(); ++i) {
        loops[i].c = std::make_unique<Client>(port());
        loops[i].base = 7000000 + static_cast<std::int64_t>(i) * 3000000;
    }
    auto send_set = [this](Looper& l) {
        // The panel's status request just before the set: its record, still
        // to come, shows the state before the set.
        if (l.round % 3 == 0) pick();
        l.hz = l.base + 10 * (l.round + 1);  // every set a frequency never held before
        l.c->put("F " + std::to_string(l.hz) + "\n");
    };
    for (Looper& l : loops) send_set(l);
    for (int pass_no = 0; pass_no < 200000; ++pass_no) {
        bool all_done = true;
        for (Looper& l : loops) {
            if (l.round >= kRounds) continue;
            all_done = false;
            l.c->take();
            const std::size_t lf = l.c->got().find('\n');
            if (lf == std::string::npos) continue;
            const std::string line = l.c->got().substr(0, lf);
            l.c->got().erase(0, lf + 1);
            if (!l.getting) {
                ASSERT_EQ(line, "RPRT 0");
                l.getting = true;
                l.c->put("f\n");
                continue;
            }
            // From the client's own set reaching the receiver to now.
            const std::string& rx = sim().received();
            const std::size_t set_at = rx.rfind(tune_bytes(l.hz));
            ++l.answered;
            if (set_at == std::string::npos) {
                ++l.wrong;
                l.wrong_text += " [" + line + ": set not on the line]";
            } else {
                const auto ok = held(tunings(rx), set_at + 11, rx.size());
                if (line.empty() || line.find_first_not_of("0123456789") != std::string::npos ||
                    !ok.count(std::stoll(line))) {
                    ++l.wrong;
                    l.wrong_text += " [" + line + " after F " + std::to_string(l.hz) + "]";
                }
            }
            l.getting = false;
            ++l.round;
            if (l.round < kRounds) send_set(l);
        }
        if (all_done) break;
        pass();
    }
    for (const Looper& l : loops) {
        EXPECT_EQ(l.answered, kRounds);
        EXPECT_EQ(l.wrong, 0) << l.wrong_text;
    }
    EXPECT_GE(picks_, kRounds / 3) << "the panel did not pick meanwhile";
}

INSTANTIATE_TEST_SUITE_P(Lines, RigctlConsistency,
                         ::testing::Values(Params{false, 1}, Params{false, 2}, Params{true, 1}, Params{true, 2}),
                         [](const ::testing::TestParamInfo<Params>& p) {
                             return std::string(p.param.paced ? "Paced" : "Plain") + std::to_string(p.param.clients) +
                                    "Clients";
                         });

}  // namespace
