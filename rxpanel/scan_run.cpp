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
#include "record_wait.h"
#include "scan_log.h"
#include "serial/cport.h"
#include "status_poll.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/record_stream.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

// The receiver answers a status request within some 30 ms; after this long
// it is not going to.
constexpr std::int64_t kSilentMs = 2000;
// No record that shows the step this long after the request: line noise
// spoiled the step's command or its answer, and the step is asked again,
// as often as kSilentMs from the first request allows.  An answer takes
// some 30 ms, a few answers to the control port's requests may come first;
// sooner asks get more tries through the 2 s on a noisy line, where a
// spoiled answer's remains often spoil the next one too.
constexpr std::int64_t kAskAgainMs = 150;

constexpr std::string_view kBandText = " BAND SCAN - ESC STOPS ";
constexpr std::string_view kMemoryText = " MEMORY SCAN - ESC STOPS ";
// Right of the port name and the NET mark (columns 3-14), inside the frame.
constexpr int kHitCol = 15;
constexpr const char* kSilentText = " NO STATUS FROM THE RECEIVER - SCAN ENDED - PRESS ANY KEY ";
constexpr const char* kRetunedText = " RECEIVER RETUNED BY A CLIENT - SCAN ENDED - PRESS ANY KEY ";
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

// A message centred on the bottom line until a key, which only
// acknowledges it; it stands a moment first, so that a key typed ahead
// does not take it away unseen.
void report(const char* text) { show_frame_message(text); }

using Wanted = std::function<bool(const r8::TakenRecord&)>;

// Draws every record that arrives until a key waits, a record `wanted`
// accepts arrives (into *got), or the moment until_ms (-1: no end) or
// `over` says so (both kTime).
Waited scan_wait(Panel& panel, std::int64_t until_ms, const Wanted& wanted = {}, r8::TakenRecord* got = nullptr,
                 const std::function<bool()>& over = {}) {
    return wait_drawing(panel, {.until_ms = until_ms, .wanted = wanted, .over = over}, got);
}

std::int64_t after(std::int64_t ms) { return pump::now_ms() + ms; }

std::uint64_t last_seq() {
    const r8::TakenRecord* r = r8::latest_record();
    return r ? r->seq : 0;
}

// Sends a step's command and waits until it has left the line (the kit's
// queue, then the line's own time for the last byte), then the dwell: the
// receiver has held the whole command for the dwell when the request goes.
Waited tune(Panel& panel, const ScanPlan& plan, std::uint32_t target) {
    r8::send(scan_command(plan, target));
    // A line that takes nothing for so long gets no answer either.
    if (scan_wait(panel, after(kSilentMs), {}, nullptr, [] { return ComLenTx() == 0; }) == Waited::kKey)
        return Waited::kKey;
    return scan_wait(panel, ComTxDoneMs() + plan.dwell_ms);
}

// A record shows the receiver neither on the step nor where `before` had
// it: the scan did not put it there, so a client of the control port did
// (noise spoils records, it does not make them up).
bool tuned_elsewhere(const ScanPlan& plan, std::uint32_t target, const r8::StatusRecord& before,
                     const r8::StatusRecord& now) {
    const auto at = record_step(plan, now);
    return at != target && at != record_step(plan, before);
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
    const std::string station = shown_station(panel);
    const RowNotice notice(kHitCol, hit_text(hit.status), black, white);
    const std::int64_t until = plan.hold_ms > 0 ? after(plan.hold_ms) : -1;
    const std::uint32_t on = record_step(plan, hit.status).value_or(0);  // a hit shows its step
    r8::TakenRecord moved;
    const auto moved_off = [&](const r8::TakenRecord& rec) { return tuned_elsewhere(plan, on, hit.status, rec.status); };
    const Waited w = scan_wait(panel, until, moved_off, &moved);
    if (w == Waited::kRecord) {
        report(kRetunedText);
        return ScanEnd::kRetuned;
    }
    if (w == Waited::kTime) return std::nullopt;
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
    // Where the receiver was before the step's command (unknown before the
    // first record).
    std::optional<r8::StatusRecord> was_on;
    if (panel.last.seq > 0) was_on = panel.last.status;
    for (std::uint32_t i = 0; i < steps; ++i) {
        const std::uint32_t target = scan_target(plan, i);
        if (tune(panel, plan, target) == Waited::kKey) return key_ends_sweep();

        // The answer is a record taken after the request that shows this
        // step, or the receiver somewhere else: records the control port
        // asked for may come between.
        const std::uint64_t asked = last_seq();
        const std::int64_t give_up = after(kSilentMs);
        r8::TakenRecord answer;
        const auto answers_step = [&](const r8::TakenRecord& rec) {
            return rec.seq > asked && (shows_step(plan, target, rec.status) ||
                                       (was_on && tuned_elsewhere(plan, target, *was_on, rec.status)));
        };
        for (;;) {
            r8::send(r8::cmd::kStatusRequest);
            const Waited w = scan_wait(panel, std::min(give_up, after(kAskAgainMs)), answers_step, &answer);
            if (w == Waited::kKey) return key_ends_sweep();
            if (w == Waited::kRecord) break;
            if (pump::now_ms() >= give_up) {
                report(kSilentText);
                return ScanEnd::kSilent;
            }
            if (tune(panel, plan, target) == Waited::kKey) return key_ends_sweep();
        }
        if (!shows_step(plan, target, answer.status)) {
            report(kRetunedText);
            return ScanEnd::kRetuned;
        }
        was_on = answer.status;
        if (!signal_heard(answer.status)) continue;
        if (const auto end = at_hit(panel, plan, answer)) return *end;
    }
    return ScanEnd::kDone;
}

namespace {

// Asks the plan and scans it, then follows the receiver until a key; the
// cursor is as before once the box or the scan is done, before that wait.
void ask_and_scan(Panel& panel, const std::function<bool(ScanPlan&)>& ask) {
    {
        const KeptCursor kept;
        ScanPlan plan;
        if (!ask(plan)) return;
        (void)run_scan(panel, plan);
    }
    poll_rad(panel);
}

}  // namespace

void band_scan(Panel& panel) {
    std::optional<std::uint32_t> tuned;
    if (panel.last.seq > 0) tuned = r8::record_freq_10hz(panel.last.status);
    ask_and_scan(panel, [&](ScanPlan& plan) { return ask_band_scan(panel, tuned, plan); });
}

void memory_scan(Panel& panel) {
    ask_and_scan(panel, [&](ScanPlan& plan) { return ask_memory_scan(panel, plan); });
}

}  // namespace rxpanel
