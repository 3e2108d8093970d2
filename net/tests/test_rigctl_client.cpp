// Hamlib's own network client, `rigctl -m 2`, against our server on the real
// clock, with the simulated receiver behind the panel's line.  Skipped with
// a message when rigctl is not installed (Debian: libhamlib-utils).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <vector>

#include "net/tests/net_fixture.h"

extern char** environ;

namespace {

bool have_rigctl() { return std::system("command -v rigctl >/dev/null 2>&1") == 0; }

class RigctlClient : public nettest::LineTest {
  protected:
    bool virtual_clock() override { return false; }

    // Runs rigctl with these arguments while serving the pump; its standard
    // output and exit status.
    std::string run(const std::vector<std::string>& args, int* status) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return {};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> all = {"rigctl", "-m", "2", "-r", "127.0.0.1:" + std::to_string(port())};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "rigctl", &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(out[1]);
        std::string text;
        if (rc != 0) {
            ::close(out[0]);
            return text;
        }
        ::fcntl(out[0], F_SETFL, O_NONBLOCK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        *status = -1;
        for (;;) {
            pump::wait(5);
            char buf[4096];
            ssize_t n;
            while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
            int st = 0;
            if (::waitpid(pid, &st, WNOHANG) == pid) {
                while ((n = ::read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
                *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &st, 0);
                break;
            }
        }
        ::close(out[0]);
        return text;
    }
};

TEST_F(RigctlClient, TunesAndReadsTheReceiver) {
    if (!have_rigctl()) GTEST_SKIP() << "rigctl not installed (Debian: libhamlib-utils); skipped";
    start_panel(250);
    int status = 0;
    const std::string out = run({"f", "F", "14230000", "M", "USB", "2400", "m", "l", "AGC", "E", "5",
                                 "get_powerstat", "F", "7100000", "f", "get_dcd"},
                                &status);
    EXPECT_EQ(status, 0) << out;
    // f; m (the client answers it from what it just set: its cache); l AGC
    // (slow, the receiver's default); get_powerstat; f; get_dcd (no signal).
    EXPECT_EQ(out, "15000000\nUSB\n2400\n3\n1\n7100000\n0\n") << out;
    // E 5 recalled channel 5 (the default setup), then F tuned away from it.
    EXPECT_EQ(sim().receiver().current_channel(), 5);
    EXPECT_EQ(sim().receiver().frequency(), " 7.10000");
    EXPECT_NE(sim().received().find("F14.23000 \r"), std::string::npos) << sim().received();
    EXPECT_NE(sim().received().find("M1\rW2\r"), std::string::npos) << sim().received();
    EXPECT_NE(sim().received().find("C05\r"), std::string::npos);
    // Opening read VFO B's frequency without switching the receiver over.
    EXPECT_EQ(sim().received().find("VB\r"), std::string::npos) << sim().received();
}

// What the client learned from our \dump_state, as it reports it.
TEST_F(RigctlClient, CapabilitiesFromDumpState) {
    if (!have_rigctl()) GTEST_SKIP() << "rigctl not installed (Debian: libhamlib-utils); skipped";
    int status = 0;
    const std::string caps = run({"dump_caps"}, &status);
    EXPECT_EQ(status, 0) << caps;
    for (const char* want : {"Mode list: AM CW USB LSB RTTY FM \n", "VFO list: VFOA VFOB MEM \n",
                             "Get functions: NB MN \n", "Set functions: NB MN \n",
                             "Get level: PREAMP(", "ATT(", "AGC(", "STRENGTH(", "Preamp: 10dB", "Attenuator: 10dB",
                             "AGC levels: 0=OFF 2=FAST 3=SLOW", "AM\tNormal: 6.0000 kHz", "CW\tNormal: 500.0 Hz",
                             "USB\tNormal: 2.3000 kHz", "RTTY\tNormal: 1.8000 kHz"})
        EXPECT_NE(caps.find(want), std::string::npos) << want << "\n" << caps;
    EXPECT_EQ(caps.find("Set level: PREAMP(0..0/0) ATT(0..0/0) AGC(0..0/0) STRENGTH"), std::string::npos);
}

}  // namespace
