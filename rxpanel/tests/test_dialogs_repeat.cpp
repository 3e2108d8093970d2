// Every dialog opened 500 times in one run: the window and virtual-screen
// tables hold 254 entries each, so a dialog that took a new window or
// virtual screen per opening would fail long before the end.
//
// The keys of each opening go in as soon as the simulator has received the
// opening's last command and the line is quiet, so the run does not wait
// for the screen to settle between thousands of steps.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rxpanel/tests/panel_fixture.h"
#include "pc/keyboard.h"
#include "pump/pump.h"

using namespace winlib;
using namespace rxpanel;

namespace {

using paneltest::PanelTest;

constexpr int kOpenings = 500;

int windows_in_use() {
    int n = 0;
    for (int id = 1; id <= kMaxWindows; ++id) n += w_chain[id] != nullptr;
    return n;
}

int virtual_screens_in_use() {
    int n = 0;
    for (int id = 1; id <= kMaxVirtualScreens; ++id) n += vs_chain[id] != nullptr;
    return n;
}

// One step of the run: its keys (or an action run while the program
// waits), the bytes the simulator must then have received before the next
// step, and whether the receive queue must be empty before this one starts
// (a dialog with a key pass-through would send a waiting key to the
// receiver otherwise).
struct Opening {
    std::vector<std::uint16_t> keys;
    std::string sent;
    bool quiet_line = false;
    std::function<void()> action;  // instead of keys: run while the program waits
    std::function<bool()> done;    // a further condition before the next step
};

std::uintmax_t log_size() {
    std::error_code ec;
    const auto n = std::filesystem::file_size("QSL.LOG", ec);
    return ec ? 0 : n;
}

// The memo entry is done once its record has been logged.
Opening log_entry(int nth) {
    return {.keys = {kbd::alt('D'), kbd::kEnter}, .sent = "RA\r", .done = [nth] {
                return log_size() >= static_cast<std::uintmax_t>(nth) * 82;
            }};
}

class Pacer {
  public:
    explicit Pacer(r8sim::PtySim& sim) : sim_(sim) { id_ = pump::every_pass([this] { pass(); }); }
    ~Pacer() { pump::unwatch(id_); }
    Pacer(const Pacer&) = delete;
    Pacer& operator=(const Pacer&) = delete;
    void add(Opening o) { queue_.push_back(std::move(o)); }
    std::size_t left() const { return queue_.size(); }

  private:
    void pass() {
        if (busy_) return;
        busy_ = true;
        if (ready()) {
            Opening o = std::move(queue_.front());
            queue_.pop_front();
            if (o.action) o.action();
            sim_.clear_received();
            for (std::uint16_t k : o.keys) EXPECT_TRUE(kbd::push_key(k));
            expect_ = o.sent;
            done_ = o.done;
        }
        busy_ = false;
    }
    bool ready() {
        if (queue_.empty() || kbd::key_waiting()) return false;
        if (sim_.received() != expect_ || sim_.pending_output() != 0) return false;
        if (done_ && !done_()) return false;
        return !queue_.front().quiet_line || r8::rx_waiting() == 0;
    }

    r8sim::PtySim& sim_;
    std::deque<Opening> queue_;
    std::string expect_;
    std::function<bool()> done_;
    int id_ = -1;
    bool busy_ = false;
};

class Repeated : public PanelTest {};

TEST_F(Repeated, EveryDialogOpensFiveHundredTimes) {
    Pacer pacer(sim());
    int windows = 0, screens = 0;
    auto tables_unchanged = [&](const char* what) {
        pacer.add({.action = [&, what] {
            EXPECT_EQ(windows_in_use(), windows) << what;
            EXPECT_EQ(virtual_screens_in_use(), screens) << what;
        }});
    };
    const std::uint16_t kEnter = kbd::kEnter, kEsc = kbd::kEsc;
    const Opening freq{{kbd::plain('F'), kEnter}, "F  .      \rRA\r", true};
    const Opening store{{kbd::alt('L'), kEnter}, "PR\r  \r"};
    const Opening help{{kbd::kF1, kEsc}, "RA\r"};
    const Opening memory_in{{kbd::alt('M')}, "C", true};
    const Opening memory_out{{kEsc}, "F\rRA\r"};

    // One opening of each first, so each has made what it keeps.
    for (const Opening& o : {freq, store, log_entry(1), help, memory_in, memory_out}) pacer.add(o);
    pacer.add({.action = [&] {
        windows = windows_in_use();
        screens = virtual_screens_in_use();
    }});

    for (int i = 0; i < kOpenings; ++i) pacer.add(freq);
    tables_unchanged("frequency entry");
    for (int i = 0; i < kOpenings; ++i) pacer.add(store);
    tables_unchanged("channel entry");
    for (int i = 0; i < kOpenings; ++i) pacer.add(log_entry(i + 2));
    tables_unchanged("memo entry");
    pacer.add({.action = [] {
        // Every memo logged its record: the first opening's and 500 more.
        EXPECT_EQ(log_size(), (kOpenings + 1) * 82u);
    }});
    for (int i = 0; i < kOpenings; ++i) pacer.add(help);
    tables_unchanged("help page");
    for (int i = 0; i < kOpenings; ++i) {
        pacer.add(memory_in);
        pacer.add(memory_out);
    }
    tables_unchanged("memory mode");

    // Still whole after all of it.
    pacer.add({{kbd::plain('F')}, ""});
    pacer.add({.sent = "F07.12345 \rRA\r", .action = [&] {
                   EXPECT_EQ(text(3, 5, 12), "Frequency:  ");
                   EXPECT_EQ(text(15, 5, 10), "  .   .   ");
                   for (char c : std::string("0712345")) EXPECT_TRUE(kbd::push_key(kbd::plain(c)));
                   EXPECT_TRUE(kbd::push_key(kEnter));
               }});
    pacer.add({.quiet_line = true, .action = [&] { EXPECT_EQ(text(56, 5, 10), " 7.123.45 "); }});
    pacer.add({{kbd::alt('X'), kEnter}, ""});
    EXPECT_EQ(run_panel(panel()), 0);
    EXPECT_EQ(pacer.left(), 0u);
}

}  // namespace
