// Links between the modules of the substitute PC that are not part of its
// public face.  Only pc/ sources include this.
#pragma once

namespace pcdetail {
// Keyboard and adapter state reset by pc_reset.
void keyboard_reset();
void adapter_reset();
}  // namespace pcdetail
