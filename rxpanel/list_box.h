// The panel's list boxes (F4's stations on the air, F5's memory channels):
// one box over the panel, the keys that move its selection, and the panel
// drawn again once the box is gone.  Window positions inside the box.
#pragma once

#include <cstdint>
#include <optional>

#include "panel.h"
#include "winlib/winlib.h"

namespace rxpanel::list_box {

inline constexpr int kTextCol = 2;
inline constexpr int kStateRow = 1, kHeadRow = 2, kFirstItemRow = 3;
inline constexpr int kItemRows = 14;  // a page

// A box that is shown and released at the end of its scope; its frame,
// title, column head and key line are drawn when it is made.
class Box {
  public:
    Box(const char* title, const char* head, const char* keys);
    ~Box();
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;

    // False when no memory was left to make it: then nothing is shown.
    bool made() const { return w_ != nullptr; }
    winlib::WINDOW* window() const { return w_; }
    // Shows it over the panel; false (and it is released) when it cannot be.
    bool show();
    // Takes it off the screen, giving back the panel window's cells.
    void hide();

  private:
    winlib::WINDOW* w_ = nullptr;
    winlib::BORDER border_{};
    winlib::COLORS colors_{};
};

// The selection after a key that moves it among `count` rows (Up/Down a
// row, PgUp/PgDn a page, Home/End to the ends); nullopt for another key.
std::optional<int> moved(std::uint16_t key, int selected, int count);

// The first row to show so that `selected` stays in view.
int top_showing(int top, int selected);

// After a box is gone: what is drawn straight onto the screen (the
// display's frame, the record's fields) drawn again, from `shown`.
void redraw_panel(Panel& panel, const r8::TakenRecord& shown);

}  // namespace rxpanel::list_box
