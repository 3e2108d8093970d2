// A message on the bottom frame line that the operator acknowledges with a
// key: what could not be done (a log not written, a receiver that did not
// answer).  Screen positions.
#pragma once

#include <string_view>

namespace rxpanel {

// The first and last columns a message may take: right of the NET mark
// while the control port is open (else right of the port name), up to the
// frame's corner.
struct MessageArea {
    int first;
    int last;
};
MessageArea message_area();

// Column of a message of `length` cells: centred on the screen as always,
// or within the area when the NET mark stands there; a message wider than
// the area reaches left into the NET mark's trailing blank, never further.
int message_col(int length);

// Shows the message in bright white on red, with the frame line in the rest
// of the area (no older text beside it), for at least a second so that a key
// typed ahead does not take it away unseen; then takes one key, which only
// acknowledges it, and puts back every cell of the area as it was.
void show_frame_message(std::string_view text);
// True while a message stands: the marks beside it are not drawn over it
// (the next wait draws what changed meanwhile).
bool frame_message_standing();

}  // namespace rxpanel
