// A fixture with the real serial kit on a pseudo-terminal as COM1, on the
// virtual clock: the test writes the receiver's bytes to the master side
// and reads back what the program sent.
#pragma once

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "link/port_table.h"
#include "link/record_stream.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "serial/cport.h"

namespace linktest {

class PtyPort : public ::testing::Test {
  protected:
    void SetUp() override {
        pump::use_virtual_clock(0);
        pc_reset(DisplayProfile::kVga);
        kbd::clear_keys();
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        setenv("KORVANE_COM1", ttyname(slave_), 1);
        ASSERT_EQ(r8::open_port(0, true), 0);
        r8::rx_flush();
    }
    void TearDown() override {
        ComClose();
        r8::rx_flush();
        close(master_);
        close(slave_);
        unsetenv("KORVANE_COM1");
        kbd::clear_keys();
    }
    // Writes bytes as the receiver would, without waiting for the kit.
    void put(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Sends bytes as the receiver would and waits until the kit has them.
    void arrive(const std::string& bytes) {
        const unsigned want = r8::rx_waiting() + static_cast<unsigned>(bytes.size());
        put(bytes);
        for (int i = 0; i < 1000 && r8::rx_waiting() < want; ++i) pump::wait(5);
        ASSERT_EQ(r8::rx_waiting(), want);
    }
    // What the program sent since the last call.
    std::string sent() {
        for (int i = 0; i < 20; ++i) pump::wait(5);
        std::string s;
        char b[256];
        ssize_t n;
        while ((n = read(master_, b, sizeof b)) > 0) s.append(b, static_cast<std::size_t>(n));
        return s;
    }
    int master_ = -1, slave_ = -1;
};

}  // namespace linktest
