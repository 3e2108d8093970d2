// The r8sim program used from a shell, as a user or a script would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Outcome {
    int status = -1;
    std::string out;
};

// Runs r8sim with the given arguments (a shell word list) and captures
// its standard output.
Outcome r8sim(const std::string& args) {
    Outcome r;
    const std::string cmd = std::string("'") + R8SIM_PROGRAM + "' " + args + " </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string temp_path(const char* stem) {
    return std::string("/tmp/") + stem + "_" + std::to_string(getpid());
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(R8simProgram, ScriptSendsRaAndReadsTheTwentyFiveCharacterAnswer) {
    const Outcome r = r8sim(R"(-- sh -c 'exec 3<>"$KORVANE_COM1"; printf "RA\r" >&3; head -c 25 <&3')");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " 00 302<8  15.00000 mHz\r\n");
}

TEST(R8simProgram, AllFourPortsReachTheSimulatorAndTheExitCodeIsTheCommands) {
    const Outcome r = r8sim(R"(-- sh -c '[ -c "$KORVANE_COM1" ] && [ "$KORVANE_COM1" = "$KORVANE_COM2" ] &&
                         [ "$KORVANE_COM1" = "$KORVANE_COM3" ] && [ "$KORVANE_COM1" = "$KORVANE_COM4" ] && exit 7')");
    EXPECT_EQ(r.status, 7);
    EXPECT_EQ(r8sim("-- sh -c 'kill -TERM $$'").status, 128 + SIGTERM);
    EXPECT_EQ(r8sim("-- /nonexistent/command 2>/dev/null").status, 127);
}

TEST(R8simProgram, ChannelsAreLoadedAndSavedAsText) {
    const std::string file = temp_path("r8sim_channels");
    {
        std::ofstream out(file);
        out << "07 03.50000 M4 W1 AF G+ BN VB AC NO SO\n";
    }
    const Outcome r = r8sim("--channels '" + file + R"(' -- sh -c 'exec 3<>"$KORVANE_COM1";
        printf "C07\rRF\r" >&3; head -c 17 <&3; printf "M2\rPR\r08\r" >&3; head -c 3 <&3 >/dev/null')");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\r\n  3.50000 mHz\r\n");
    const std::string saved = read_file(file);
    EXPECT_NE(saved.find("07 03.50000 M4 W1 AF G+ BN VB AC NO SO\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("08 03.50000 M2 W1 AF G+ BN VB AC NO SO\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("99 15.00000 M6 W6 AS G0 BF VA A1 NF SF\n"), std::string::npos) << saved;
    std::remove(file.c_str());

    EXPECT_EQ(r8sim("--channels /etc/passwd -- true 2>/dev/null").status, 2) << "not a channel file";
}

// The command writes its last commands and exits at once; a paced
// simulator is still reading them when the command ends, and must take
// them all before it saves the channels.
TEST(R8simProgram, PacedSimulatorTakesWhatIsStillOnTheLineBeforeSaving) {
    const std::string file = temp_path("r8sim_paced_channels");
    std::remove(file.c_str());
    // 60 mode commands (180 bytes, far more than the simulator's burst)
    // lie on the line ahead of the store into channel 42.
    const Outcome r = r8sim("--paced --channels '" + file + R"(' -- sh -c 'exec 3<>"$KORVANE_COM1";
        i=0; s=""; while [ $i -lt 60 ]; do s="${s}M1\r"; i=$((i+1)); done;
        printf "${s}M2\rPR\r42\r" >&3; exit 5')");
    EXPECT_EQ(r.status, 5) << "the command's exit code";
    const std::string saved = read_file(file);
    EXPECT_NE(saved.find("42 15.00000 M2 "), std::string::npos) << saved;
    std::remove(file.c_str());
}

TEST(R8simProgram, NoAckAndTraceOptions) {
    const std::string trace = temp_path("r8sim_trace");
    const Outcome r = r8sim("--no-ack --trace '" + trace +
                        R"(' -- sh -c 'exec 3<>"$KORVANE_COM1"; printf "M1\rID\r" >&3; head -c 4 <&3')");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "R8\r\n");
    const std::string t = read_file(trace);
    EXPECT_NE(t.find("in  \"M1\\r\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("in  \"ID\\r\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("out \"R8\\r\\n\"\n"), std::string::npos) << t;
    std::remove(trace.c_str());
}

TEST(R8simProgram, BadUsageAndHelp) {
    EXPECT_EQ(r8sim("--bogus 2>/dev/null").status, 2);
    EXPECT_EQ(r8sim("2>/dev/null").status, 2);
    EXPECT_EQ(r8sim("--noise 2 -- true 2>/dev/null").status, 2);
    const Outcome help = r8sim("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--link PATH"), std::string::npos);
}

TEST(R8simProgram, LinkForUseByHandUntilTerminated) {
    const std::string link = temp_path("r8sim_link");
    unlink(link.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        execl(R8SIM_PROGRAM, R8SIM_PROGRAM, "--link", link.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    struct stat st {};
    for (int i = 0; i < 200 && lstat(link.c_str(), &st) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(S_ISLNK(st.st_mode));
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "ID\r", 3), 3);
    std::string got;
    while (got.size() < 4) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        char buf[16];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    EXPECT_EQ(got, "R8\r\n");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "link removed at exit";
}

}  // namespace
