// The memory-channel entry of ALT-L: a two-digit channel number typed into a
// small box; the key loop then sends the store command with those two
// characters, which stores the receiver's current setup into that channel.
//
// Coordinates: screen positions.
#include "channel_store.h"

#include "entry_box.h"
#include "winlib/winlib.h"

using namespace winlib;

std::int16_t memch[3];

namespace {

// The box, 22 x 3: the prompt, then two digit positions.
EntryBox channel_box{
    .width = 22,
    .prompt = "Memory Channel: ",
    .field_col = 17,
    .tmpl = "%[0-9]d%d",
    .case_use = 21,
    .on_error = u_err_mem,
};

}  // namespace

// The field's error routine: the error box, whatever the key.
int u_err_mem(FIELD*, int*) { return entry_error_box(); }

// ALT-L: the two characters of the channel into memch.  A position not
// typed holds a blank, which is what is stored for it; so is a box that
// could not be made.
int mem_ch() {
    char typed[4] = {' ', ' ', '\0', '\0'};
    if (edit_entry_box(channel_box, typed)) hide_window(channel_box.w);
    memch[0] = static_cast<unsigned char>(typed[0]);
    memch[1] = static_cast<unsigned char>(typed[1]);
    return memch[0];
}
