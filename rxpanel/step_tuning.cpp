// Step tuning.  A held key never queues more than the line carries: the
// step keys that wait are folded into one target, and the next frequency
// command goes out only once the previous one has left the line; the wait
// for it draws records and gathers more keys meanwhile.
#include "step_tuning.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "pc/keyboard.h"
#include "pump/pump.h"
#include "record_wait.h"
#include "serial/cport.h"
#include "status_poll.h"
#include "tuning_step.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/status_record.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

// Panel window row 20 (screen row 23), left of SYNCRO's "( )Off": no mark
// or text there.  Wide enough for the longest step's words.
constexpr int kStepCol = 3, kStepRow = 20, kStepWidth = 20;
constexpr const char* kStepLabel = "ARROWS TUNE ";
constexpr std::int64_t kAskMs = 2000;  // for a record when the panel has none
// A step's frequency that no record has shown by then (refused, say) no
// longer counts: the records rule again.
constexpr std::int64_t kAnswerMs = 2000;
constexpr int kFrequencyCol = 56, kFrequencyRow = 5;  // the panel's frequency value (screen)

struct StepKey {
    std::uint16_t key;
    int steps;
};
constexpr std::array<StepKey, 4> kStepKeys{{
    {kbd::kUp, 1},
    {kbd::kDown, -1},
    {kbd::kPgUp, 10},
    {kbd::kPgDn, -10},
}};

// The steps a key word tunes (by scan code, as the key table finds it); 0
// for any other key and for none.
int steps_of(std::uint16_t word) {
    if (word == 0 || !kbd::is_extended(word)) return 0;
    for (const StepKey& k : kStepKeys)
        if ((k.key >> 8) == (word >> 8)) return k.steps;
    return 0;
}

// The pump time at which everything handed to the kit will have left the line.
std::int64_t line_free_ms() {
    const std::int64_t now = pump::now_ms();
    return std::max({ComTxDoneMs(), now, now + r8::line_ms(ComLenTx())});
}

bool line_free() { return ComLenTx() == 0 && ComTxDoneMs() <= pump::now_ms(); }

// Where the next step counts from: the frequency the last step sent while
// it is unanswered, else the last record's.
std::optional<std::uint32_t> step_base(Panel& panel) {
    if (panel.step_target_10hz != 0 && pump::now_ms() < panel.step_sent_ms + kAnswerMs) return panel.step_target_10hz;
    panel.step_target_10hz = 0;
    if (panel.last.seq == 0) return std::nullopt;
    return r8::record_freq_10hz(panel.last.status);
}

// Without a record: asks for one and waits for it.  Step keys pressed
// meanwhile add to `steps`; another key gives up, and is left for the loop.
std::optional<std::uint32_t> ask_frequency(Panel& panel, int& steps) {
    r8::send(r8::cmd::kStatusRequest);
    const WaitFor w{
        .until_ms = pump::now_ms() + kAskMs,
        .wanted = [](const r8::TakenRecord& r) { return r8::record_freq_10hz(r.status).has_value(); },
    };
    r8::TakenRecord got;
    for (;;) {
        switch (wait_drawing(panel, w, &got)) {
            case Waited::kRecord: return r8::record_freq_10hz(got.status);
            case Waited::kTime: return std::nullopt;
            case Waited::kKey: break;
        }
        const int more = steps_of(kbd::peek_key());
        if (more == 0) return std::nullopt;
        (void)kbd::read_key();
        steps += more;
    }
}

// The frequency sent shows at once, as the record will show it (a blank
// for a leading zero); the record that answers draws it again.  The signal
// flag's cell after it is left to the records.
void show_sent(std::uint32_t f) {
    const std::string t = r8::cmd::dd_ddddd(f);
    std::string shown = t.substr(0, 6) + "." + t.substr(6, 2);
    if (shown[0] == '0') shown[0] = ' ';
    prints(kFrequencyCol, kFrequencyRow, yellow, blue, shown.c_str());
}

void send_frequency(Panel& panel, std::uint32_t f) {
    show_sent(f);
    r8::send(r8::cmd::frequency_of(f));
    r8::send(r8::cmd::kStatusRequest);
    panel.step_target_10hz = f;
    panel.step_sent_ms = pump::now_ms();
}

void tune(Panel& panel, int steps) {
    std::optional<std::uint32_t> from = step_base(panel);
    if (!from) from = ask_frequency(panel, steps);
    if (!from) return;
    const std::uint32_t size = kTuningSteps[panel.tuning_step].size_10hz;
    std::uint32_t sent = *from;
    std::uint32_t target = tuned_by(*from, steps, size);
    for (;;) {
        for (int more; (more = steps_of(kbd::peek_key())) != 0;) {
            (void)kbd::read_key();
            target = tuned_by(target, more, size);
        }
        if (target == sent) break;
        if (line_free()) {
            send_frequency(panel, target);
            sent = target;
            continue;
        }
        const std::int64_t free_at = line_free_ms();
        if (kbd::peek_key() != 0) {
            // Another key waits and would end a key wait at once: sleep
            // out the command still on the line (a few ms), then draw.
            pump::sleep_ms(std::max<std::int64_t>(1, free_at - pump::now_ms()));
            draw_waiting_records(panel);
        } else {
            (void)wait_drawing(panel, {.until_ms = std::max(free_at, pump::now_ms() + 1), .key_first = true});
        }
    }
    poll_rad(panel);
}

}  // namespace

void step_up(Panel& panel) { tune(panel, 1); }
void step_down(Panel& panel) { tune(panel, -1); }
void page_up(Panel& panel) { tune(panel, 10); }
void page_down(Panel& panel) { tune(panel, -10); }

void larger_step(Panel& panel) {
    panel.tuning_step = step_along(panel.tuning_step, 1);
    draw_tuning_step(panel);
}

void smaller_step(Panel& panel) {
    panel.tuning_step = step_along(panel.tuning_step, -1);
    draw_tuning_step(panel);
}

void draw_tuning_step(Panel& panel) {
    if (panel.w2 == nullptr) return;
    std::string words(kTuningSteps[panel.tuning_step].words);
    words.resize(static_cast<std::size_t>(kStepWidth) - std::string_view(kStepLabel).size(), ' ');
    w_prints(panel.w2, kStepCol, kStepRow, white, blue, kStepLabel);
    w_prints(panel.w2, kStepCol + static_cast<int>(std::string_view(kStepLabel).size()), kStepRow, yellow, blue,
             words.c_str());
}

void note_step_answer(Panel& panel, const r8::TakenRecord& record) {
    if (panel.step_target_10hz != 0 && r8::record_freq_10hz(record.status) == panel.step_target_10hz)
        panel.step_target_10hz = 0;
}

}  // namespace rxpanel
