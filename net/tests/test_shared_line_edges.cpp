// The shared line's edges, beside test_shared_line.cpp: the link at the
// panel's exit (a signal, a normal exit, a kill that leaves it behind), and
// the commands whose answers are odd (a bare "C" that waits, a refusal's
// lone CR, a recall's later CR), more commands at once than the lender
// queues, and a stop in the middle of a loan.  The real clock runs, as the
// lender's waits are real milliseconds on real pseudo-terminals; each wait
// ends as soon as what it waits for is there.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdio>
#include <string>
#include <vector>

#include "link/line_turns.h"
#include "link/status_record.h"
#include "net/shared_line.h"
#include "net/tests/line_program.h"
#include "net/tests/net_fixture.h"

namespace {

using nettest::shown;
using Program = nettest::LineProgram;

constexpr std::int64_t kDeadlineMs = 5000;
constexpr std::size_t kRecord = r8::kRecordLength + 2;

std::string temp_dir() {
    char tmpl[] = "/tmp/korvane-shared-edge-XXXXXX";
    return ::mkdtemp(tmpl) ? std::string(tmpl) : std::string();
}

std::string link_target(const std::string& path) {
    char buf[4096];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// ---------------------------------------------------------------- the link at exit

// A panel in a child process: it starts the shared line at `path`, says so
// on a pipe, and waits to be ended (or ends itself with exit(0) when asked).
pid_t panel_child(const std::string& path, bool exit_at_once, int* ready_fd) {
    int p[2];
    if (::pipe(p) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(p[0]);
        std::string why;
        const bool ok = net::start_shared_line(path, {}, &why);
        const char word = ok ? '1' : '0';
        (void)!::write(p[1], &word, 1);
        if (!ok || exit_at_once) std::exit(ok ? 0 : 3);  // exit(): the restore steps run
        for (;;) ::pause();
    }
    ::close(p[1]);
    *ready_fd = p[0];
    return pid;
}

bool child_ready(int fd) {
    char word = 0;
    const bool ok = ::read(fd, &word, 1) == 1 && word == '1';
    ::close(fd);
    return ok;
}

class SharedLineExit : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_dir();
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/r8";
    }
    void TearDown() override {
        net::stop_shared_line();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string dir_, path_;
};

TEST_F(SharedLineExit, AnEndingSignalRemovesTheLink) {
    for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(::strsignal(sig));
        int ready = -1;
        const pid_t pid = panel_child(path_, false, &ready);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(child_ready(ready));
        EXPECT_TRUE(link_target(path_).starts_with("/dev/pts/")) << link_target(path_);
        ASSERT_EQ(::kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "ended " << status;
        EXPECT_FALSE(exists(path_)) << "the link outlived the panel";
    }
}

TEST_F(SharedLineExit, ANormalExitRemovesTheLink) {
    int ready = -1;
    const pid_t pid = panel_child(path_, true, &ready);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(child_ready(ready));
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(exists(path_)) << "the link outlived the panel";
}

// A panel killed outright leaves its link, whose terminal is gone with it:
// the next panel takes the path over, though the kernel gives its terminal
// the killed one's number.  (When another process takes that number first,
// the old link leads to a live terminal that is not ours, and is refused by
// design: then the test is tried again.)
TEST_F(SharedLineExit, AKilledPanelsLinkIsTakenOverByTheNext) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int ready = -1;
        const pid_t pid = panel_child(path_, false, &ready);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(child_ready(ready));
        const std::string old_device = link_target(path_);
        ASSERT_TRUE(old_device.starts_with("/dev/pts/")) << old_device;
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
        EXPECT_EQ(link_target(path_), old_device) << "SIGKILL runs nothing: the link stays";

        std::string why;
        const bool taken = net::start_shared_line(path_, {}, &why);
        if (!taken && exists(old_device)) {
            ::unlink(path_.c_str());  // another process has that terminal now
            continue;
        }
        ASSERT_TRUE(taken) << why;
        EXPECT_EQ(link_target(path_), net::shared_line_device());
        net::stop_shared_line();
        EXPECT_FALSE(exists(path_));
        return;
    }
    GTEST_SKIP() << "other processes kept taking the killed panel's terminal number";
}

// While the first panel lives its link is not stale: a second is refused
// and the first keeps its link.
TEST_F(SharedLineExit, ALivePanelsLinkIsNotTakenOver) {
    int ready = -1;
    const pid_t pid = panel_child(path_, false, &ready);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(child_ready(ready));
    const std::string device = link_target(path_);
    std::string why;
    EXPECT_FALSE(net::start_shared_line(path_, {}, &why));
    EXPECT_NE(why.find(path_), std::string::npos) << why;
    EXPECT_EQ(link_target(path_), device);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_FALSE(exists(path_));
}

// ---------------------------------------------------------------- odd answers

class SharedLineEdges : public nettest::LineTest {
  protected:
    bool virtual_clock() override { return false; }
    void SetUp() override {
        r8::reset_turns();
        dir_ = temp_dir();
        ASSERT_FALSE(dir_.empty());
        path_ = dir_ + "/r8";
        LineTest::SetUp();
        if (HasFatalFailure()) return;
        std::string why;
        ASSERT_TRUE(net::start_shared_line(path_, [this] { return usable_; }, &why)) << why;
        program_ = std::make_unique<Program>(path_);
        ASSERT_TRUE(program_->open());
        ASSERT_TRUE(until([] { return net::shared_line_in_use(); }));
        settle_for(50);
        sim().clear_received();
        counts_ = net::shared_line_counts();
    }
    void TearDown() override {
        program_.reset();
        net::stop_shared_line();
        LineTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    template <typename F>
    bool until(F done, std::int64_t deadline_ms = kDeadlineMs) {
        const std::int64_t end = pump::now_ms() + deadline_ms;
        while (!done()) {
            if (pump::now_ms() >= end) return false;
            pump::wait(5);
        }
        return true;
    }
    void settle_for(std::int64_t ms) {
        const std::int64_t end = pump::now_ms() + ms;
        while (pump::now_ms() < end) pump::wait(5);
    }
    // Writes and serves until the program has `bytes` of answer, then `quiet_ms` more.
    std::string exchange(std::string_view command, std::size_t bytes, std::int64_t quiet_ms = 250) {
        Program& p = *program_;
        const std::size_t from = p.got().size();
        EXPECT_EQ(p.put(command), command.size());
        until([&] {
            p.take();
            return p.got().size() >= from + bytes;
        });
        settle_for(quiet_ms);
        p.take();
        return p.got().substr(from);
    }
    bool received(const std::string& bytes) {
        return until([&] { return sim().received().find(bytes) != std::string::npos; });
    }
    net::SharedLineCounts since() const {
        const net::SharedLineCounts now = net::shared_line_counts();
        return {now.commands - counts_.commands, now.dropped - counts_.dropped, now.unanswered - counts_.unanswered,
                now.follow_ups - counts_.follow_ups};
    }

    std::string dir_, path_;
    std::unique_ptr<Program> program_;
    net::SharedLineCounts counts_;
};

// A bare "C" waits for a channel's digits, then goes alone: memory mode, owed
// nothing, and the panel's own status request after it shows what it did.
TEST_F(SharedLineEdges, ABareCGoesAfterItsWait) {
    EXPECT_EQ(exchange("C", 0, 400), "");
    EXPECT_TRUE(received("C"));
    EXPECT_TRUE(sim().receiver().memory_mode());
    EXPECT_TRUE(until([&] { return sim().received() == "CRA\r"; })) << shown(sim().received());
    EXPECT_EQ(since().commands, 1u);
    EXPECT_EQ(since().follow_ups, 1u);
    EXPECT_EQ(since().unanswered, 0u);
}

// Digits written within the wait make it a recall, and its CR, written
// apart, is answered too (the receiver takes a CR after a recall as an
// empty command of its own and answers LF), however the pieces come.
TEST_F(SharedLineEdges, ARecallInPieces) {
    ASSERT_EQ(program_->put("C"), 1u);
    ASSERT_EQ(program_->put("0"), 1u);
    ASSERT_EQ(program_->put("7"), 1u);
    EXPECT_EQ(exchange("\r", 3), "\r\n\n");
    EXPECT_EQ(sim().receiver().current_channel(), 7);
    EXPECT_TRUE(sim().receiver().memory_mode());
    EXPECT_EQ(since().dropped, 0u);
    EXPECT_EQ(since().unanswered, 0u);
}

// A recall's CR written after the panel's own status request has followed
// it is an empty line to the receiver, owed nothing: the program gets
// nothing for it, and its next command is answered.
TEST_F(SharedLineEdges, ARecallsLateCrIsOwedNothing) {
    EXPECT_EQ(exchange("C07", 2), "\r\n");
    ASSERT_TRUE(until([&] { return sim().received() == "C07RA\r"; })) << shown(sim().received());
    EXPECT_EQ(exchange("\r", 0, 100), "");
    const std::string record = exchange("RA\r", kRecord, 0);
    EXPECT_TRUE(r8::has_record_form(record)) << shown(record);
    EXPECT_EQ(since().unanswered, 0u);
}

// A refused setting is answered with a lone CR, which ends the loan: the
// program's next command is answered as soon as it is written.
TEST_F(SharedLineEdges, ARefusalIsALoneCr) {
    sim().receiver().refuse_command(sim().receiver().commands() + 1);
    EXPECT_EQ(exchange("M1\r", 1), "\r");
    EXPECT_NE(sim().receiver().setup().mode, r8::Mode::kUsb);
    const std::string record = exchange("RA\r", kRecord, 0);
    EXPECT_EQ(record.size(), kRecord) << shown(record);
    EXPECT_TRUE(r8::has_record_form(record)) << shown(record);
    EXPECT_EQ(since().unanswered, 0u);
}

// More commands at once than the lender queues: the rest wait in the
// terminal, as on a flow-controlled line, and every one is answered in
// order, each whole.
TEST_F(SharedLineEdges, MoreCommandsThanTheQueueHolds) {
    constexpr int kCommands = 100;
    std::string many;
    for (int i = 0; i < kCommands; ++i) many += i % 2 ? "RA\r" : "ID\r";
    const std::string got = exchange(many, kCommands / 2 * (kRecord + 4), 100);
    std::size_t at = 0;
    for (int i = 0; i < kCommands; ++i) {
        SCOPED_TRACE(i);
        if (i % 2 == 0) {
            ASSERT_EQ(got.substr(at, 4), "R8\r\n") << shown(got.substr(at, 30));
            at += 4;
        } else {
            ASSERT_TRUE(r8::has_record_form(got.substr(at, kRecord))) << shown(got.substr(at, 30));
            at += kRecord;
        }
    }
    EXPECT_EQ(at, got.size()) << "more than was asked: " << shown(got.substr(at));
    EXPECT_EQ(sim().received(), many);
    EXPECT_EQ(since().commands, static_cast<unsigned>(kCommands));
    EXPECT_EQ(since().unanswered, 0u);
}

// Stopped while a loan waits for an answer that does not come: the line is
// no longer lent, and the panel's own records are read again.
TEST_F(SharedLineEdges, AStopInTheMiddleOfALoan) {
    sim().receiver().set_acks(false);
    ASSERT_EQ(program_->put("M1\r"), 3u);
    ASSERT_TRUE(received("M1\r"));
    ASSERT_TRUE(until([] { return r8::line_lent(); }));
    net::stop_shared_line();
    EXPECT_FALSE(r8::line_lent());
    EXPECT_FALSE(net::sharing_line());
    EXPECT_FALSE(r8::line_shared());
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path_)));
    r8::send(r8::cmd::kStatusRequest);
    char buf[r8::kStatusBufferSize];
    EXPECT_TRUE(until([&] { return r8::take_status_line(buf) == r8::LineTaken::kRecord; }))
        << "the panel reads no record after the stop";
}

}  // namespace
