// A message on the bottom frame line until a key.
#include "frame_message.h"

#include <algorithm>
#include <string>
#include <vector>

#include "net/listener.h"
#include "panel_layout.h"
#include "record_wait.h"
#include "pc/keyboard.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr double kMessageLeastSeconds = 1.0;
constexpr int kFirstAfterPortName = kPortNoteCol;
constexpr int kLastCol = 77;                // left of the frame's corner

bool standing = false;

}  // namespace

MessageArea message_area() {
    return {net::listening() ? kNetMarkCol + kNetMarkWidth : kFirstAfterPortName, kLastCol};
}

int message_col(int length) {
    const MessageArea a = message_area();
    // On an 80-column screen a 20-cell message starts at column 30; a message too long to be
    // centred comes out below a.first, or negative, and the max below lifts it.
    const int centred = (screen.cols - length) / 2;
    if (!net::listening()) return std::max(centred, a.first);
    const int width = a.last - a.first + 1;
    // The halving rounds down, so an odd spare cell falls to the right of the message.
    if (length <= width) return a.first + (width - length) / 2;
    // One cell over the width gives exactly a.first - 1, the furthest left a message may start.
    return std::max(a.last + 1 - length, a.first - 1);
}

void show_frame_message(std::string_view text) {
    const MessageArea a = message_area();
    const int cells = a.last - a.first + 1;
    // One cell left of the area may be taken by a long message: saved too.
    const int from = a.first - 1;
    std::vector<cell_t> saved(static_cast<std::size_t>(cells + 1));
    for (int i = 0; i <= cells; ++i)
        saved[static_cast<std::size_t>(i)] = load_cell_(video.w_addr + ((kStatusRow * screen.cols) + from + i) * 2);

    prints(a.first, kStatusRow, white + bright, blue, std::string(static_cast<std::size_t>(cells), static_cast<char>(kRule)).c_str());
    // Cut to the area plus the one extra cell on its left, the same count of cells as was saved.
    const int length = std::min(static_cast<int>(text.size()), cells + 1);
    prints(message_col(length), kStatusRow, lwhite, red, std::string(text.substr(0, static_cast<std::size_t>(length))).c_str());
    // Raised before the waits, so that whoever asks while they run leaves the message alone.
    standing = true;
    pause_for(kMessageLeastSeconds);
    kbd::read_key();
    standing = false;

    // Uses the columns worked out on entry, not a fresh message_area(): the control port may have
    // opened or closed during the wait, and the saved cells belong where they were read.
    write_cells(from, kStatusRow, saved.data(), cells + 1);
}

bool frame_message_standing() { return standing; }

}  // namespace rxpanel
