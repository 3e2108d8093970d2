// A panel run in-process against the receiver simulator on a pty, with the
// real serial kit, on the virtual clock.  Keys are fed by a driver that
// waits until the line and the screen have settled before each step, so a
// test reads as the operator's keys and what the screen shows between them.
//
// Cells are read from the screen device (what the adapter displays), screen
// positions.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rxpanel.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "pc/keyboard.h"
#include "sim/r8sim.h"

namespace paneltest {

using namespace rxpanel;

// One key word, or an action run while the program waits.
struct Step {
    std::uint16_t key = 0;
    std::function<void()> action;
};

// Feeds steps from the event pump: each one once nothing has changed on
// the line or the screen for a while (virtual time).  When it runs out of
// steps while the program still waits, it presses Esc and ALT-X until the
// program ends, and notes that the test ran off its script.
class Driver {
  public:
    // probe_fd: a descriptor of COM1's tty, to see answers still in flight.
    explicit Driver(r8sim::PtySim* sim, int probe_fd = -1);
    ~Driver();
    void key(std::uint16_t word);
    void keys(std::string_view plain);  // plain ASCII keys
    void then(std::function<void()> action);
    // ALT-X, and a key for the closing screen.
    void quit();
    bool ran_off_script() const { return ran_off_; }
    std::size_t steps_left() const { return steps_.size(); }

  private:
    void pass();
    void step();
    std::uint64_t signature() const;
    r8sim::PtySim* sim_;
    int probe_fd_ = -1;
    std::deque<Step> steps_;
    int watch_ = -1;
    std::uint64_t last_sig_ = 0;
    std::int64_t last_change_ms_ = 0;
    std::int64_t last_change_real_us_ = 0;
    bool ran_off_ = false;
    int rescue_ = 0;
    bool in_action_ = false;
};

// A spare pty standing in for another COM port.
struct SparePort {
    int master = -1;
    int slave = -1;
    std::string path;
    SparePort();
    ~SparePort();
    std::string drain();  // what the program sent on it so far
};

class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the simulator (once per test) with these options.
    r8sim::PtySim& sim(r8sim::Options o = {});
    // The whole run: start-up, the driver's steps, shutdown.
    int run();

    // Cells of the screen device.
    static std::uint8_t ch(int col, int row);
    static std::uint8_t attr(int col, int row);
    static std::string text(int col, int row, int len);
    static bool cursor_visible();
    // The cursor's screen position (column, row), shown or not.
    static std::pair<int, int> cursor_at();

    // What the simulator received since the last call (and clears it).
    std::string take_received();

    // Writes r8init.in1 in the test's working directory.
    void write_config(const std::string& bytes);
    std::string read_config();

    // The program's state, new for each test.
    Panel& panel() { return *panel_; }

    std::unique_ptr<Panel> panel_;
    std::unique_ptr<r8sim::PtySim> sim_;
    std::unique_ptr<Driver> driver_;
    Driver& drive();
    std::vector<std::unique_ptr<SparePort>> spares_;  // COM2-COM4
    int com1_probe_ = -1;                             // own descriptor on COM1's tty

    std::string old_cwd_;
    std::string dir_;
};

// Termios of a tty: hardware flow control asked for.
bool crtscts(int fd);

// The attribute of the indicator marks and cleared slots, yellow on blue.
inline constexpr std::uint8_t kMarkAttr = 0x1E;

// Every slot of the panel with its group name, for "all others blank".
struct NamedSlot {
    const char* group;
    int index;
    Slot slot;
};
std::vector<NamedSlot> all_slots(bool with_power = false);

// A status record of 25 characters from its parts.
std::string record(char marker, const char* channel, const char* digits, const char* freq8, char signal = ' ');
// A client of the panel's control port, of a test's own; fd is -1 when it
// could not connect.  Reads never wait.
struct PortClient {
    int fd = -1;
    explicit PortClient(int port);
    ~PortClient();
    PortClient(const PortClient&) = delete;
    PortClient& operator=(const PortClient&) = delete;
    void send(const std::string& s) const;
    std::string read_now() const;
};

// The CR LF lines of a file; a last line without its line end is marked
// "<no line end>".
std::vector<std::string> file_lines(const char* path);

// A line as the record reader hands it over: its text (without the line
// end) and its decoding.
r8::TakenRecord taken(const std::string& line);

}  // namespace paneltest
