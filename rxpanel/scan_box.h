// The box that asks for a scan's values, one at a time, on the entry box's
// prompt line (F2 band scan, F3 memory scan).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "entry_box.h"
#include "scan_plan.h"

namespace rxpanel {

struct Panel;

// The scan box as it is first made (its prompt and template are set for
// each question).
EntryBox scan_entry_box();

// A typed answer: digits, at most one point, blanks around them.
enum class AnswerForm { kEmpty, kBad, kNumber };
struct Answer {
    AnswerForm form = AnswerForm::kEmpty;
    std::int64_t value = 0;  // in units of 10^-decimals
};
// Reads a typed answer as a number with at most `decimals` places.
Answer read_answer(std::string_view typed, int decimals);

// The default beside a prompt: the value with `decimals` places, trailing
// zeros and a bare point dropped unless keep_decimals; at least
// int_digits digits before the point.
std::string answer_text(std::int64_t value, int decimals, bool keep_decimals, int int_digits);

// The text cursor's place and shape when made, given back when it goes:
// the box hides the cursor and leaves it where its editing ended, and a
// scan asked for must leave the panel's cursor as it found it, whether
// Esc left a prompt or the scan ran.
class KeptCursor {
  public:
    KeptCursor();
    ~KeptCursor();
    KeptCursor(const KeptCursor&) = delete;
    KeptCursor& operator=(const KeptCursor&) = delete;

  private:
    int col_ = 0, row_ = 0;
    int shape_;  // start line << 8 | end line, as the BIOS reports it
};

// Asks the band scan's values (lower edge, upper edge, step, dwell, hold)
// into plan; tuned_10hz is the default lower edge (none when the panel has
// no record yet).  False when Esc left a prompt (or the box cannot be made):
// nothing is to be sent.
[[nodiscard]] bool ask_band_scan(Panel& panel, std::optional<std::uint32_t> tuned_10hz, ScanPlan& plan);
// The memory scan's values: first channel, last channel, dwell, hold.
[[nodiscard]] bool ask_memory_scan(Panel& panel, ScanPlan& plan);

}  // namespace rxpanel
