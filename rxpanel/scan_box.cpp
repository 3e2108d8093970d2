// The scan's questions: one entry box at screen (2, 4), the same as the
// frequency entry's, whose prompt line asks each value in turn with its
// default beside it.  An empty answer takes the default; a value out of
// range gets the error box and the question again; Esc at any prompt
// leaves, and nothing is sent.
//
// Coordinates: virtual positions of the box (column, row from 0).
#include "scan_box.h"

#include <algorithm>
#include <string>

#include "entry_box.h"
#include "panel.h"
#include "pc/keyboard.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

// What a value is typed in and where it must lie.  Values are kept in
// units of 10^-decimals of the unit typed; the field's own template limits
// the places that can be typed.
struct Unit {
    const char* tmpl;   // a number field: digits, one point
    int decimals;
    std::int64_t min, max;
    bool keep_decimals;  // in the default shown
    int int_digits;
};
constexpr Unit kMhz{"%8.5f", 5, 10000, 3000000, true, 1};      // 0.1-30 MHz, in 10 Hz
constexpr Unit kKhz{"%5.1f", 2, 10, 99990, false, 1};          // 0.1-999.9 kHz, in 10 Hz
constexpr Unit kMilliseconds{"%5.0f", 0, 0, 99999, false, 1};
constexpr Unit kSeconds{"%5.1f", 3, 0, 999900, false, 1};     // in ms
constexpr Unit kChannel{"%2.0f", 0, 0, kScanChannels - 1, false, 2};

struct Question {
    const char* label;
    const Unit& unit;
};
constexpr Question kLower{"Lower edge MHz", kMhz};
constexpr Question kUpper{"Upper edge MHz", kMhz};
constexpr Question kStep{"Step kHz", kKhz};
constexpr Question kDwell{"Dwell ms", kMilliseconds};
constexpr Question kHold{"Hold s, 0 = key", kSeconds};
constexpr Question kFirstChannel{"First channel", kChannel};
constexpr Question kLastChannel{"Last channel", kChannel};

constexpr std::int64_t kDefaultBand10Hz = 50000;  // upper edge: lower + 0.5 MHz
constexpr std::int64_t kDefaultStep10Hz = 500;    // 5 kHz
constexpr std::int64_t kDefaultDwellMs = 100;
constexpr std::int64_t kDefaultHoldMs = 0;
constexpr int kFieldCol = 27;  // every answer starts here; prompts are shorter

int field_error(FIELD*, int*) { return entry_error_box(); }

// 37 x 3, as the memo box: the prompt and its default, then the field.
// Asks one value in the panel's scan box until it is in range; nullopt
// when Esc left the prompt.  The box points at the panel's scan prompt
// while it asks.
std::optional<std::int64_t> ask(Panel& panel, const Question& q, std::optional<std::int64_t> fallback) {
    const Unit& u = q.unit;
    std::string& prompt = panel.scan_prompt;
    EntryBox& box = panel.scan_box;
    prompt = q.label;
    if (fallback) prompt += " (" + answer_text(*fallback, u.decimals, u.keep_decimals, u.int_digits) + ")";
    prompt += ":";
    prompt.resize(static_cast<std::size_t>(std::max<int>(kFieldCol, static_cast<int>(prompt.size()))), ' ');
    box.prompt = prompt.c_str();
    box.tmpl = u.tmpl;
    for (;;) {
        char typed[40] = {};
        if (!edit_entry_box(panel, box, typed)) return std::nullopt;
        if (box.f->lastkey == kbd::kEsc) {
            hide_window(box.w);
            return std::nullopt;
        }
        const Answer a = read_answer(typed, u.decimals);
        std::optional<std::int64_t> value;
        if (a.form == AnswerForm::kEmpty) value = fallback;
        if (a.form == AnswerForm::kNumber && a.value >= u.min && a.value <= u.max) value = a.value;
        if (!value) entry_error_box();
        // Hidden before it is opened again: the next opening keeps the
        // screen under it as it is now.
        hide_window(box.w);
        if (value) return value;
    }
}

std::uint32_t tunable(std::int64_t f) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(f, kScanMinFreq10Hz, kScanMaxFreq10Hz));
}

// Dwell and hold, the questions both scans end with.
bool ask_timing(Panel& panel, ScanPlan& plan) {
    const auto dwell = ask(panel, kDwell, kDefaultDwellMs);
    if (!dwell) return false;
    const auto hold = ask(panel, kHold, kDefaultHoldMs);
    if (!hold) return false;
    plan.dwell_ms = *dwell;
    plan.hold_ms = *hold;
    return true;
}

}  // namespace

KeptCursor::KeptCursor() : shape_(get_cursor_size()) { get_cursor_position(&col_, &row_); }

KeptCursor::~KeptCursor() {
    // Hidden is given back as curs(0) hides, so that a later curs(1)
    // shows the shape it saved rather than this hidden one.
    constexpr int kHiddenBit = 0x20;  // in the start line
    if ((shape_ >> 8) & kHiddenBit) set_absolute_cursor_size(0, 0, 0);
    else set_absolute_cursor_size(shape_ >> 8, shape_ & 0xFF, 0);
    cursor(col_, row_);
}

// 37 x 3, as the memo box: the prompt and its default, then the field.
EntryBox scan_entry_box() {
    return EntryBox{
        .width = 37,
        .prompt = "",
        .field_col = kFieldCol,
        .tmpl = "",
        .case_use = 21,
        .on_error = field_error,
    };
}

Answer read_answer(std::string_view typed, int decimals) {
    const auto first = typed.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    typed = typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    // Digits before the point: far beyond every range, and with the places
    // far within int64.
    constexpr int kMostWholeDigits = 12;
    std::int64_t value = 0;
    int places = -1;  // -1 before the point
    int whole = 0;
    for (char c : typed) {
        if (c == '.') {
            if (places >= 0) return {AnswerForm::kBad};
            places = 0;
            continue;
        }
        if (c < '0' || c > '9') return {AnswerForm::kBad};
        if (places < 0 ? ++whole > kMostWholeDigits : ++places > decimals) return {AnswerForm::kBad};
        value = value * 10 + (c - '0');
    }
    if (whole == 0 && places <= 0) return {AnswerForm::kBad};
    for (int p = std::max(places, 0); p < decimals; ++p) value *= 10;
    return {AnswerForm::kNumber, value};
}

std::string answer_text(std::int64_t value, int decimals, bool keep_decimals, int int_digits) {
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    std::string whole = std::to_string(value / scale);
    if (static_cast<int>(whole.size()) < int_digits) whole.insert(0, int_digits - whole.size(), '0');
    if (decimals == 0) return whole;
    std::string places = std::to_string(value % scale + scale).substr(1);
    if (!keep_decimals) {
        while (!places.empty() && places.back() == '0') places.pop_back();
        if (places.empty()) return whole;
    }
    return whole + "." + places;
}

bool ask_band_scan(Panel& panel, std::optional<std::uint32_t> tuned_10hz, ScanPlan& plan) {
    std::optional<std::int64_t> tuned;
    if (tuned_10hz) tuned = *tuned_10hz;
    const auto lower = ask(panel, kLower, tuned);
    if (!lower) return false;
    const auto upper = ask(panel, kUpper, std::min<std::int64_t>(*lower + kDefaultBand10Hz, kScanMaxFreq10Hz));
    if (!upper) return false;
    const auto step = ask(panel, kStep, kDefaultStep10Hz);
    if (!step) return false;
    plan = ScanPlan{};
    plan.kind = ScanKind::kBand;
    plan.first = tunable(*lower);
    plan.last = tunable(*upper);
    plan.step_10hz = static_cast<std::uint32_t>(*step);
    return ask_timing(panel, plan);
}

bool ask_memory_scan(Panel& panel, ScanPlan& plan) {
    const auto first = ask(panel, kFirstChannel, 0);
    if (!first) return false;
    const auto last = ask(panel, kLastChannel, kScanChannels - 1);
    if (!last) return false;
    plan = ScanPlan{};
    plan.kind = ScanKind::kMemory;
    plan.first = static_cast<std::uint32_t>(*first);
    plan.last = static_cast<std::uint32_t>(*last);
    return ask_timing(panel, plan);
}

}  // namespace rxpanel
