// rxpanel: the control panel of the receiver.  Every part of the program in
// one include, for the program's entry and the tests.
#pragma once

#include "panel_layout.h"
#include "panel.h"
#include "startup.h"
#include "program_shell.h"
#include "port_switch.h"
#include "suspend.h"
#include "panel_marks.h"
#include "status_poll.h"
#include "setting_menus.h"
#include "entry_box.h"
#include "freq_entry.h"
#include "memory_mode.h"
#include "channel_store.h"
#include "station_log.h"
#include "help_screen.h"
#include "frame_box.h"
#include "closing_screen.h"
