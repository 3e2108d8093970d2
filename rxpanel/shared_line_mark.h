// The panel's shared line (rxpanel --share-line PATH) and its mark on the
// bottom frame line: " LINE " while a program has the line open, right of
// the NET mark when the control port is open too, else right of the port
// name; the frame's rule stands in its place otherwise.
#pragma once

#include <string>

#include "panel.h"

namespace rxpanel {

// Opens the shared line, its mark drawn for the panel; false (with the
// reason in *why) when it cannot.
[[nodiscard]] bool open_shared_line(Panel& panel, const std::string& path, std::string* why);
// Closes it and removes its link; the mark is no longer drawn.
void close_shared_line(Panel& panel);

// Draws the mark when it changed, or always with force (something covered
// it).  The open line redraws it itself when a program comes or goes, also
// while a dialog is open.
void draw_line_mark(Panel& panel, bool force = false);

// The first column right of the port name and the marks that stand on the
// bottom frame line now.
int after_frame_marks();

}  // namespace rxpanel
