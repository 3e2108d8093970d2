// The r8sim program used from a shell, as a user or a script would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The status is the exit code, or -1 when the shell could not be started or was ended by a signal.
// The text holds standard error too when the arguments contain 2>&1.
struct Outcome {
    int status = -1;
    std::string out;
};

// Runs r8sim with the given arguments (a shell word list) and captures
// its standard output; `runner` goes before it (a time bound, say).
Outcome r8sim(const std::string& args, const std::string& runner = "") {
    // The arguments go to the shell as they are, so they may hold quotes and redirections, and a
    // caller must quote paths itself. The runner is put straight before the program's name and
    // needs its own trailing blank, as in "timeout 10 ".
    Outcome r;
    const std::string cmd = runner + "'" + R8SIM_PROGRAM + "' " + args + " </dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[256];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose waits for the shell, so files that r8sim writes at its end are complete when this
    // function returns.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The process number keeps test runs side by side apart. Within one process the same stem gives
// the same path, so each test uses stems of its own.
std::string temp_path(const char* stem) {
    return std::string("/tmp/") + stem + "_" + std::to_string(getpid());
}

// A file that can't be opened gives an empty string; loops that wait for a file to be written rely
// on that.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Waits for something another process does, up to a bound.
bool wait_for(const std::function<bool()>& done, int seconds = 5) {
    // The condition is looked at before the time, so it gets one more chance after the last sleep.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Starts r8sim with the arguments, its standard input and error on /dev/null.
pid_t spawn_r8sim(const std::vector<std::string>& args) {
    // The caller owns the process and has to end it and collect it with waitpid.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(R8SIM_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        execv(R8SIM_PROGRAM, argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and the output buffers
        // copied from the test process, which would otherwise run or be written twice.
        _exit(127);
    }
    return pid;
}

// Reads from fd until what came ends with the wanted text (or 2 s pass
// without a byte).
std::string read_until(int fd, const std::string& end) {
    // The two seconds start again with each read, so a slow but steady answer is not cut off. On a
    // timeout, an error or a closed line it returns what came, and the caller has to compare.
    std::string got;
    while (!got.ends_with(end)) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

// Reads n bytes from fd (fewer when 2 s pass without a byte).
std::string read_count(int fd, std::size_t n) {
    std::string got;
    while (got.size() < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) break;
        char buf[256];
        // Never asks for more than is still missing, so bytes of a following answer stay on the
        // line for the next read.
        const ssize_t r = ::read(fd, buf, std::min(sizeof buf, n - got.size()));
        if (r <= 0) break;
        got.append(buf, static_cast<std::size_t>(r));
    }
    return got;
}

TEST(R8simProgram, ScriptSendsRaAndReadsTheTwentyFiveCharacterAnswer) {
    // The raw string hands \r to the shell's printf, which turns it into a CR. Descriptor 3 is
    // open for both directions, and head stops after 25 bytes because no end of file comes while
    // the line is open.
    const Outcome r = r8sim(R"(-- sh -c 'exec 3<>"$KORVANE_COM1"; printf "RA\r" >&3; head -c 25 <&3')");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, " 00 302<8  15.00000 mHz\r\n");
}

TEST(R8simProgram, AllFourPortsReachTheSimulatorAndTheExitCodeIsTheCommands) {
    // Exit code 7 is reached only when all the checks hold; a failed one would end the chain with
    // 1.
    const Outcome r = r8sim(R"(-- sh -c '[ -c "$KORVANE_COM1" ] && [ "$KORVANE_COM1" = "$KORVANE_COM2" ] &&
                         [ "$KORVANE_COM1" = "$KORVANE_COM3" ] && [ "$KORVANE_COM1" = "$KORVANE_COM4" ] && exit 7')");
    EXPECT_EQ(r.status, 7);
    // r8sim reports a command ended by a signal the way a shell does, 128 plus the signal's
    // number, and one that can't be started as 127.
    EXPECT_EQ(r8sim("-- sh -c 'kill -TERM $$'").status, 128 + SIGTERM);
    EXPECT_EQ(r8sim("-- /nonexistent/command 2>/dev/null").status, 127);
}

TEST(R8simProgram, ChannelsAreLoadedAndSavedAsText) {
    const std::string file = temp_path("r8sim_channels");
    {
        std::ofstream out(file);
        out << "07 03.50000 M4 W1 AF G+ BN VB AC NO SO\n";
    }
    // 18 bytes are CR LF LF for C07, 13 for the frequency and CR LF. The second head waits for LF
    // from M2 and CR LF from the store, so the channel is stored before the command ends.
    const Outcome r = r8sim("--channels '" + file + R"(' -- sh -c 'exec 3<>"$KORVANE_COM1";
        printf "C07\rRF\r" >&3; head -c 18 <&3; printf "M2\rPR\r08\r" >&3; head -c 3 <&3 >/dev/null')");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\r\n\n  3.50000 mHz\r\n");
    const std::string saved = read_file(file);
    EXPECT_NE(saved.find("07 03.50000 M4 W1 AF G+ BN VB AC NO SO\n"), std::string::npos) << saved;
    // Channel 08 was stored from the recalled 07 with the mode changed, so it matches that line
    // except for M2.
    EXPECT_NE(saved.find("08 03.50000 M2 W1 AF G+ BN VB AC NO SO\n"), std::string::npos) << saved;
    // Channel 99 was never named, so the saved file also holds channels that nobody touched.
    EXPECT_NE(saved.find("99 15.00000 M6 W6 AS G0 BF VA A1 NF SF\n"), std::string::npos) << saved;
    std::remove(file.c_str());

    EXPECT_EQ(r8sim("--channels /etc/passwd -- true 2>/dev/null").status, 2) << "not a channel file";
}

// The command writes its last commands and exits at once; a paced
// simulator is still reading them when the command ends, and must take
// them all before it saves the channels.
TEST(R8simProgram, PacedSimulatorTakesWhatIsStillOnTheLineBeforeSaving) {
    const std::string file = temp_path("r8sim_paced_channels");
    // r8sim starts without complaint when the channel file doesn't exist yet, and creates it when
    // it saves.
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

// A status request sent as the previous answer ends is answered at once,
// not held until the program sends something more.
TEST(R8simProgram, PacedCommandAsAnAnswerEndsIsAnsweredWithoutMoreInput) {
    const std::string link = temp_path("r8sim_paced_link");
    unlink(link.c_str());
    const pid_t pid = spawn_r8sim({"--paced", "--link", link});
    struct stat st {};
    // lstat looks at the link itself. Its appearance is the sign that the simulator can be opened.
    ASSERT_TRUE(wait_for([&] { return lstat(link.c_str(), &st) == 0; }));
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const std::string record = " 00 302<8  15.00000 mHz\r\n";
    // With 3 bytes to come, 22 are read, the second request is written, and 3 + 25 = 28 must
    // follow.
    for (std::size_t before_end : {3u, 2u, 1u, 0u}) {  // bytes of the answer still to come
        SCOPED_TRACE(before_end);
        ASSERT_EQ(::write(fd, "RA\r", 3), 3);
        std::string got = read_count(fd, record.size() - before_end);
        ASSERT_EQ(::write(fd, "RA\r", 3), 3);
        // A held answer shows as a short string here, because read_count gives up after two quiet
        // seconds.
        got += read_count(fd, before_end + record.size());
        EXPECT_EQ(got, record + record);
    }
    ::close(fd);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // SIGTERM is a normal way to stop r8sim: it exits with 0 and is not ended by the signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(R8simProgram, NoAckAndTraceOptions) {
    const std::string trace = temp_path("r8sim_trace");
    // Only 4 bytes are read. An acknowledgement of M1 would come first and push the end of the ID
    // answer out of them.
    const Outcome r = r8sim("--no-ack --trace '" + trace +
                        R"(' -- sh -c 'exec 3<>"$KORVANE_COM1"; printf "M1\rID\r" >&3; head -c 4 <&3')");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "R8\r\n");
    const std::string t = read_file(trace);
    // The shell wrote both commands at once, yet each has its own line in the trace. The CR is
    // written as a backslash and an r.
    EXPECT_NE(t.find("in  \"M1\\r\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("in  \"ID\\r\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("out \"R8\\r\\n\"\n"), std::string::npos) << t;
    std::remove(trace.c_str());
}

TEST(R8simProgram, BadUsageAndHelp) {
    EXPECT_EQ(r8sim("--bogus 2>/dev/null").status, 2);
    // Nothing but a redirection, so r8sim itself gets no arguments at all.
    EXPECT_EQ(r8sim("2>/dev/null").status, 2);
    EXPECT_EQ(r8sim("--noise 2 -- true 2>/dev/null").status, 2);
    const Outcome help = r8sim("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--link PATH"), std::string::npos);
}

// Each bad value is refused with a message naming the option, exit 2.
TEST(R8simProgram, BadOptionValuesAreRefusedWithAMessage) {
    // The quotes inside the strings are for the shell: ' .5' reaches r8sim as one argument with
    // its leading blank, and '' as an empty one.
    const struct {
        const char* args;
        const char* option;
    } kBad[] = {
        {"--noise nan", "--noise"},      {"--noise inf", "--noise"},      {"--noise -0", "--noise"},
        {"--noise ' .5'", "--noise"},    {"--noise 0x1", "--noise"},      {"--noise 1e-1", "--noise"},
        {"--noise 1.5", "--noise"},      {"--noise .", "--noise"},        {"--noise", "--noise"},
        {"--seed nan", "--seed"},        {"--seed -1", "--seed"},         {"--seed 4294967296", "--seed"},
        {"--seed 1.5", "--seed"},        {"--seed ''", "--seed"},         {"--seed ' 1'", "--seed"},
        {"--refuse 0", "--refuse"},      {"--refuse x", "--refuse"},      {"--refuse", "--refuse"},
        {"--bad-store 100", "--bad-store"}, {"--bad-store -1", "--bad-store"},
        {"--silent-recall 1x", "--silent-recall"}, {"--silent-recall", "--silent-recall"},
    };
    for (const auto& bad : kBad) {
        // Entries with a value get a command behind them, so that the value is the only thing
        // wrong. A bare option must stay last: with " -- true" added it would take "--" as its
        // value and no longer test the missing one.
        const std::string args = std::string(bad.args) + (std::string(bad.args).find(' ') == std::string::npos ? "" : " -- true");
        const Outcome r = r8sim(args + " 2>&1");
        EXPECT_EQ(r.status, 2) << bad.args;
        EXPECT_TRUE(r.out.starts_with("r8sim: " + std::string(bad.option))) << bad.args << ": " << r.out;
    }
    // Values at the edges of their ranges are accepted, as are repeated options.
    EXPECT_EQ(r8sim("--noise .5 --seed 4294967295 --refuse 3 --refuse 9 --bad-store 07 --silent-recall 99 "
                    "--signal -- true 2>&1").status, 0);
    EXPECT_EQ(r8sim("--noise 0 --noise 1 --noise 0.25 --seed 0 -- true 2>&1").status, 0);
}

TEST(R8simProgram, HelpNamesEveryOption) {
    const Outcome help = r8sim("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--no-ack", "--paced", "--trace FILE", "--noise P", "--seed N", "--signal",
                               "--signals FILE", "--channels FILE", "--refuse N", "--bad-store NN", "--silent-recall NN", "--link PATH"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(R8simProgram, FaultAndSignalOptionsReachTheReceiver) {
    // M2 (the 2nd command) is refused, the store into 07 keeps 7.25100, 08
    // answers no status request, and a signal is everywhere.
    const Outcome r = r8sim(R"(--refuse 2 --bad-store 07 --silent-recall 08 --signal -- sh -c 'exec 3<>"$KORVANE_COM1";
        printf "M1\rM2\rRM\rF07.25000 \rPR\r07\rC07\rRF\rC08\rRA\rID\r" >&3; head -c 38 <&3')");
    EXPECT_EQ(r.status, 0);
    // The lone CR after the first LF is the refusal of M2, and 300<8 shows that the mode stayed as
    // M1 set it. The recalled frequency is 7.25100 although 7.25000 was stored. ID still answers
    // after the silent RA.
    EXPECT_EQ(r.out, "\n\r300<8\r\n\r\n\r\n\r\n\n  7.25100#mHz\r\n\r\n\nR8\r\n");
}

// Stations from a signals file: "#" in the record while tuned within half
// a station's width, also together with the channel file's own marks.
TEST(R8simProgram, SignalsFileGivesStationsTheirWidths) {
    const std::string signals = temp_path("r8sim_signals");
    const std::string channels = temp_path("r8sim_signal_channels");
    {
        std::ofstream out(signals);
        // 6.000 has the default width of 5 kHz and reaches 2.5 kHz to each side, from 5.99750 to
        // 6.00250 with both ends included. 9.580 is 10 kHz wide and starts at 9.57500.
        out << "# two stations\n6.000\n\n9.580 10\n";
        std::ofstream ch(channels);
        // 7.25000 is far from both stations, so a "#" there can come only from the mark on this
        // channel.
        ch << "03 07.25000 M6 #\n";
    }
    // Six answers of 17 bytes and one of 18 make 120. The frequencies are sent as seven digits
    // without a point, so 0599750 is 5.99750 MHz. The timeout ends head if fewer bytes come.
    const Outcome r = r8sim("--signals '" + signals + "' --channels '" + channels + R"(' -- sh -c 'exec 3<>"$KORVANE_COM1";
        for f in 0599750 0599749 0600250 0600251 0957500 0962501; do printf "F${f}\rRF\r" >&3; done;
        printf "C03\rRF\r" >&3; timeout 10 head -c 120 <&3')");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "\r\n  5.99750#mHz\r\n"
              "\r\n  5.99749 mHz\r\n"
              "\r\n  6.00250#mHz\r\n"
              "\r\n  6.00251 mHz\r\n"
              "\r\n  9.57500#mHz\r\n"
              "\r\n  9.62501 mHz\r\n"
              "\r\n\n  7.25000#mHz\r\n");
    std::remove(signals.c_str());
    std::remove(channels.c_str());
}

// A bad signals file stops r8sim before COMMAND runs, naming the line.
TEST(R8simProgram, BadSignalsFileIsRefusedWithItsLine) {
    const std::string signals = temp_path("r8sim_bad_signals");
    {
        std::ofstream out(signals);
        // The last character is the letter O and not a zero. The note counts as a line, so the bad
        // one is number 3.
        out << "# 49 m\n5.905\n6.07O\n";
    }
    Outcome r = r8sim("--signals '" + signals + "' -- echo COMMAND 2>&1");
    EXPECT_EQ(r.status, 2);
    // Standard error is in the text as well, and the comparison is exact, so the word COMMAND
    // would show if echo had run.
    EXPECT_EQ(r.out, "r8sim: --signals " + signals + ", line 3: the frequency is in MHz from 0.1 to 29.99999\n");
    std::remove(signals.c_str());

    r = r8sim("--signals /nonexistent/signals.txt -- echo COMMAND 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "r8sim: cannot read /nonexistent/signals.txt: No such file or directory\n");
    r = r8sim("--signals /tmp -- echo COMMAND 2>&1");
    EXPECT_EQ(r.status, 2);
    // A directory gets the system's own error text, unlike the devices and FIFOs refused in the
    // next test.
    EXPECT_EQ(r.out, "r8sim: cannot read /tmp: Is a directory\n");
}

// Only a regular file of at most 1 MB is read as the signals file, and
// refusing one never waits: a FIFO without a writer would hold the start
// for ever, /dev/zero would fill the memory.
TEST(R8simProgram, SignalsFileThatIsNoFileOrTooLargeIsRefusedAtOnce) {
    const std::string dir = temp_path("r8sim_signals_kinds");
    ASSERT_TRUE(fs::create_directory(dir));
    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    constexpr std::size_t kLimit = 1024 * 1024;
    const std::string note = "# a note\n";
    // Fills a file to exactly the wanted size with valid notes. 116,508 notes of 9 bytes are
    // 1,048,572, so the limit needs 4 more bytes; these are "#", which is again a note. The size
    // is then the only reason to refuse a file.
    auto notes_of = [&](const char* name, std::size_t bytes) {
        std::string text;
        while (text.size() + note.size() <= bytes) text += note;
        text += std::string(bytes - text.size(), '#');
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before its path is returned.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
        return dir + "/" + name;
    };
    struct Case {
        std::string path;
        int status;
        std::string out;
    };
    const std::string full = notes_of("full.txt", kLimit);
    // One byte above the limit, next to a file exactly at it, so a wrong comparison fails in one
    // case or the other.
    const std::string over = notes_of("over.txt", kLimit + 1);
    const Case cases[] = {
        {full, 0, "COMMAND\n"},
        {over, 2, "r8sim: cannot read " + over + ": larger than 1 MB\n"},
        {"/dev/zero", 2, "r8sim: cannot read /dev/zero: not a regular file\n"},
        {fifo, 2, "r8sim: cannot read " + fifo + ": not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto start = std::chrono::steady_clock::now();
        // If r8sim did hang, timeout would end it after 10 s and the test would fail on the
        // status, without blocking the whole run. The 5 s bound below also catches a slow refusal.
        const Outcome r = r8sim("--signals '" + c.path + "' -- echo COMMAND 2>&1", "timeout 10 ");
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    fs::remove_all(dir);
}

TEST(R8simProgram, TraceThatCannotBeWrittenIsAnError) {
    // The error is found before COMMAND is started, since its output is missing from the text.
    Outcome r = r8sim("--trace /dev/full -- echo COMMAND 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "r8sim: cannot write the trace to /dev/full: No space left on device\n") << "COMMAND not run";

    // A trace that stops being writable on the way (here a file size limit
    // of one block; the signal of it ignored, so writes fail with EFBIG).
    const std::string trace = temp_path("r8sim_big_trace");
    // An outer r8sim runs a shell that sets the limit and then becomes a second r8sim, the one
    // with the trace. The ignored signal and the limit survive exec, which is why they are set
    // there. The backslashes keep the first shell from expanding what belongs to the innermost
    // one.
    r = r8sim(R"(-- sh -c "trap '' XFSZ; ulimit -f 1; exec ')" + std::string(R8SIM_PROGRAM) + "' --trace '" + trace +
              R"(' -- sh -c 'exec 3<>\"\$KORVANE_COM1\"; i=0; while [ \$i -lt 100 ]; do printf \"ID\r\" >&3; i=\$((i+1)); done;
              head -c 400 <&3 >/dev/null; exit 3'" 2>&1)");
    // The innermost command ends with 3, but the failed trace takes precedence, and the outer
    // r8sim passes the 2 on.
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.out.find("r8sim: cannot write the trace to " + trace + ": File too large"), std::string::npos) << r.out;
    std::remove(trace.c_str());
}

TEST(R8simProgram, ChannelFileThatCannotBeSavedIsAnError) {
    // A channel file that doesn't exist is no error at the start, so the one message is about
    // saving, and its status replaces the command's 0.
    const Outcome r = r8sim("--channels /nonexistent/dir/channels.txt -- sh -c 'exit 0' 2>&1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "r8sim: cannot save the channels to /nonexistent/dir/channels.txt\n");
}

// COMMAND inherits no descriptor of r8sim's: not the trace, nor either side
// of the pseudo-terminal.
TEST(R8simProgram, CommandInheritsNoDescriptorOfTheSimulator) {
    const std::string trace = temp_path("r8sim_cloexec_trace");
    // The shell prints the device first and then the target of each descriptor it has open, so the
    // first line must be taken off before the rest is checked.
    const Outcome r = r8sim("--trace '" + trace + R"(' -- sh -c 'echo "$KORVANE_COM1"; for f in /proc/$$/fd/*; do readlink "$f"; done; exit 0')");
    EXPECT_EQ(r.status, 0);
    std::istringstream lines(r.out);
    std::string device, target;
    ASSERT_TRUE(std::getline(lines, device));
    while (std::getline(lines, target)) {
        EXPECT_NE(target, trace);
        EXPECT_NE(target, device);
        // The other side of the pseudo-terminal is opened through ptmx, so that name in a target
        // would mean it was inherited.
        EXPECT_EQ(target.find("ptmx"), std::string::npos) << target;
    }
    std::remove(trace.c_str());
}

// Killed outright, r8sim cannot pass anything on; the kernel tells COMMAND.
TEST(R8simProgram, CommandGetsSighupWhenTheSimulatorIsKilled) {
    const std::string pid_file = temp_path("r8sim_child_pid");
    const std::string hup_file = temp_path("r8sim_child_hup");
    std::remove(pid_file.c_str());
    std::remove(hup_file.c_str());
    // The shell sleeps in the background and waits for it, because a trap interrupts wait at once
    // but would have to let a foreground sleep finish. The trap is set before the process number
    // is written, so once that file has text the signal can be caught.
    const pid_t sim = spawn_r8sim({"--", "sh", "-c",
                                   "trap 'echo hup >" + hup_file + "; kill $s; exit 0' HUP; echo $$ >" + pid_file +
                                       "; while :; do sleep 5 & s=$!; wait $s; done"});
    ASSERT_TRUE(wait_for([&] { return !read_file(pid_file).empty(); }));
    // SIGKILL can't be caught, so nothing r8sim does on a normal exit can be what reaches the
    // command.
    kill(sim, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(sim, &status, 0), sim);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // The whole text is compared because the shell creates the file empty before it writes to it.
    EXPECT_TRUE(wait_for([&] { return read_file(hup_file) == "hup\n"; }));
    const pid_t child = static_cast<pid_t>(std::stol(read_file(pid_file)));
    if (read_file(hup_file).empty()) kill(child, SIGKILL);  // the test failed: no orphan left behind
    std::remove(pid_file.c_str());
    std::remove(hup_file.c_str());
}

// Every seed of the parser's fuzzer, sent to the program (a sanitizer
// build checks it more closely): r8sim answers ID after it and ends
// normally.
TEST(R8simProgram, SurvivesTheFuzzCorpus) {
    std::vector<std::string> seeds;
    if (DIR* d = opendir(R8SIM_CORPUS)) {
        // Names that start with a point are left out, which covers the entries for the directory
        // itself and its parent.
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') seeds.push_back(e->d_name);
        closedir(d);
    }
    // Without seeds the loop below would pass without testing anything.
    ASSERT_FALSE(seeds.empty());
    const std::string link = temp_path("r8sim_corpus_link");
    for (const std::string& seed : seeds) {
        // A link left from the seed before would end the wait below too early.
        unlink(link.c_str());
        const pid_t pid = spawn_r8sim({"--link", link});
        struct stat st {};
        ASSERT_TRUE(wait_for([&] { return lstat(link.c_str(), &st) == 0; })) << seed;
        const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0) << seed;
        // The CRs end a command that the seed left half finished, PO turns the receiver on in case
        // the seed turned it off, and ID asks for an answer that can be recognised.
        const std::string bytes = read_file(std::string(R8SIM_CORPUS) + "/" + seed) + "\r\r\rPO\rID\r";
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())) << seed;
        // Answers to the seed itself come first and may be anything; reading goes on until the
        // text ends with the ID answer.
        EXPECT_TRUE(read_until(fd, "R8\r\n").ends_with("R8\r\n")) << seed;
        ::close(fd);
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seed << ": status " << status;
    }
}

TEST(R8simProgram, LinkForUseByHandUntilTerminated) {
    const std::string link = temp_path("r8sim_link");
    unlink(link.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        // The null pointer is cast because execl takes a variable number of arguments and needs a
        // real char pointer to find the end.
        execl(R8SIM_PROGRAM, R8SIM_PROGRAM, "--link", link.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    struct stat st {};
    // At most 200 tries of 10 ms, about 2 s. If the link never appears, st keeps its zeros and the
    // check below fails.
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
    // Looked at after waitpid, so r8sim has ended and had its chance to remove the link.
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "link removed at exit";
}

}  // namespace
