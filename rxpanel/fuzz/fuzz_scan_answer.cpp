// Fuzz harness for what a scan reads: the answers typed into its box and
// the receiver's records.  An answer that reads as a number reads back the
// same from the default text made of it; a record's frequency is one the
// receiver could show, and the scan log's line of any record keeps its
// columns.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz_require.h"
#include "rxpanel/scan_box.h"
#include "rxpanel/scan_log.h"
#include "rxpanel/scan_plan.h"
#include "link/status_record.h"

using namespace rxpanel;

namespace {

void require(bool ok, const char* what, std::string_view input) { fuzz::require(ok, "scan", what, input); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the places, the rest is the typed text.
    const int decimals = data[0] % 6;
    const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);
    const Answer a = read_answer(typed, decimals);
    if (a.form == AnswerForm::kNumber) {
        require(a.value >= 0, "a negative value", typed);
        for (bool keep : {false, true}) {
            const Answer back = read_answer(answer_text(a.value, decimals, keep, 2), decimals);
            require(back.form == AnswerForm::kNumber && back.value == a.value, "the default reads back otherwise", typed);
        }
    }

    const std::string record(typed.substr(0, r8::kStatusBufferSize - 1));
    const r8::StatusRecord r = r8::decode_status(record);
    if (const auto f = r8::record_freq_10hz(r)) require(*f <= 9999999, "a frequency of more than eight digits", typed);
    const std::string line = scan_log_line(r8::decode_status(record), LogStamp{2026, 12, 20, 21, 0, 0}, typed);
    require(line.size() == 80 && line[22] == '+', "a scan log line out of its columns", typed);
    return 0;
}
