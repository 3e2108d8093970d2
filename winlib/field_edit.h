// The keyboard dialogue of a data-entry field.  Field positions count from 0.
#pragma once

#include "winlib/field.h"

namespace winlib {

// Edits until an exit key; n entry positions are skipped first.
int edit_field(FIELD* f, int fc, int bc, int ch, int n);
// The cursor shape for the insert state: half a cell while inserting.
void adjust_cursor_size_();

}  // namespace winlib
