// Frequency entry (key F): the operator types two megahertz digits, three
// kilohertz digits and two more into the mask "  .   .   ", the typed text
// goes into the panel's frequency display and the frequency command is sent,
// then the panel follows the receiver's status.  No range check: the
// receiver's answer is the only feedback.
//
// Coordinates: screen positions.
#include "rxpanel.h"

char frec[40];

namespace {

// The box w14 (33 x 3) with the virtual screen vs15 and the field f15.
EntryBox freq_box{
    .width = 33,
    .prompt = "Frequency:            -MHz      ",
    .field_col = 12,
    .tmpl = "%[0-9]d%d.%d%d%d.%d%d ",
    .case_use = 21,
    .on_error = u_err,
};

constexpr int kDisplayCol = 56, kDisplayRow = 5;  // the panel's frequency value

}  // namespace

int u_err(FIELD*, int*) { return entry_error_box(); }

void freq() {
    if (!edit_entry_box(freq_box, frec)) return;

    // The whole mask, both points and the final blank included.
    prints(kDisplayCol, kDisplayRow, yellow, blue, freq_box.f->literal);

    r8::key_pass_through();
    CheckStatus();
    // The point is the command's own; the field's second point is not sent.
    // A position the operator did not type holds a blank.
    auto at = [](int i) { return frec[i] != '\0' ? frec[i] : ' '; };
    const char dd_ddddd[8] = {at(0), at(1), '.', at(2), at(3), at(4), at(5), at(6)};
    r8::send(r8::cmd::frequency({dd_ddddd, sizeof dd_ddddd}));
    hide_window(freq_box.w);

    r8::send(r8::cmd::kStatusRequest);
    poll_rad();
}
