// The port opening refuses the program's own terminal: /dev/tty, the
// controlling terminal under its own name, and the standard input, output
// and error.  Each case that changes the process's descriptors or session
// runs in a child.
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "link/own_terminal.h"
#include "link/port_table.h"
#include "pump/pump.h"
#include "serial/cport.h"

namespace {

// Runs fn in a child and gives its exit code (-1 when it did not exit).
int in_child(const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid == 0) {
        alarm(10);  // a call that blocks shows as a failure, not a hung test
        _exit(fn());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Pty {
    Pty() {
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) == 0) path = ttyname(slave);
    }
    ~Pty() {
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
    int master = -1, slave = -1;
    std::string path;
};

// 0 when the port opened, 1 when it was refused (-1 and no port open), 2
// for anything in between.
int open_com1(const std::string& device) {
    setenv("KORVANE_COM1", device.c_str(), 1);
    const int rc = r8::open_port(0, true);
    const bool open = ComIsOpen();
    ComClose();
    unsetenv("KORVANE_COM1");
    if (rc == 0 && open) return 0;
    if (rc == -1 && !open) return 1;
    return 2;
}

class OwnTerminal : public ::testing::Test {
  protected:
    void SetUp() override { pump::use_virtual_clock(0); }
};

TEST_F(OwnTerminal, AnotherTerminalIsNotOurs) {
    Pty p;
    ASSERT_FALSE(p.path.empty());
    EXPECT_FALSE(r8::is_own_terminal(p.path.c_str()));
    EXPECT_FALSE(r8::is_own_terminal("/no/such/device"));
    EXPECT_EQ(open_com1(p.path), 0);
}

TEST_F(OwnTerminal, DevTtyIsRefusedLikeAMissingDevice) {
    struct stat st {};
    if (stat("/dev/tty", &st) != 0) GTEST_SKIP() << "no /dev/tty here";
    EXPECT_TRUE(r8::is_own_terminal("/dev/tty"));
    // With another port open, the refusal closes it, as ComOpen of a
    // missing device does.
    Pty other;
    setenv("KORVANE_COM1", other.path.c_str(), 1);
    ASSERT_EQ(r8::open_port(0, true), 0);
    setenv("KORVANE_COM1", "/dev/tty", 1);
    EXPECT_EQ(r8::open_port(0, true), -1);
    EXPECT_FALSE(ComIsOpen());
    unsetenv("KORVANE_COM1");
    // The same without a controlling terminal, in a session of its own.
    EXPECT_EQ(in_child([] {
                  setsid();
                  return open_com1("/dev/tty");
              }),
              1);
}

TEST_F(OwnTerminal, StandardDescriptorsAreRefused) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(fd);
        Pty p;
        ASSERT_FALSE(p.path.empty());
        const std::string path = p.path;
        const int slave = p.slave;
        EXPECT_EQ(in_child([&] {
                      if (dup2(slave, fd) < 0) return 3;
                      return open_com1(path);
                  }),
                  1);
        // Under another name for the same device too.
        const std::string link = ::testing::TempDir() + "korvane_own_terminal_" + std::to_string(getpid());
        unlink(link.c_str());
        ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
        EXPECT_EQ(in_child([&] {
                      if (dup2(slave, fd) < 0) return 3;
                      return open_com1(link);
                  }),
                  1);
        unlink(link.c_str());
        // Once the descriptor is something else again, the device is free.
        EXPECT_EQ(open_com1(path), 0);
    }
}

TEST_F(OwnTerminal, TheControllingTerminalUnderItsOwnNameIsRefused) {
    Pty ours, other;
    ASSERT_FALSE(ours.path.empty());
    ASSERT_FALSE(other.path.empty());
    const std::string ours_path = ours.path, other_path = other.path;
    const int slave = ours.slave;
    EXPECT_EQ(in_child([&] {
                  // A session of its own with the pty as its terminal, and
                  // no standard descriptor on it.
                  if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) return 3;
                  const int null = open("/dev/null", O_RDWR);
                  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(null, fd);
                  if (!r8::is_own_terminal(ours_path.c_str())) return 4;
                  if (r8::is_own_terminal(other_path.c_str())) return 5;
                  if (open_com1(other_path) != 0) return 6;
                  if (open_com1("/dev/tty") != 1) return 7;
                  return open_com1(ours_path);
              }),
              1);
}

}  // namespace
