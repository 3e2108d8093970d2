// The steps of a scan and the commands and records that belong to them.
#include "scan_plan.h"

#include <cstdio>

namespace rxpanel {

namespace {

// Subtracts the smaller from the larger, since an unsigned difference would wrap when a scan runs
// downwards.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

char digit(std::uint32_t v) { return static_cast<char>('0' + v % 10); }

}  // namespace

std::uint32_t scan_steps(const ScanPlan& p) {
    const std::uint32_t step = p.kind == ScanKind::kMemory || p.step_10hz == 0 ? 1 : p.step_10hz;
    // The division drops a remainder, so the scan can end short of last: 10000 to 11200 by 500
    // gives 1200 / 500 + 1 = 3 steps, ending at 11000.
    return distance(p.first, p.last) / step + 1;
}

std::uint32_t scan_target(const ScanPlan& p, std::uint32_t i) {
    const std::uint32_t step = p.kind == ScanKind::kMemory ? 1 : p.step_10hz;
    // With i below scan_steps, i * step stays within the distance, so counting down cannot wrap
    // below zero.
    return p.last >= p.first ? p.first + i * step : p.first - i * step;
}

r8::Command scan_command(const ScanPlan& p, std::uint32_t target) {
    // Tens digit first, so channel 7 goes out as '0', '7'.
    if (p.kind == ScanKind::kMemory) return r8::cmd::recall(digit(target / 10), digit(target));
    return r8::cmd::frequency_of(target);
}

std::optional<std::uint32_t> record_step(const ScanPlan& p, const r8::StatusRecord& r) {
    if (p.kind == ScanKind::kBand) return r8::record_freq_10hz(r);
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    if (r.marker != '*' || !is_digit(r.channel[0]) || !is_digit(r.channel[1])) return std::nullopt;
    return static_cast<std::uint32_t>((r.channel[0] - '0') * 10 + (r.channel[1] - '0'));
}

bool shows_step(const ScanPlan& p, std::uint32_t target, const r8::StatusRecord& r) {
    // An empty record_step equals no target, so a record without a readable place never matches.
    return record_step(p, r) == target;
}

bool signal_heard(const r8::StatusRecord& r) { return r.frequency[9] == '#'; }

std::string mhz_text(std::uint32_t freq_10hz) {
    char text[16];
    // The padding keeps zeros after the point: 1500050 becomes 15.00050.
    std::snprintf(text, sizeof text, "%u.%05u", freq_10hz / 100000, freq_10hz % 100000);
    return text;
}

}  // namespace rxpanel
