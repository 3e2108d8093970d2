// A fresh substitute PC and a library at program-start state for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "winlib/winlib.h"

namespace winlib_test {

// Releases every window and handler, and gives every public record of the
// library its program-start value.
inline void reset_library() {
    for (winlib::WINDOW*& w : winlib::w_chain) {
        if (w) {
            winlib::WINDOW* doomed = w;
            winlib::free_window_memory(&doomed);
            w = nullptr;
        }
    }
    for (winlib::WINDOW*& w : winlib::w_priority) w = nullptr;
    winlib::w_top = 0;
    winlib::W0 = nullptr;
    for (auto& row : winlib::s_matrix) {
        for (auto& id : row) id = 0;
    }
    winlib::screen = {};
    winlib::video = {};
    winlib::cga = {};
    winlib::mda = {};
    winlib::pga = {};
    winlib::hga = {};
    winlib::vga = {};
    winlib::ega = {};
    winlib::startup = {};
    winlib::BIOS = 0;
    winlib::SNOW = 0;
    for (auto& slot : winlib::a_isrs) slot = nullptr;
    winlib::old_int1C = nullptr;
    winlib::p_clock = nullptr;
    winlib::light = 0;
}

class PcTest : public ::testing::Test {
  protected:
    void start(DisplayProfile profile) {
        pump::use_virtual_clock(0);
        pc_reset(profile);
        reset_library();
        kbd::clear_keys();
    }
    void SetUp() override { start(DisplayProfile::kVga); }
    void TearDown() override { reset_library(); }

    // The cell at a screen position of a page, read from video memory.
    static winlib::cell_t cell_at(int col, int row, int page = 0) {
        const std::uint8_t* p =
            winlib::video.base + page * winlib::screen.regen_len + (row * winlib::screen.cols + col) * 2;
        return static_cast<winlib::cell_t>(p[0] | (p[1] << 8));
    }
    static std::string text_at(int col, int row, int n, int page = 0) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(cell_at(col + i, row, page) & 0xFF);
        return s;
    }
    static std::uint8_t attr_at(int col, int row, int page = 0) { return cell_at(col, row, page) >> 8; }
};

}  // namespace winlib_test
