// A fresh PC and library for the tests of virtual screens, scrolling,
// menus and fields, with helpers that read the library's tables and the
// screen device.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "winlib/tests/winlib_fixture.h"

namespace ui_test {

// Gives the virtual-screen table and the menu state their start values.
inline void reset_ui() {
    for (winlib::VSCREEN*& v : winlib::vs_chain) {
        if (v != nullptr) {
            winlib::VSCREEN* doomed = v;
            winlib::free_virtual_screen(&doomed);
            v = nullptr;
        }
    }
    winlib::lastkey = 0;
    winlib::ERROR_KEY = 0;
    winlib::p_user_popup1 = nullptr;
    winlib::p_user_popup2 = nullptr;
}

// Test names from the cases' name fields.
struct CaseName {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& case_info) const {
        std::string s;
        for (const char* p = case_info.param.name; *p != '\0'; ++p)
            s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return s;
    }
};

// The menus' usual bindings: Home, End, Up, Down, Enter, PgUp, PgDn and the
// given exit keys.
inline winlib::MENU_KEYS standard_menu_keys(const int* exits) {
    winlib::MENU_KEYS keys{};
    keys.topkey = kbd::kHome;
    keys.bottomkey = kbd::kEnd;
    keys.upkey = kbd::kUp;
    keys.downkey = kbd::kDown;
    keys.selectkey = kbd::kEnter;
    keys.pgupkey = kbd::kPgUp;
    keys.pgdnkey = kbd::kPgDn;
    keys.exitkeys = exits;
    return keys;
}

// The fields' usual bindings: Left, Right, Home, End, Ctrl+Right and
// Ctrl+Left, and the given exit keys.
inline winlib::MENU_KEYS standard_field_keys(const int* exits) {
    winlib::MENU_KEYS keys{};
    keys.exitkeys = exits;
    keys.left_key = kbd::kLeft;
    keys.right_key = kbd::kRight;
    keys.bol_key = kbd::kHome;
    keys.eol_key = kbd::kEnd;
    keys.nw_key = kbd::kCtrlRight;
    keys.pw_key = kbd::kCtrlLeft;
    return keys;
}

// The application's text format: LF ends a line (f_eol 6), tabs of 4, Del
// blanks, upper case (case_use 21), control characters 0-19 shown.
inline winlib::FORMAT app_format(int f_eol = 6, int case_use = 21) {
    winlib::FORMAT format{0, 4, f_eol, kbd::kDelete, case_use, {}};
    for (int i = 0; i < 20; ++i) format.cntrls[i] = 1;
    return format;
}

inline int live_windows() {
    int n = 0;
    for (winlib::WINDOW* w : winlib::w_chain) n += w != nullptr;
    return n;
}

inline int live_virtual_screens() {
    int n = 0;
    for (winlib::VSCREEN* v : winlib::vs_chain) n += v != nullptr;
    return n;
}

// The cell at a screen position of page 0, read from video memory.
inline winlib::cell_t screen_cell(int col, int row) {
    const std::uint8_t* p = winlib::video.base + (row * winlib::screen.cols + col) * 2;
    return static_cast<winlib::cell_t>(p[0] | (p[1] << 8));
}

inline int cell_char(winlib::cell_t c) { return c & 0xFF; }
inline int cell_attr(winlib::cell_t c) { return c >> 8; }

class UiTest : public winlib_test::PcTest {
  protected:
    void SetUp() override { start_on(DisplayProfile::kVga); }
    void TearDown() override {
        reset_ui();
        PcTest::TearDown();
    }
    void start_on(DisplayProfile profile) {
        reset_ui();
        start(profile);
        winlib::init_video();
    }

    // Working-area cell of a window.
    static winlib::cell_t work(winlib::WINDOW* w, unsigned col, unsigned row) {
        return w->p_wbuf[static_cast<std::size_t>(row) * w->width + col];
    }
    // Window cell (decorations included).
    static winlib::cell_t win(winlib::WINDOW* w, unsigned col, unsigned row) {
        return w->ptr[static_cast<std::size_t>(row) * w->width + col];
    }
    static winlib::cell_t vcell(winlib::VSCREEN* v, unsigned col, unsigned row) {
        return v->p_buf[static_cast<std::size_t>(row) * v->width + col];
    }

    // The whole of video memory of the current mode (all pages).
    static std::vector<std::uint8_t> video_memory() {
        return std::vector<std::uint8_t>(winlib::video.base, winlib::video.base + 0x8000);
    }
};

}  // namespace ui_test
