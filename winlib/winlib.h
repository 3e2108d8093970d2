// The text window library, all of it: the screen and its adapters, direct
// output at screen positions, overlapping windows, virtual screens and
// scrolling, popup menus, data-entry fields, the keyboard, the timer-tick
// hook and the on-screen clock.  Each part has its own header; this one
// takes them all in.
//
// Everything lives in namespace winlib; a program names it (winlib::WINDOW)
// or brings in what it uses.  Where another header has the same name (POSIX
// pause() in <unistd.h>), winlib::pause says which one is meant.
//
// Coordinates: screen positions count from 0 at the top-left cell; window
// positions from 0 at the window's outer corner, decorations included;
// working-area positions from the first cell inside border and shadow.
// Results: 0 success, -1 failure or nothing to change; creating operations
// return an identifier 1-254, or -1 (no memory for the record), -2 (no
// memory for the cells), -3 (no free identifier).
#pragma once

#include "winlib/adapter.h"
#include "winlib/bios_output.h"
#include "winlib/cell.h"
#include "winlib/cell_output.h"
#include "winlib/clock.h"
#include "winlib/decorations.h"
#include "winlib/delay.h"
#include "winlib/direct_output.h"
#include "winlib/field.h"
#include "winlib/field_edit.h"
#include "winlib/key_service.h"
#include "winlib/palette.h"
#include "winlib/popup_menu.h"
#include "winlib/scroll.h"
#include "winlib/scroll_hardware.h"
#include "winlib/snow_output.h"
#include "winlib/tick_hook.h"
#include "winlib/video.h"
#include "winlib/virtual_screen.h"
#include "winlib/window.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"
