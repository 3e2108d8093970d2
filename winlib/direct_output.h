// Text straight to the write page at screen positions, bypassing the
// windows; and two small helpers the library shares.  Screen coordinates,
// 0-based.
#pragma once

namespace winlib {

// col -1 centres.  On the BIOS and retrace paths a string is cut at 132
// characters; stored directly it is not.
void prints(int col, int row, int fc, int bc, const char* s);
void printsf(int col, int row, int fc, int bc, const char* fmt, ...)
    __attribute__((format(printf, 5, 6)));
void printc(int col, int row, int fc, int bc, int ch);
// Corners included; on the BIOS and retrace paths a row is cut at 136 cells.
void clear_box(int left, int top, int right, int bottom, int fc, int bc, int ch);

// 1 when value is in the list, which ends at its first 0 (so 0 is never found).
int isinset_(const int* set, int value);
// n (10-99) as two ASCII digits into buf[0] and buf[1]; safe in a tick handler.
int cvrt_(char* buf, int n);

}  // namespace winlib
