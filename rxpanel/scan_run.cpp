// The sweep: each step tunes the receiver, waits the dwell, asks for the
// status and takes the record that shows this step, drawing every record
// on the panel as the poll does.  A record with the signal mark is a hit:
// the scan stops there until a key (or the hold time) says what next.
//
// Every wait sleeps in the event pump (a BIOS key peek, woken on time by a
// one-shot timer), so the control port's commands go out and the clock
// runs meanwhile.
//
// Coordinates: screen positions; the texts stand on the bottom frame line.
#include "scan_run.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame_message.h"
#include "network_port.h"
#include "on_air.h"
#include "panel_layout.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "scan_box.h"
#include "scan_log.h"
#include "serial/cport.h"
#include "status_poll.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/receive_queue.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

// The receiver answers a status request within some 30 ms; after this long
// it is not going to.
constexpr std::int64_t kSilentMs = 2000;
// No record that shows the step this long after the request: line noise
// spoiled the step's command or its answer, and the step is asked again
// (up to kAsks requests in all, within kSilentMs of the first).
constexpr std::int64_t kAskAgainMs = 300;
constexpr int kAsks = 3;

constexpr std::string_view kBandText = " BAND SCAN - ESC STOPS ";
constexpr std::string_view kMemoryText = " MEMORY SCAN - ESC STOPS ";
// Right of the port name and the NET mark (columns 3-14), inside the frame.
constexpr int kHitCol = 15;
constexpr const char* kSilentText = " NO STATUS FROM THE RECEIVER - SCAN ENDED - PRESS ANY KEY ";
constexpr const char* kOpenFailedText = " SCAN.LOG CANNOT BE OPENED - HIT NOT LOGGED - PRESS ANY KEY ";
constexpr const char* kWriteFailedText = " WRITING SCAN.LOG FAILED - HIT NOT LOGGED - PRESS ANY KEY ";

constexpr int kEscChar = 0x1B;

// A text on the bottom frame line; the cells it covers come back when it
// goes, so nested texts unwind in order.
class RowNotice {
  public:
    RowNotice(int col, std::string_view text, int fc, int bc) : col_(col), saved_(text.size()) {
        for (std::size_t i = 0; i < saved_.size(); ++i)
            saved_[i] = load_cell_(video.w_addr + ((kStatusRow * screen.cols) + col_ + static_cast<int>(i)) * 2);
        const std::string s(text);
        prints(col_, kStatusRow, fc, bc, s.c_str());
    }
    ~RowNotice() { write_cells(col_, kStatusRow, saved_.data(), static_cast<int>(saved_.size())); }
    RowNotice(const RowNotice&) = delete;
    RowNotice& operator=(const RowNotice&) = delete;

  private:
    int col_;
    std::vector<cell_t> saved_;
};

// Makes the pump wake at a moment (-1: never), so that a wait sleeping in
// it ends on time.
class WakeAt {
  public:
    explicit WakeAt(std::int64_t at_ms) {
        if (at_ms >= 0) id_ = pump::after_ms(at_ms - pump::now_ms(), [] {});
    }
    ~WakeAt() {
        if (id_ >= 0) pump::cancel(id_);
    }
    WakeAt(const WakeAt&) = delete;
    WakeAt& operator=(const WakeAt&) = delete;

  private:
    pump::WatchId id_ = -1;
};

// A message centred on the bottom line until a key, which only
// acknowledges it; it stands a moment first, so that a key typed ahead
// does not take it away unseen.
void report(const char* text) { show_frame_message(text); }

enum class Waited { kRecord, kKey, kTime };
using Wanted = std::function<bool(const r8::TakenRecord&)>;

// Draws every record that arrives until a key waits, a record `wanted`
// accepts arrives (into *got), or the moment until_ms (-1: no end) or
// `over` says so (both kTime).
Waited wait_drawing(Panel& panel, std::int64_t until_ms, const Wanted& wanted = {}, r8::TakenRecord* got = nullptr,
                    const std::function<bool()>& over = {}) {
    const WakeAt wake(until_ms);
    for (;;) {
        r8::TakenRecord rec;
        for (r8::LineTaken t; (t = r8::take_status_record(rec)) != r8::LineTaken::kNothing;) {
            if (t != r8::LineTaken::kRecord) continue;
            getinfo(panel, rec);
            if (wanted && wanted(rec)) {
                *got = rec;
                return Waited::kRecord;
            }
        }
        if ((until_ms >= 0 && pump::now_ms() >= until_ms) || (over && over())) return Waited::kTime;
        if (kbd::peek_key_or_sleep() != 0) return Waited::kKey;  // sleeps in the pump until the next event
        CheckStatus();
        draw_network_mark(panel);
    }
}

std::int64_t after(std::int64_t ms) { return pump::now_ms() + ms; }

std::uint64_t last_seq() {
    const r8::TakenRecord* r = r8::latest_record();
    return r ? r->seq : 0;
}

// A key while sweeping: Esc is taken and ends the scan; any other key
// ends it too and stays for the key loop.
ScanEnd key_ends_sweep() {
    if ((kbd::peek_key() & 0xFF) != kEscChar) return ScanEnd::kKey;
    kbd::read_key();
    return ScanEnd::kStopped;
}

enum class HitAction { kGoOn, kLog, kStop };
struct HitKey {
    int ch;
    HitAction action;
};
constexpr std::array<HitKey, 3> kHitKeys{{
    {' ', HitAction::kGoOn},
    {'\r', HitAction::kLog},
    {kEscChar, HitAction::kStop},
}};

const HitKey* find_hit_key(int word) {
    // Extended keys (ALT-D, F1, ...) have no character: they are commands.
    for (const HitKey& k : kHitKeys)
        if ((word & 0xFF) == k.ch) return &k;
    return nullptr;
}

std::string hit_text(const r8::StatusRecord& r) {
    const auto f = r8::record_freq_10hz(r);
    return " SIGNAL ON " + (f ? mhz_text(*f) : std::string("?")) + " MHZ - SPACE GOES ON, ENTER LOGS, ESC STOPS ";
}

void log_hit(const r8::TakenRecord& hit, const std::string& station) {
    switch (log_scan_hit(hit.status, station)) {
        case LogResult::kWritten: break;
        case LogResult::kOpenFailed: report(kOpenFailedText); break;
        case LogResult::kWriteFailed: report(kWriteFailedText); break;
    }
}

// Stays on a hit until a key or the hold time; nullopt when the scan goes
// on.
std::optional<ScanEnd> at_hit(Panel& panel, const ScanPlan& plan, const r8::TakenRecord& hit) {
    // The station on the air for the hit, before later records are drawn.
    const std::string station = on_air_station(panel);
    const RowNotice notice(kHitCol, hit_text(hit.status), black, white);
    const std::int64_t until = plan.hold_ms > 0 ? after(plan.hold_ms) : -1;
    if (wait_drawing(panel, until) == Waited::kTime) return std::nullopt;
    const HitKey* k = find_hit_key(kbd::peek_key());
    if (k == nullptr) return ScanEnd::kKey;
    kbd::read_key();
    switch (k->action) {
        case HitAction::kGoOn: return std::nullopt;
        case HitAction::kLog: log_hit(hit, station); return std::nullopt;
        case HitAction::kStop: return ScanEnd::kStopped;
    }
    return std::nullopt;
}

}  // namespace

ScanEnd run_scan(Panel& panel, const ScanPlan& plan) {
    const RowNotice sweeping(kPromptCol, plan.kind == ScanKind::kBand ? kBandText : kMemoryText, yellow, blue);
    const std::uint32_t steps = scan_steps(plan);
    for (std::uint32_t i = 0; i < steps; ++i) {
        const std::uint32_t target = scan_target(plan, i);
        r8::send(scan_command(plan, target));
        // The dwell counts from when the receiver has the whole command (a
        // line that takes nothing for so long gets no answer either).
        if (wait_drawing(panel, after(kSilentMs), {}, nullptr, [] { return ComLenTx() == 0; }) == Waited::kKey)
            return key_ends_sweep();
        if (wait_drawing(panel, after(plan.dwell_ms)) == Waited::kKey) return key_ends_sweep();

        // The answer is a record taken after the request that shows this
        // step: records the control port asked for may come between.
        const std::uint64_t asked = last_seq();
        const std::int64_t give_up = after(kSilentMs);
        r8::TakenRecord answer;
        const auto shows_this_step = [&](const r8::TakenRecord& rec) {
            return rec.seq > asked && shows_step(plan, target, rec.status);
        };
        for (int ask = 1;; ++ask) {
            r8::send(r8::cmd::kStatusRequest);
            const std::int64_t until = ask < kAsks ? std::min(give_up, after(kAskAgainMs)) : give_up;
            const Waited w = wait_drawing(panel, until, shows_this_step, &answer);
            if (w == Waited::kKey) return key_ends_sweep();
            if (w == Waited::kRecord) break;
            if (pump::now_ms() >= give_up) {
                report(kSilentText);
                return ScanEnd::kSilent;
            }
            r8::send(scan_command(plan, target));
            if (wait_drawing(panel, after(plan.dwell_ms)) == Waited::kKey) return key_ends_sweep();
        }
        if (!signal_heard(answer.status)) continue;
        if (const auto end = at_hit(panel, plan, answer)) return *end;
    }
    return ScanEnd::kDone;
}

void band_scan(Panel& panel) {
    std::optional<std::uint32_t> tuned;
    if (panel.last.seq > 0) tuned = r8::record_freq_10hz(panel.last.status);
    ScanPlan plan;
    if (!ask_band_scan(panel, tuned, plan)) return;
    (void)run_scan(panel, plan);
    poll_rad(panel);
}

void memory_scan(Panel& panel) {
    ScanPlan plan;
    if (!ask_memory_scan(panel, plan)) return;
    (void)run_scan(panel, plan);
    poll_rad(panel);
}

}  // namespace rxpanel
