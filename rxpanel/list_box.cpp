// The panel's list boxes.
#include "list_box.h"

#include <algorithm>
#include <array>

#include "pc/keyboard.h"
#include "startup.h"
#include "status_poll.h"

using namespace winlib;

namespace rxpanel::list_box {

namespace {

constexpr int kCol = 2, kRow = 4, kWidth = 76, kHeight = 19;

// Keys that move the selection, by rows; the far ones to the ends.
constexpr int kFar = 1 << 20;
struct MoveKey {
    std::uint16_t key;
    int rows;
};
constexpr std::array<MoveKey, 6> kMoveKeys{{
    {kbd::kUp, -1}, {kbd::kDown, 1}, {kbd::kPgUp, -kItemRows}, {kbd::kPgDn, kItemRows},
    {kbd::kHome, -kFar}, {kbd::kEnd, kFar},
}};

}  // namespace

Box::Box(const char* title, const char* head, const char* keys) {
    // Made for this showing and released after it, as the help page's.
    if (create_window(&w_, kWidth, kHeight) <= 0) {
        if (w_ != nullptr) free_window_memory(&w_);
        return;
    }
    border_window(w_, &border_, 's', 's', bright + white, blue);
    clear_window(w_, &colors_, white, blue, -1);
    w_prints(w_, -1, 0, yellow, blue, title);
    w_prints(w_, kTextCol, kHeadRow, white, blue, head);
    w_prints(w_, -1, kHeight - 1, yellow, blue, keys);
}

Box::~Box() {
    if (w_ != nullptr) free_window_memory(&w_);
}

bool Box::show() {
    if (w_ != nullptr && display_window(w_, kCol, kRow, 1) == 0) return true;
    if (w_ != nullptr) free_window_memory(&w_);
    return false;
}

void Box::hide() {
    if (w_ != nullptr) hide_window(w_);
}

std::optional<int> moved(std::uint16_t key, int selected, int count) {
    for (const MoveKey& m : kMoveKeys)
        if (m.key == key) return count > 0 ? std::clamp(selected + m.rows, 0, count - 1) : selected;
    return std::nullopt;
}

int top_showing(int top, int selected) {
    if (selected < top) return selected;
    if (selected >= top + kItemRows) return selected - kItemRows + 1;
    return top;
}

void redraw_panel(Panel& panel, const r8::TakenRecord& shown) {
    draw_display_frame();
    if (shown.seq == 0) return;
    const r8::TakenRecord copy = shown;  // getinfo keeps what it is given as the panel's last
    getinfo(panel, copy);
}

}  // namespace rxpanel::list_box
