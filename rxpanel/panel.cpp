// The control panel's state.
#include "panel.h"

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
}

}  // namespace rxpanel
