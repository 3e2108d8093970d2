// Overlapping windows: the window table, the priority stack and the
// ownership map.  Window coordinates unless a name says otherwise.
#include "winlib/winlib.h"

namespace winlib {

WINDOW* w_chain[256];
WINDOW* w_priority[256];
int w_top;
std::uint8_t s_matrix[kMatrixRows][kMatrixCols];
WINDOW* W0;

}  // namespace winlib
