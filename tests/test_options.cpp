// The three programs answer their options alike: -h, --help and --version
// on standard output with exit code 0; a command line they do not take
// named in one line on standard error, with the program's name in front,
// then the usage, exit code 2.  Every line a program writes on standard
// error starts with its name (the usage lines with "usage: NAME").
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int rc = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The program with the arguments, standard input on /dev/null, in a
// scratch folder (nothing it might write lands in the build), with
// KORVANE_DISPLAY set to `display` or unset.
Outcome run(const char* program, const std::vector<std::string>& args, const char* display) {
    char dir[] = "/tmp/korvane-options-XXXXXX";
    if (!mkdtemp(dir)) return {};
    const std::string out_path = std::string(dir) + "/out", err_path = std::string(dir) + "/err";
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(dir) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        unsetenv("KORVANE_SCHEDULE");
        if (display) setenv("KORVANE_DISPLAY", display, 1);
        else unsetenv("KORVANE_DISPLAY");
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    Outcome r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.rc = WEXITSTATUS(status);
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    std::remove(out_path.c_str());
    std::remove(err_path.c_str());
    rmdir(dir);
    return r;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
}

struct Program {
    const char* name;
    const char* path;
    const char* help_starts;   // the first words of its --help
    const char* needs_value;   // an option given without its value
    bool reads_display;        // refuses an unknown KORVANE_DISPLAY
};

const Program kPrograms[] = {
    {"rxpanel", RXPANEL_PROGRAM, "rxpanel: full-screen control panel", "--schedule", true},
    {"chanload", CHANLOAD_PROGRAM, "chanload: loads the lines", "--backup", true},
    {"r8sim", R8SIM_PROGRAM, "usage: r8sim [options] -- COMMAND", "--trace", false},
};

// A refusal, or any other message on standard error: the first line as
// given (after "NAME: "), the rest the usage lines.
void expect_refusal(const Program& p, const Outcome& r, const std::string& first) {
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.out, "");
    const std::vector<std::string> err = lines(r.err);
    ASSERT_GE(err.size(), 2u) << r.err;
    EXPECT_EQ(err[0], std::string(p.name) + ": " + first);
    EXPECT_EQ(err[1].rfind(std::string("usage: ") + p.name + " ", 0), 0u) << r.err;
    for (std::size_t i = 2; i < err.size(); ++i)
        EXPECT_EQ(err[i].find_first_not_of(' '), std::string("usage: ").size()) << "a line of the usage: " << err[i];
    EXPECT_EQ(r.err.back(), '\n');
}

TEST(ProgramOptions, HelpVersionAndRefusalsAlike) {
    const std::string notice =
        "Copyright (C) 2027 The KORVANE developers\n"
        "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n";
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        for (const char* help : {"-h", "--help"}) {
            SCOPED_TRACE(help);
            const Outcome r = run(p.path, {help}, nullptr);
            EXPECT_EQ(r.rc, 0);
            EXPECT_EQ(r.out.rfind(p.help_starts, 0), 0u) << r.out;
            EXPECT_EQ(r.err, "");
        }
        const Outcome version = run(p.path, {"--version"}, nullptr);
        EXPECT_EQ(version.rc, 0);
        EXPECT_EQ(version.out, std::string(p.name) + " (KORVANE) " KORVANE_TEST_VERSION "\n" + notice);
        EXPECT_EQ(version.err, "");

        // What is refused, and the line that says so.
        const struct {
            std::vector<std::string> args;
            std::string first;
        } refused[] = {
            {{"--foo"}, "unknown argument '--foo'"},
            {{"-x"}, "unknown argument '-x'"},
            {{"stray"}, "unknown argument 'stray'"},
            {{"--version=1"}, "unknown argument '--version=1'"},
            {{"--fo\no"}, "unknown argument '--fo?o'"},  // one line, whatever the argument holds
            {{p.needs_value}, std::string(p.needs_value) + " needs a file name"},
        };
        for (const auto& c : refused) {
            SCOPED_TRACE(c.args[0]);
            expect_refusal(p, run(p.path, c.args, nullptr), c.first);
        }

        if (p.reads_display) {
            // Refused before the options are read, with the program's name too.
            for (const char* args : {"--version", "--foo"}) {
                SCOPED_TRACE(std::string("KORVANE_DISPLAY=amiga ") + args);
                const Outcome r = run(p.path, {args}, "amiga");
                EXPECT_EQ(r.rc, 2);
                EXPECT_EQ(r.out, "");
                EXPECT_EQ(r.err.rfind(std::string(p.name) + ": KORVANE_DISPLAY=amiga ", 0), 0u) << r.err;
                EXPECT_EQ(lines(r.err).size(), 1u) << r.err;
            }
        }
    }
}

}  // namespace
