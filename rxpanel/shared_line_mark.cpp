// The shared line and its mark.  Screen positions, 0-based.
#include "shared_line_mark.h"

#include "net/listener.h"
#include "net/shared_line.h"
#include "frame_message.h"
#include "panel_layout.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {
constexpr const char* kLineMark = " LINE ";

int line_mark_col() { return net::listening() ? kNetMarkCol + kNetMarkWidth : kNetMarkCol; }
}  // namespace

int after_frame_marks() {
    if (net::sharing_line()) return line_mark_col() + kLineMarkWidth;
    return net::listening() ? kPortNoteAfterNetCol : kPortNoteCol;
}

bool open_shared_line(Panel& panel, const std::string& path, std::string* why) {
    panel.shown_line = -1;
    if (!net::start_shared_line(path, {}, why)) return false;
    // Drawn into video memory as programs come and go, so the mark is right
    // under a menu too; the presenter shows it.
    net::set_shared_line_watcher([&panel](bool) { draw_line_mark(panel); });
    return true;
}

void close_shared_line(Panel& panel) {
    net::set_shared_line_watcher({});
    net::stop_shared_line();
    panel.shown_line = -1;
}

void draw_line_mark(Panel& panel, bool force) {
    if (!net::sharing_line() || frame_message_standing() || panel.marks_covered > 0) return;
    const int in_use = net::shared_line_in_use() ? 1 : 0;
    if (!force && in_use == panel.shown_line) return;
    panel.shown_line = in_use;
    if (in_use)
        prints(line_mark_col(), kStatusRow, white + bright, blue, kLineMark);
    else
        prints(line_mark_col(), kStatusRow, white + bright, blue,
               std::string(kLineMarkWidth, static_cast<char>(kRule)).c_str());
}

}  // namespace rxpanel
