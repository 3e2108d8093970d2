// Tuning by steps.
#include "tuning_step.h"

#include <algorithm>

#include "link/status_record.h"

namespace rxpanel {

std::size_t step_along(std::size_t index, int by) {
    // Signed arithmetic lets a step left of index 0 become -1 and clamp to 0 instead of wrapping.
    const auto last = static_cast<std::int64_t>(kTuningSteps.size()) - 1;
    return static_cast<std::size_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(index) + by, 0, last));
}

std::uint32_t tuned_by(std::uint32_t from, int steps, std::uint32_t size_10hz) {
    // Widened to 64 bits before the clamp: 12000 less 10 steps of 500 is 7000, held at 10000.
    const std::int64_t f = static_cast<std::int64_t>(from) + static_cast<std::int64_t>(steps) * size_10hz;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(f, r8::kLowestFreq10Hz, r8::kHighestFreq10Hz));
}

}  // namespace rxpanel
