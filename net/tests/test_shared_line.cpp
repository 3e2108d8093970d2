// The shared line (rxpanel --share-line PATH) against the simulated receiver
// behind the real serial kit: a program of our own opens PATH as a serial
// program opens its port and speaks the receiver's protocol from the test's
// pump loop.  Its commands reach the receiver whole and its answers come
// back to it alone, while the panel and the control port's clients use the
// same line, paced as the real one.  The real clock runs: the lender's
// waits are real milliseconds on a real pseudo-terminal; every wait here
// has a generous deadline and ends as soon as its answer is in.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "link/command_cutter.h"
#include "link/status_record.h"
#include "net/shared_line.h"
#include "net/tests/line_program.h"
#include "net/tests/net_fixture.h"

namespace {

using nettest::shown;
using Program = nettest::LineProgram;

using nettest::Client;

constexpr std::int64_t kAnswerDeadlineMs = 5000;  // an answer that comes at all comes well within this
constexpr std::size_t kRecord = r8::kRecordLength + 2;  // the status record and its CR LF

class SharedLine : public nettest::LineTest {
  protected:
    bool virtual_clock() override { return false; }
    r8sim::Options sim_options() override {
        r8sim::Options o;
        o.paced = paced_;
        return o;
    }

    void SetUp() override {
        r8::reset_turns();
        char tmpl[] = "/tmp/korvane-shared-line-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/r8";
        LineTest::SetUp();
        if (HasFatalFailure()) return;
        net::set_shared_line_watcher([this](bool on) { watched_.push_back(on); });
        if (start_at_setup_) {
            std::string why;
            ASSERT_TRUE(net::start_shared_line(path_, [this] { return usable_; }, &why)) << why;
        }
    }
    void TearDown() override {
        net::stop_shared_line();
        net::set_shared_line_watcher(nullptr);
        LineTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A program on the shared line, once the lender has seen it open.
    std::unique_ptr<Program> open_program() {
        auto p = std::make_unique<Program>(path_);
        EXPECT_TRUE(p->open()) << path_;
        EXPECT_TRUE(p->set_up()) << "a serial program's set-up is refused";
        until([] { return net::shared_line_in_use(); });
        EXPECT_TRUE(net::shared_line_in_use());
        return p;
    }

    // Serves the pump until done() or the deadline.
    template <typename F>
    bool until(F done, std::int64_t deadline_ms = kAnswerDeadlineMs) {
        const std::int64_t end = pump::now_ms() + deadline_ms;
        while (!done()) {
            if (pump::now_ms() >= end) return false;
            pump::wait(5);
        }
        return true;
    }
    // Serves the pump for ms.
    void serve_for(std::int64_t ms) {
        const std::int64_t end = pump::now_ms() + ms;
        while (pump::now_ms() < end) pump::wait(5);
    }
    // What the program gets for its bytes: `bytes` of answer at least, then
    // whatever more comes within `quiet_ms` (bytes 0: no answer is due).
    std::string exchange(Program& p, std::string_view command, std::size_t bytes, std::int64_t quiet_ms = 250) {
        const std::size_t from = p.got().size();
        p.put(command);
        if (bytes > 0)
            until([&] {
            p.take();
            return p.got().size() >= from + bytes;
        });
        serve_for(quiet_ms);
        p.take();
        return p.got().substr(from);
    }
    // The panel's next record, as its poll takes it.
    bool panel_record(std::int64_t deadline_ms = kAnswerDeadlineMs) {
        char buf[r8::kStatusBufferSize];
        return until([&] { return r8::take_status_line(buf) == r8::LineTaken::kRecord; }, deadline_ms);
    }

    bool paced_ = false;
    bool start_at_setup_ = true;
    std::string dir_, path_;
    std::vector<bool> watched_;
};

class PacedSharedLine : public SharedLine {
  protected:
    void SetUp() override {
        paced_ = true;
        SharedLine::SetUp();
    }
};

// The whole commands of bytes the receiver got, as it read them.
std::vector<std::string> commands_in(const std::string& received, unsigned* dropped) {
    r8::CommandCutter cutter;
    std::vector<r8::CutCommand> cut;
    cutter.feed(received, 0, cut);
    cutter.expire(r8::CommandCutter::kHalfCommandMs, cut);
    *dropped = cutter.dropped();
    std::vector<std::string> out;
    for (const auto& c : cut) out.push_back(c.bytes);
    return out;
}

// ------------------------------------------------------------------ one command's round trip

TEST_F(SharedLine, EachCommandGetsItsAnswer) {
    auto program = open_program();
    struct Row {
        const char* command;
        std::string answer;  // "record": the receiver's status record
    };
    const Row rows[] = {
        {"RA\r", "record"},
        {"M1\r", "\n"},
        {"F1423000\r", "\r\n"},
        {"C05\r", "\r\n\n"},
        {"ID\r", "R8\r\n"},
        {"XY\r", ""},
        {"U", "\n"},
        {"F15.00000M1\r", "\r\n\n"},
        {"PR\r05\r", "\r\n"},
        {"F\r", "\n"},
        {"RA\r", "record"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(shown(r.command));
        sim().clear_received();
        const std::string expected = r.answer == "record" ? sim().receiver().status_record() : r.answer;
        const std::string got = exchange(*program, r.command, expected.size());
        EXPECT_EQ(shown(got), shown(expected));
        // On the line: the command, and the panel's own status request
        // after a set, whose record is the panel's, not the program's.
        const std::string rx = sim().received();
        EXPECT_TRUE(rx == r.command || rx == std::string(r.command) + "RA\r") << shown(rx);
    }
    EXPECT_EQ(net::shared_line_counts().dropped, 0u);
    EXPECT_GE(net::shared_line_counts().follow_ups, 1u);
    EXPECT_EQ(net::shared_line_counts().unanswered, 0u);
}

TEST_F(SharedLine, TheFollowUpRecordIsThePanels) {
    auto program = open_program();
    EXPECT_EQ(exchange(*program, "M4\r", 1), "\n");
    // The program's set changed the receiver: the panel asks, and draws it.
    ASSERT_TRUE(panel_record());
    const r8::TakenRecord* r = r8::latest_record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->status.mode, r8::Mode::kCw);
    // A record the program asked for is the panel's to draw too.
    sim().receiver().set_setup({.freq_10hz = 700000});
    const std::string record = exchange(*program, "RA\r", 25);
    EXPECT_EQ(record, sim().receiver().status_record());
    r = r8::latest_record();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::string(r->text).substr(11, 8), " 7.00000");
}

// A program that opens, writes and closes at once (a shell's echo into the
// link): both reach the lender in one inotify read, and its command goes.
TEST_F(SharedLine, ACommandWrittenJustBeforeClosingStillGoes) {
    {
        Program quick(path_);
        ASSERT_TRUE(quick.open());
        quick.put("M1\r");
    }
    EXPECT_TRUE(until([this] { return sim().received().find("M1\r") != std::string::npos; }))
        << "the receiver got \"" << shown(sim().received()) << "\"";
    EXPECT_EQ(sim().receiver().setup().mode, r8::Mode::kUsb);
}

// ------------------------------------------------------------------ three sources on a paced line

// An acknowledgement comes after the answers before it (a status record
// takes 26 ms of line): reckoned any sooner, a control port's LF behind a
// record would be taken for the program's next answer.
// The panel picks antennas (its setting, then its status request), one
// control-port client sets and reads modes, another reads frequencies, and
// the program tunes and reads records.  Each source changes only its own
// setting, so every answer can be checked against what that source did.
TEST_F(PacedSharedLine, ThreeSourcesAtOnce) {
    constexpr int kRounds = 12;
    auto program = open_program();

    // The panel.
    int panel_picks = 0, panel_records = 0;
    pump::WatchId panel_timer = 0;
    std::function<void()> panel_pick = [&] {
        panel_timer = pump::after_ms(30, [&] {
            panel_timer = 0;
            char buf[r8::kStatusBufferSize];
            for (r8::LineTaken t; (t = r8::take_status_line(buf)) != r8::LineTaken::kNothing;)
                panel_records += t == r8::LineTaken::kRecord;
            r8::send(r8::Command{panel_picks++ % 2 ? "A1\r" : "A2\r"});
            r8::send(r8::cmd::kStatusRequest);
            panel_pick();
        });
    };
    panel_pick();

    // The control port's clients.
    Client modes(port()), freqs(port());
    ASSERT_TRUE(modes.connected() && freqs.connected());
    struct Mode {
        const char* set;
        const char* get;
    };
    const Mode kModes[] = {{"M USB 2400\n", "USB\n2300\n"}, {"M CW 500\n", "CW\n500\n"}};
    int mode_round = 0, freq_round = 0;
    bool mode_getting = false;
    std::string mode_wrong, freq_wrong;
    modes.put(kModes[0].set);
    freqs.put("f\n");

    // The program: tune, then read the record; every answer is checked.
    std::set<std::string> tuned = {"15000000"};
    std::string program_wrong;
    int program_round = 0;
    bool program_reading = false;
    std::uint32_t freq = 0;
    std::size_t wrote_at = 0;  // bytes the receiver had taken when the program wrote its command
    std::vector<std::size_t> program_writes;
    auto program_tune = [&] {
        freq = 700000 + static_cast<std::uint32_t>(program_round) * 10 + 1;
        char cmd[16];
        std::snprintf(cmd, sizeof cmd, "F%07u\r", freq);
        tuned.insert(std::to_string(freq * 10ULL));
        wrote_at = sim().received().size();
        program_writes.push_back(wrote_at);
        program->put(cmd);
    };
    program_tune();

    const bool done = until(
        [&] {
            modes.take();
            if (const auto lf = modes.got().find('\n'); lf != std::string::npos && mode_round < kRounds) {
                if (!mode_getting) {
                    if (modes.got().substr(0, lf + 1) != "RPRT 0\n") mode_wrong += "[" + shown(modes.got()) + "]";
                    modes.got().erase(0, lf + 1);
                    mode_getting = true;
                    modes.put("m\n");
                } else if (nettest::count_lines(modes.got()) >= 2) {
                    const std::string want = kModes[mode_round % 2].get;
                    if (modes.got().substr(0, want.size()) != want) mode_wrong += "[" + shown(modes.got()) + "]";
                    modes.got().clear();
                    mode_getting = false;
                    if (++mode_round < kRounds) modes.put(kModes[mode_round % 2].set);
                }
            }
            freqs.take();
            if (const auto lf = freqs.got().find('\n'); lf != std::string::npos && freq_round < kRounds) {
                if (!tuned.count(freqs.got().substr(0, lf))) freq_wrong += "[" + shown(freqs.got()) + "]";
                freqs.got().erase(0, lf + 1);
                if (++freq_round < kRounds) freqs.put("f\n");
            }
            program->take();
            std::string& got = program->got();
            if (program_round < kRounds) {
                if (!program_reading && got.size() >= 2) {
                    if (got != "\r\n") program_wrong += "[tune: " + shown(got) + "]";
                    got.clear();
                    program_reading = true;
                    program_writes.push_back(sim().received().size());
                    program->put("RA\r");
                } else if (program_reading && got.size() >= kRecord) {
                    if (got.size() != kRecord || !r8::has_record_form(got) ||
                        got.substr(11, 8) != r8sim::frequency_text(freq))
                        program_wrong += "[record: " + shown(got) + "]";
                    got.clear();
                    program_reading = false;
                    if (++program_round < kRounds) program_tune();
                }
            }
            return mode_round >= kRounds && freq_round >= kRounds && program_round >= kRounds;
        },
        60000);
    if (panel_timer) pump::cancel(panel_timer);
    serve_for(300);
    program->take();
    EXPECT_TRUE(done) << "modes " << mode_round << ", frequencies " << freq_round << ", program " << program_round;
    EXPECT_EQ(mode_wrong, "");
    EXPECT_EQ(freq_wrong, "");
    EXPECT_EQ(program_wrong, "");
    EXPECT_EQ(shown(program->got()), "") << "answers the program never asked for";
    EXPECT_GE(panel_picks, 4);
    EXPECT_GE(panel_records, 2);

    // Every command on the line is whole, and one of the sources' own.
    unsigned dropped = 0;
    const std::string rx = sim().received();
    const std::vector<std::string> commands = commands_in(rx, &dropped);
    EXPECT_EQ(dropped, 0u) << shown(rx);
    std::map<std::string, int> unknown;
    for (const std::string& c : commands) {
        const bool program_tune_cmd = c.size() == 9 && c[0] == 'F' && c.find_first_not_of("0123456789", 1) == 8;
        static const std::set<std::string> kOthers = {"RA\r", "A1\r", "A2\r", "M1\r", "W2\r", "M4\r", "W0\r"};
        if (!program_tune_cmd && !kOthers.count(c)) ++unknown[shown(c)];
    }
    for (const auto& [c, n] : unknown) ADD_FAILURE() << "on the line: \"" << c << "\" x" << n;

    // Fairness: from the program's write of a tune to the tune on the line,
    // at most about one command of each other source (besides what was
    // already queued when it wrote).
    std::size_t worst = 0;
    std::vector<std::size_t> starts;
    for (std::size_t i = 0, at = 0; i < commands.size(); at += commands[i++].size()) starts.push_back(at);
    auto is_tune = [](const std::string& c) { return c.size() == 9 && c[0] == 'F'; };
    for (std::size_t w = 0; w < program_writes.size(); w += 2) {
        std::size_t i = 0;
        while (i < commands.size() && starts[i] < program_writes[w]) ++i;
        std::size_t others = 0;
        while (i < commands.size() && !is_tune(commands[i])) ++others, ++i;
        worst = std::max(worst, others);
    }
    std::printf("fairness: at most %zu commands of others before the program's (%zu commands of %zu bytes)\n", worst,
                commands.size(), rx.size());
    EXPECT_LE(worst, 6u) << "the program waited behind more than about one command of each other source";
}

// The panel's commands, each followed at once by the program's status
// request: the program gets its record and nothing the panel's command was
// owed.
TEST_F(PacedSharedLine, AnotherSourcesAnswerNeverReachesTheProgram) {
    auto program = open_program();
    const char* const kPanel[] = {"M1\r", "C05\r", "F\r", "F15.00000 \r", "RA\r", "ST\r", "G-\r", "G0\r", "U\r", "C"};
    // The program's command, and exactly what it must get: a record (its
    // length and form checked), or the acknowledgement alone, which a line
    // end owed to the panel (the record's CR LF above all) would spoil.
    struct Asked {
        const char* command;
        const char* answer;  // nullptr: a status record
    };
    const Asked kProgram[] = {{"RA\r", nullptr}, {"M6\r", "\n"}, {"F1500000\r", "\r\n"}};
    for (const Asked& asked : kProgram) {
        for (const char* cmd : kPanel) {
            SCOPED_TRACE(shown(cmd) + " then the program's " + shown(asked.command));
            r8::send(r8::Command{cmd});
            const std::size_t from = program->got().size();
            program->put(asked.command);
            const std::size_t want = asked.answer ? std::strlen(asked.answer) : kRecord;
            until([&] {
                program->take();
                return program->got().size() >= from + want;
            });
            serve_for(100);
            program->take();
            const std::string got = program->got().substr(from);
            if (asked.answer) {
                EXPECT_EQ(shown(got), shown(asked.answer));
            } else {
                EXPECT_EQ(got.size(), kRecord) << shown(got);
                EXPECT_TRUE(r8::has_record_form(got)) << shown(got);
            }
            // Whatever the panel's command was owed stays off the program's line.
            char buf[r8::kStatusBufferSize];
            while (r8::take_status_line(buf) != r8::LineTaken::kNothing) {
            }
            serve_for(150);
        }
    }
}

// ------------------------------------------------------------------ what costs only its own command

TEST_F(SharedLine, GarbageCostsOnlyItsOwnCommands) {
    auto program = open_program();
    const std::string got = exchange(*program, "M1\r\x01\x02garbage\rra\rRA\r", 1 + 25);
    EXPECT_EQ(shown(got), shown("\n" + sim().receiver().status_record()));
    EXPECT_EQ(net::shared_line_counts().dropped, 2u);
    const std::string rx = sim().received();
    EXPECT_TRUE(rx == "M1\rRA\r" || rx == "M1\rRA\rRA\r") << shown(rx);
}

TEST_F(PacedSharedLine, AHalfCommandIsNeverJoinedToAnothers) {
    auto program = open_program();
    program->put("M");
    // The panel's commands go meanwhile, whole, and are answered.
    serve_for(100);
    r8::send(r8::cmd::kStatusRequest);
    EXPECT_TRUE(panel_record());
    r8::send(r8::Command{"A2\r"});
    // A second after its last byte the "M" is dropped: what the program
    // writes then is a command of its own.
    serve_for(1200);
    const std::string got = exchange(*program, "1\rRA\r", 25);
    EXPECT_EQ(shown(got), shown(sim().receiver().status_record()));
    EXPECT_EQ(net::shared_line_counts().dropped, 2u);  // the "M", and "1" CR
    const std::string rx = sim().received();
    EXPECT_EQ(rx.find('M'), std::string::npos) << shown(rx);
    EXPECT_EQ(rx.find('1'), std::string::npos) << shown(rx);
    unsigned dropped = 0;
    for (const std::string& c : commands_in(rx, &dropped)) EXPECT_TRUE(c == "RA\r" || c == "A2\r") << shown(c);
    EXPECT_EQ(dropped, 0u);
    EXPECT_EQ(sim().receiver().setup().mode, r8::Mode::kAm) << "the mode was set";
}

// ------------------------------------------------------------------ programs coming and going

TEST_F(SharedLine, AProgramThatClosesAndReopensIsServedAgain) {
    EXPECT_FALSE(net::shared_line_in_use());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto program = open_program();
        EXPECT_TRUE(r8::line_shared());
        { const std::string got = exchange(*program, "RA\r", 25, 20); EXPECT_EQ(got, sim().receiver().status_record()); }
        program->close();
        EXPECT_TRUE(until([] { return !net::shared_line_in_use(); }));
        EXPECT_FALSE(r8::line_shared());
    }
    EXPECT_EQ(watched_, (std::vector<bool>{true, false, true, false, true, false}));
    // Nothing of theirs is left behind: the panel's line is its own again.
    r8::send(r8::cmd::kStatusRequest);
    EXPECT_TRUE(panel_record());
}

TEST_F(SharedLine, AHalfCommandDoesNotOutliveItsProgram) {
    {
        auto program = open_program();
        program->put("F15.00000");
        serve_for(50);
    }
    EXPECT_TRUE(until([] { return !net::shared_line_in_use(); }));
    auto next = open_program();
    EXPECT_EQ(exchange(*next, "M1\r", 1), "\n");
    EXPECT_EQ(sim().received().find('F'), std::string::npos) << shown(sim().received());
}

// What one program wrote still goes after it closed, but the answers are
// nobody's: the next program to open the line gets only its own.  And a
// backlog it left is cut to what the queue holds, not kept going for
// minutes.
TEST_F(PacedSharedLine, TheAnswersOfAProgramThatLeftReachNoOther) {
    {
        auto gone = open_program();
        gone->put("M1\rRA\rRA\rRA\r");
    }
    serve_for(30);
    auto next = open_program();
    serve_for(400);  // the first program's commands and their answers
    next->take();
    EXPECT_EQ(shown(next->got()), "") << "answers the program never asked for";
    EXPECT_EQ(exchange(*next, "M6\r", 1), "\n");
}

TEST_F(SharedLine, ABacklogLeftAtCloseIsCutToTheQueue) {
    {
        auto gone = open_program();
        std::string flood;
        for (int i = 0; i < 2000; ++i) flood += "M1\r";
        gone->put(flood);
    }
    EXPECT_TRUE(until([] { return !net::shared_line_in_use(); }));
    const std::uint64_t at_close = net::shared_line_counts().commands;
    serve_for(500);
    const std::uint64_t after = net::shared_line_counts().commands;
    EXPECT_LE(after - at_close, 100u) << "the closed program's backlog is still going";
    EXPECT_LT(after, 2000u);
    auto next = open_program();
    EXPECT_EQ(exchange(*next, "M6\r", 1), "\n");
}

// A key the panel passed through to the receiver, with nothing after it,
// leaves the line inside a command: after a second the program's command
// goes all the same, behind a CR that ends the key's.
TEST_F(PacedSharedLine, AKeyLeftUnfinishedHoldsTheProgramBackOnlyAWhile) {
    auto program = open_program();
    r8::send_char('X');
    serve_for(20);
    EXPECT_EQ(sim().received(), "X");
    const std::string got = exchange(*program, "RA\r", kRecord, 100);
    EXPECT_EQ(shown(got), shown(sim().receiver().status_record()));
    EXPECT_EQ(shown(sim().received().substr(0, 5)), shown("X\rRA\r"));
}

// ------------------------------------------------------------------ a receiver that says nothing

TEST_F(PacedSharedLine, APoweredOffReceiverAnswersNothing) {
    auto program = open_program();
    sim().receiver().set_power(false);
    const std::uint64_t before = net::shared_line_counts().unanswered;
    EXPECT_EQ(shown(exchange(*program, "RA\r", 0, 400)), "");
    EXPECT_EQ(shown(exchange(*program, "M1\r", 0, 400)), "");
    EXPECT_GE(net::shared_line_counts().unanswered, before + 2);
    sim().receiver().set_power(true);
    { const std::string got = exchange(*program, "RA\r", 25); EXPECT_EQ(got, sim().receiver().status_record()); }
}

// A silent receiver's loan ends without an answer; the panel's commands
// just before and after, answered, never give the program theirs.
TEST_F(PacedSharedLine, ASilentRecordIsNeverAnotherSourcesAnswer) {
    sim().receiver().silent_recall(7);
    sim().receiver().set_memory_mode(true);
    sim().receiver().set_current_channel(7);
    auto program = open_program();
    for (const char* panel : {"M1\r", "A2\r", "C07\r", "F\r"}) {
        SCOPED_TRACE(shown(panel));
        if (std::string_view(panel) == "F\r") {
            // Off memory mode the record is answered again; back on 07 after.
            r8::send(r8::Command{panel});
            { const std::string got = exchange(*program, "RA\r", 25); EXPECT_EQ(got, sim().receiver().status_record()); }
            r8::send(r8::Command{"C07\r"});
            serve_for(100);
            continue;
        }
        r8::send(r8::Command{panel});
        EXPECT_EQ(shown(exchange(*program, "RA\r", 0, 400)), "");
    }
    EXPECT_EQ(exchange(*program, "M6\r", 1), "\n");
    EXPECT_EQ(shown(exchange(*program, "RF\r", 0, 400)), "");
}

TEST_F(SharedLine, AClosedPortAnswersNothing) {
    auto program = open_program();
    usable_ = false;  // suspended: the lender treats the line as dead
    EXPECT_EQ(shown(exchange(*program, "RA\r", 0, 400)), "");
    EXPECT_EQ(sim().received(), "");
    usable_ = true;
    { const std::string got = exchange(*program, "RA\r", 25); EXPECT_EQ(got, sim().receiver().status_record()); }
}

// ------------------------------------------------------------------ the link itself

class SharedLinePath : public SharedLine {
  protected:
    void SetUp() override {
        start_at_setup_ = false;
        SharedLine::SetUp();
    }
    bool start(std::string* why) { return net::start_shared_line(path_, {}, why); }
};

TEST_F(SharedLinePath, TheLinkAndItsDevice) {
    std::string why;
    ASSERT_TRUE(start(&why)) << why;
    EXPECT_TRUE(net::sharing_line());
    const std::string device = net::shared_line_device();
    EXPECT_TRUE(device.starts_with("/dev/pts/")) << device;
    EXPECT_EQ(std::filesystem::read_symlink(path_).string(), device);
    struct stat st {};
    ASSERT_EQ(::stat(device.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, ::getuid());
    net::stop_shared_line();
    EXPECT_FALSE(net::sharing_line());
    EXPECT_EQ(net::shared_line_device(), "");
    struct stat gone {};
    EXPECT_NE(::lstat(path_.c_str(), &gone), 0) << "the link was left";
}

TEST_F(SharedLinePath, WhatMayStandAtThePath) {
    struct Row {
        const char* what;
        std::function<void(const std::string&)> make;
        bool started;
    };
    const std::string live = sim().device_path();  // a terminal that is there
    const Row rows[] = {
        {"nothing", [](const std::string&) {}, true},
        {"a regular file", [](const std::string& p) { std::FILE* f = std::fopen(p.c_str(), "w"); std::fputs("keep\n", f); std::fclose(f); }, false},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
        {"a link to a live terminal", [live](const std::string& p) { std::filesystem::create_symlink(live, p); }, false},
        {"a stale link of ours", [](const std::string& p) { std::filesystem::create_symlink("/dev/pts/987654", p); }, true},
        {"a dangling link elsewhere", [this](const std::string& p) { std::filesystem::create_symlink(dir_ + "/gone", p); }, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        r.make(path_);
        const auto before = std::filesystem::symlink_status(path_).type();
        std::string why;
        const bool started = start(&why);
        EXPECT_EQ(started, r.started) << why;
        if (started) {
            EXPECT_EQ(std::filesystem::read_symlink(path_).string(), net::shared_line_device());
        } else {
            EXPECT_NE(why, "");
            EXPECT_EQ(std::filesystem::symlink_status(path_).type(), before) << "what stood there was touched";
            EXPECT_FALSE(net::sharing_line());
        }
        net::stop_shared_line();
    }
    // Refused: a regular file keeps its contents.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    {
        std::FILE* f = std::fopen(path_.c_str(), "w");
        std::fputs("keep\n", f);
        std::fclose(f);
    }
    std::string why;
    EXPECT_FALSE(start(&why));
    char buf[16] = {};
    std::FILE* f = std::fopen(path_.c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_NE(std::fgets(buf, sizeof buf, f), nullptr);
    std::fclose(f);
    EXPECT_STREQ(buf, "keep\n");
}

TEST_F(SharedLinePath, StopLeavesAPathThatIsNoLongerOurs) {
    std::string why;
    ASSERT_TRUE(start(&why)) << why;
    std::filesystem::remove(path_);
    std::filesystem::create_symlink(sim().device_path(), path_);  // someone else's now
    net::stop_shared_line();
    EXPECT_EQ(std::filesystem::read_symlink(path_).string(), sim().device_path());
}

}  // namespace
