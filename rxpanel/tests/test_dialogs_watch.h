// Watches a run of cells on the screen device from the event pump and keeps
// every change with its virtual time, so a test can see what stood there
// between two steps (the typed frequency before the record replaced it, the
// error box while it was shown).  Screen positions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pump/pump.h"

namespace dialogtest {

class TextWatch {
  public:
    struct Seen {
        std::int64_t ms;
        std::string text;
        std::uint8_t attr;  // of the first cell
    };

    TextWatch(int col, int row, int len) : col_(col), row_(row), len_(len) {
        id_ = pump::every_pass([this] { look(); });
    }
    ~TextWatch() { pump::unwatch(id_); }
    TextWatch(const TextWatch&) = delete;
    TextWatch& operator=(const TextWatch&) = delete;

    bool saw(const std::string& text) const { return first_time_of(text) >= 0; }
    // Virtual time at which the text first stood there; -1 if never.
    std::int64_t first_time_of(const std::string& text) const { return first_time_after(-1, text); }
    std::int64_t first_time_after(std::int64_t after, const std::string& text) const {
        for (const Seen& s : seen_)
            if (s.ms > after && s.text == text) return s.ms;
        return -1;
    }
    std::uint8_t attr_when(const std::string& text) const {
        for (const Seen& s : seen_)
            if (s.text == text) return s.attr;
        return 0;
    }
    const std::vector<Seen>& seen() const { return seen_; }

  private:
    void look() {
        const DisplayView v = pc_display();
        const std::uint8_t* cell = v.cells + (row_ * v.cols + col_) * 2;
        std::string t;
        for (int i = 0; i < len_; ++i) t.push_back(static_cast<char>(cell[i * 2]));
        if (!seen_.empty() && seen_.back().text == t && seen_.back().attr == cell[1]) return;
        seen_.push_back({pump::now_ms(), t, cell[1]});
    }

    int col_, row_, len_;
    int id_ = -1;
    std::vector<Seen> seen_;
};

}  // namespace dialogtest
