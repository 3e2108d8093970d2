// The control panel's state.
#include "panel.h"

#include <initializer_list>

#include "channel_store.h"
#include "freq_entry.h"
#include "net/listener.h"
#include "scan_box.h"
#include "station_log.h"

namespace rxpanel {

Panel::Panel()
    : freq_box(frequency_entry_box()),
      channel_box(channel_entry_box()),
      memo_box(memo_entry_box()),
      scan_box(scan_entry_box()) {}

Panel::~Panel() {
    net::set_count_watcher({});
    net::set_info_source(nullptr);
    // A box's field is made anew at each opening and kept for the caller to
    // read; the last one goes with the panel.  (Windows and virtual screens
    // belong to the window library's tables.)
    for (EntryBox* box : {&freq_box, &channel_box, &memo_box, &scan_box}) free_field_memory(&box->f);
}

}  // namespace rxpanel
