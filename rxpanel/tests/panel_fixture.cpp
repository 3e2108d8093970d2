/*
 * Runs the panel inside the test process, against a simulated receiver on a pty and on a virtual
 * clock. A test queues keys and actions on the driver, then calls run; while the panel runs, the
 * event pump calls the driver, which takes the front step once the line and the screen have stood
 * still. The actions look at screen cells and received bytes between keys. SetUp gives the test
 * its own directory, clock, screen and port variables before anything opens a port, and TearDown
 * closes the ports before it removes the ptys behind them.
 */
#include "panel_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pc/pc.h"
#include "pump/pump.h"
#include "serial/cport.h"

using namespace winlib;
using namespace rxpanel;

namespace paneltest {

namespace {
constexpr std::int64_t kSettleMs = 60;    // nothing changed for this long: the program waits
constexpr std::int64_t kGiveUpMs = 3000;  // out of steps this long: end the run
// Also this much real time: bytes between the two ends of a pty pass
// through the kernel's work queue, which a loaded machine may delay.
constexpr std::int64_t kSettleRealUs = 8000;

std::int64_t real_us() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// ---------------------------------------------------------------- driver

Driver::Driver(r8sim::PtySim* sim, int probe_fd) : sim_(sim), probe_fd_(probe_fd) {
    // Both quiet periods start at construction, so even the first step has to wait for the panel
    // to settle.
    last_change_ms_ = pump::now_ms();
    last_change_real_us_ = real_us();
    watch_ = pump::every_pass([this] { pass(); });
}

// The pump's callback holds this object's address, so it must be gone before the object is.
Driver::~Driver() { pump::unwatch(watch_); }

void Driver::key(std::uint16_t word) { steps_.push_back(Step{word, {}}); }

void Driver::keys(std::string_view plain) {
    for (char c : plain) key(kbd::plain(c));
}

void Driver::quit() {
    key(kbd::alt('X'));
    key(kbd::kSpace);
}

void Driver::then(std::function<void()> action) { steps_.push_back(Step{0, std::move(action)}); }

// Folds into one number what shows the program still busy: bytes on the line in both directions
// and the screen. Two equal results in a row are taken as "nothing changed".
std::uint64_t Driver::signature() const {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 1099511628211ULL;
    };
    if (sim_) {
        mix(sim_->received().size());
        mix(sim_->pending_output());
    }
    mix(ComLenTx());
    mix(r8::rx_waiting());
    if (probe_fd_ >= 0) {
        int waiting = 0;
        if (ioctl(probe_fd_, FIONREAD, &waiting) == 0) mix(static_cast<std::uint64_t>(waiting) + 1);
    }
    // A cell is two bytes, character and attribute, so on 80 columns the hash starts at byte 320,
    // the start of row 2. With the clock included the screen would hardly ever count as settled.
    DisplayView v = pc_display();
    // Rows 0-1 hold the running clock.
    for (int i = 2 * v.cols * 2; i < v.cols * v.rows * 2; ++i) mix(v.cells[i]);
    mix(v.cursor_visible);
    return h;
}

void Driver::pass() {
    // The kit's queries and the actions may run the pump themselves.
    if (in_action_) return;
    // Without the flag, a pass nested in an action would pop the next step before this one had
    // finished.
    in_action_ = true;
    step();
    in_action_ = false;
}

void Driver::step() {
    const std::int64_t now = pump::now_ms();
    std::uint64_t sig = signature();
    // A key still waiting means the program has not taken the last step yet, so it restarts the
    // wait just as a change does.
    if (sig != last_sig_ || kbd::key_waiting()) {
        last_sig_ = sig;
        last_change_ms_ = now;
        last_change_real_us_ = real_us();
        return;
    }
    // Both clocks must agree: after a change at virtual 1000 ms, a pass at 1059 is too early, and
    // one at 1060 goes on only if 8 ms of real time have passed too.
    if (now - last_change_ms_ < kSettleMs || real_us() - last_change_real_us_ < kSettleRealUs) return;
    // Output can be queued without its count moving for a while, so an unchanged signature alone
    // does not prove that the line is idle.
    if (sim_ && sim_->pending_output() != 0) return;
    if (ComLenTx() != 0) return;

    if (steps_.empty()) {
        if (now - last_change_ms_ < kGiveUpMs) return;
        ran_off_ = true;
        // The first rescue key is Esc, to leave a dialog or mode, the second ALT-X, and so on in
        // turn, with a fresh 3000 ms before each.
        EXPECT_TRUE(kbd::push_key(rescue_++ % 2 ? kbd::alt('X') : kbd::kEsc));
        last_change_ms_ = now;
        last_change_real_us_ = real_us();
        return;
    }
    // The step leaves the queue before it runs, so an action may add steps and steps_left no
    // longer counts it.
    Step s = std::move(steps_.front());
    steps_.pop_front();
    if (s.action) {
        s.action();
    } else {
        EXPECT_TRUE(kbd::push_key(s.key));
    }
    // The wait starts again even if the step changed nothing visible, which keeps two steps from
    // running in successive passes.
    last_change_ms_ = now;
    last_change_real_us_ = real_us();
}

// ---------------------------------------------------------------- spare ports

SparePort::SparePort() {
    // On failure both descriptors stay -1: SetUp sees it in master, and the destructor closes
    // nothing.
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    // Non-blocking, so that drain stops when the pty is empty instead of waiting for more.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    path = ttyname(slave);
}

SparePort::~SparePort() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
}

std::string SparePort::drain() {
    std::string out;
    char buf[256];
    for (;;) {
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

bool crtscts(int fd) {
    termios t{};
    if (tcgetattr(fd, &t) != 0) return false;
    return (t.c_cflag & CRTSCTS) != 0;
}

// ---------------------------------------------------------------- fixture

void PanelTest::SetUp() {
    // Taken before the directory changes, since TearDown needs it to get back.
    old_cwd_ = std::filesystem::current_path().string();
    char tmpl[] = "/tmp/rxpanel_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);

    // Twelve hours, 43,200,000 ms. The driver reads this clock when it is made, so it has to be
    // set first.
    pump::use_virtual_clock(12LL * 3600 * 1000);
    pc_reset(DisplayProfile::kVga);
    SNOW = 0;  // start-up sets it on a CGA only
    BIOS = 0;
    kbd::clear_keys();
    r8::rx_flush();
    panel_ = std::make_unique<Panel>();

    for (int i = 0; i < 3; ++i) {
        spares_.push_back(std::make_unique<SparePort>());
        ASSERT_GE(spares_.back()->master, 0);
        // i runs from 0 to 2, which names COM2 to COM4; COM1 is left to the simulator.
        setenv(("KORVANE_COM" + std::to_string(i + 2)).c_str(), spares_.back()->path.c_str(), 1);
    }
}

void PanelTest::TearDown() {
    ComClose();
    // The driver holds a plain pointer to the simulator and the probe's descriptor, so it goes
    // before both.
    driver_.reset();
    if (panel_->w1) free_window_memory(&panel_->w1);
    if (panel_->w2) free_window_memory(&panel_->w2);
    panel_.reset();
    if (com1_probe_ >= 0) close(com1_probe_);
    com1_probe_ = -1;
    sim_.reset();
    spares_.clear();
    kbd::clear_keys();
    for (int i = 1; i <= 4; ++i) unsetenv(("KORVANE_COM" + std::to_string(i)).c_str());
    std::filesystem::current_path(old_cwd_);
    // With an error code the removal reports failure without throwing, so a leftover directory
    // does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// The options count only on the first call. As drive() calls this without any, a test that wants
// its own must call sim(o) before it queues a key.
r8sim::PtySim& PanelTest::sim(r8sim::Options o) {
    if (!sim_) {
        sim_ = std::make_unique<r8sim::PtySim>(o);
        EXPECT_TRUE(sim_->ok());
        setenv("KORVANE_COM1", sim_->device_path().c_str(), 1);
        // The probe is only asked how many bytes wait unread on the tty; it never reads them,
        // which would steal them from the program.
        com1_probe_ = open(sim_->device_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    return *sim_;
}

Driver& PanelTest::drive() {
    if (!driver_) {
        r8sim::PtySim* s = &sim();  // opens the probe
        driver_ = std::make_unique<Driver>(s, com1_probe_);
    }
    return *driver_;
}

int PanelTest::run() {
    drive();
    int rc = run_panel(panel());
    EXPECT_FALSE(driver_->ran_off_script()) << "the program still waited after the last step";
    EXPECT_EQ(driver_->steps_left(), 0u) << "the program ended before the script did";
    return rc;
}

std::uint8_t PanelTest::ch(int col, int row) {
    DisplayView v = pc_display();
    // Rows are stored one after another: on 80 columns, column 40 of row 24 is at (24 * 80 + 40) *
    // 2 = 3920, its attribute at 3921.
    return v.cells[(row * v.cols + col) * 2];
}

std::uint8_t PanelTest::attr(int col, int row) {
    DisplayView v = pc_display();
    return v.cells[(row * v.cols + col) * 2 + 1];
}

std::string PanelTest::text(int col, int row, int len) {
    std::string s;
    for (int i = 0; i < len; ++i) s += static_cast<char>(ch(col + i, row));
    return s;
}

bool PanelTest::cursor_visible() { return pc_display().cursor_visible; }

std::pair<int, int> PanelTest::cursor_at() {
    const DisplayView v = pc_display();
    return {v.cursor_col, v.cursor_row};
}

std::string PanelTest::take_received() {
    std::string s = sim().received();
    sim().clear_received();
    return s;
}

void PanelTest::write_config(const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // panel can open it.
    std::ofstream(r8::kConfigFile, std::ios::binary) << bytes;
}

std::string PanelTest::read_config() {
    std::ifstream f(r8::kConfigFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::vector<NamedSlot> all_slots(bool with_power) {
    std::vector<NamedSlot> out;
    auto add = [&out](const char* name, SlotGroup g) {
        for (int i = 0; i < static_cast<int>(g.size()); ++i) out.push_back({name, i, g[i]});
    };
    if (with_power) add("power", slots::kPower);
    add("mode", slots::kMode);
    add("bandwidth", slots::kBandwidth);
    add("agc", slots::kAgc);
    add("gain", slots::kGain);
    add("blanker", slots::kBlanker);
    add("vfo", slots::kVfo);
    add("antenna", slots::kAntenna);
    add("notch", slots::kNotch);
    add("synchro", slots::kSynchro);
    return out;
}

// Nothing is padded or cut here: the columns are right only if the caller passes each part at its
// full width.
std::string record(char marker, const char* channel, const char* digits, const char* freq8, char signal) {
    std::string r;
    r += marker;
    r += channel;
    r += ' ';
    r += digits;
    r += "  ";
    r += freq8;
    r += signal;
    r += "mHz\r\n";
    return r;
}

r8::TakenRecord taken(const std::string& line) {
    r8::TakenRecord t;
    // Without a line end the search gives the largest size_t, and min falls back to the field's
    // size less one, which leaves room for a terminator.
    const std::string text = line.substr(0, std::min(line.find_first_of("\r\n"), sizeof t.text - 1));
    std::memcpy(t.text, text.data(), text.size());
    t.status = r8::decode_status(text);
    t.seq = 1;
    return t;
}

PortClient::PortClient(int port) : fd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        fd = -1;
    }
}

PortClient::~PortClient() {
    if (fd >= 0) close(fd);
}

void PortClient::send(const std::string& s) const {
    ASSERT_EQ(write(fd, s.data(), s.size()), static_cast<ssize_t>(s.size()));
}

std::string PortClient::read_now() const {
    std::string got;
    char buf[512];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
        const ssize_t n = read(fd, buf, sizeof buf);
        // Zero means the other end has closed; poll would go on reporting that as readable, so the
        // loop has to stop here.
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

std::vector<std::string> file_lines(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string all = s.str();
    std::vector<std::string> lines;
    // "a\r\nb" gives "a" and "b<no line end>". A final CR LF adds no empty line, and an empty file
    // gives no lines.
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = all.find("\r\n", at);
        if (end == std::string::npos) {
            lines.push_back(all.substr(at) + "<no line end>");
            break;
        }
        lines.push_back(all.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

}  // namespace paneltest
