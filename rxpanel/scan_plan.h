// What a scan steps through: the band between two edges in equal steps, or
// a range of memory channels, and how each step is tuned and recognised.
// Frequencies in units of 10 Hz (the receiver's resolution).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "link/commands.h"
#include "link/status_record.h"

namespace rxpanel {

enum class ScanKind { kBand, kMemory };

struct ScanPlan {
    ScanKind kind = ScanKind::kBand;
    // The first and the last step: frequencies, or channel numbers.  The
    // scan goes from first towards last, up or down.
    std::uint32_t first = 0, last = 0;
    std::uint32_t step_10hz = 500;  // band scan only
    std::int64_t dwell_ms = 100;    // after tuning, before the status request
    std::int64_t hold_ms = 0;       // on a hit before going on; 0: until a key
};

// The receiver's tuning range.
inline constexpr std::uint32_t kScanMinFreq10Hz = 10000;    // 0.10000 MHz
inline constexpr std::uint32_t kScanMaxFreq10Hz = 2999999;  // 29.99999 MHz
inline constexpr std::uint32_t kScanChannels = 100;

// How many steps the scan takes: every step from first that does not pass
// last (at least one).
std::uint32_t scan_steps(const ScanPlan& p);
// The frequency or channel of step i (from 0).
std::uint32_t scan_target(const ScanPlan& p, std::uint32_t i);
// What tunes the receiver to a step: the frequency command as the
// frequency entry sends it ("F" dd.ddddd, a blank, CR), or the channel
// recall "C" d d CR.
r8::Command scan_command(const ScanPlan& p, std::uint32_t target);
// Where a record shows the receiver, in the scan's terms: its frequency,
// or the channel recalled in memory mode; nullopt when neither.
std::optional<std::uint32_t> record_step(const ScanPlan& p, const r8::StatusRecord& r);
// Whether a record shows the receiver on that step.
bool shows_step(const ScanPlan& p, std::uint32_t target, const r8::StatusRecord& r);
// A signal is heard: "#" at record position 19.
bool signal_heard(const r8::StatusRecord& r);

// "9.58000", "15.00000": megahertz with five decimals, no leading blank.
std::string mhz_text(std::uint32_t freq_10hz);

}  // namespace rxpanel
