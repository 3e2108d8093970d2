// Frequency entry (key F): the operator types two megahertz digits, three
// kilohertz digits and two more into the mask "  .   .   ", the typed text
// goes into the panel's frequency display and the frequency command is sent,
// then the panel follows the receiver's status.  No range check: the
// receiver's answer is the only feedback.
//
// Coordinates: screen positions.

#include "freq_entry.h"
#include "key_pass_through.h"
#include "entry_box.h"
#include "freq_point.h"
#include "panel.h"
#include "status_poll.h"
#include "link/commands.h"
#include "link/record_stream.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kDisplayCol = 56, kDisplayRow = 5;  // the panel's frequency value

}  // namespace

// The box, 33 x 3: two megahertz digits, a point, three kilohertz digits, a
// point and two more, then a blank.
EntryBox frequency_entry_box() {
    return EntryBox{
        .width = 33,
        .prompt = "Frequency:            -MHz      ",
        .field_col = 12,
        .tmpl = "%[0-9]d%d.%d%d%d.%d%d ",
        .case_use = 21,
        .on_error = u_err,
        .user_keys = frequency_point_keys(),
        .on_key = frequency_point,
    };
}

// The field's error routine: the error box, whatever the key.
int u_err(FIELD*, int*) { return entry_error_box(); }

// Key F: the entry, the frequency command, the status request and the poll.
void freq(Panel& panel) {
    EntryBox& freq_box = panel.freq_box;
    const char* frec = panel.frec;
    if (!edit_entry_box(panel, freq_box, panel.frec)) return;

    // The whole mask, both points and the final blank included.
    prints(kDisplayCol, kDisplayRow, yellow, blue, freq_box.f->literal);

    key_pass_through();
    // The point is the command's own; the field's second point is not sent.
    const char dd_ddddd[8] = {frec[0], frec[1], '.', frec[2], frec[3], frec[4], frec[5], frec[6]};
    r8::send(r8::cmd::frequency({dd_ddddd, sizeof dd_ddddd}));
    hide_window(freq_box.w);

    r8::send(r8::cmd::kStatusRequest);
    poll_rad(panel);
}

}  // namespace rxpanel
