// Tuning by steps from the panel: the steps an operator chooses among, and
// the frequency a number of steps away.  Frequencies in units of 10 Hz.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rxpanel {

struct TuningStep {
    std::uint32_t size_10hz;
    std::string_view words;  // as the panel shows it, apart from the receiver's knob STEP
};

// Smallest first; Right picks the next larger, Left the next smaller.
inline constexpr std::array<TuningStep, 7> kTuningSteps{{
    {1, "0.01 kHz"},
    {10, "0.1 kHz"},
    {100, "1 kHz"},
    {500, "5 kHz"},
    {900, "9 kHz"},
    {1000, "10 kHz"},
    {10000, "100 kHz"},
}};
inline constexpr std::size_t kStartStep = 3;  // 5 kHz

// The step `by` places along the table from `index`, held at its ends.
std::size_t step_along(std::size_t index, int by);

// The frequency `steps` steps of `size_10hz` from `from`, held within what
// the receiver tunes (0.10000-29.99999 MHz).
std::uint32_t tuned_by(std::uint32_t from, int steps, std::uint32_t size_10hz);

}  // namespace rxpanel
