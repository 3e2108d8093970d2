// The memory-channel entry of ALT-L: a two-digit channel number typed into a
// small box; on Enter the key loop sends the store command with those two
// characters, which stores the receiver's current setup into that channel.
// Esc abandons the entry and nothing is sent.
//
// Coordinates: screen positions.
#include "channel_store.h"

#include "entry_box.h"
#include "panel.h"
#include "pc/keyboard.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

// The box, 22 x 3: the prompt, then two digit positions.
EntryBox channel_entry_box() {
    return EntryBox{
        .width = 22,
        .prompt = "Memory Channel: ",
        .field_col = 17,
        .tmpl = "%[0-9]d%d",
        .case_use = 21,
        .on_error = u_err_mem,
    };
}

// The field's error routine: the error box, whatever the key.
int u_err_mem(FIELD*, int*) { return entry_error_box(); }

// ALT-L: the two characters of the channel into memch, or -1 when Esc
// abandoned the entry (or the box could not be made): then nothing is to be
// stored and memch keeps what it held.  A position not typed holds a blank,
// which is what is stored for it.
int mem_ch(Panel& panel) {
    EntryBox& channel_box = panel.channel_box;
    std::int16_t* memch = panel.memch;
    char typed[4] = {' ', ' ', '\0', '\0'};
    if (!edit_entry_box(panel, channel_box, typed)) return -1;
    hide_window(channel_box.w);
    if (channel_box.f->lastkey == kbd::kEsc) return -1;
    memch[0] = static_cast<unsigned char>(typed[0]);
    memch[1] = static_cast<unsigned char>(typed[1]);
    return memch[0];
}

}  // namespace rxpanel
