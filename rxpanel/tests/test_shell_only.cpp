// The shell without the dialogs of the program's other files: their keys
// (F, ALT-D, ALT-L, ALT-M, F1) do nothing, the frame and the closing screen
// are skipped.
#include <string>

#include "panel_fixture.h"

namespace paneltest {
namespace {

std::string whole_screen() {
    std::string s;
    DisplayView v = pc_display();
    for (int r = 2; r < v.rows; ++r)
        for (int c = 0; c < v.cols; ++c) s += static_cast<char>(v.cells[(r * v.cols + c) * 2]);
    return s;
}

TEST_F(PanelTest, KeysOfAbsentDialogsDoNothing) {
    std::string before;
    drive().then([&] {
        before = whole_screen();
        EXPECT_NE(ch(42, 4), 0xDA);  // no frame
    });
    for (std::uint16_t k : {kbd::plain('F'), kbd::plain('f'), kbd::alt('D'), kbd::alt('L'), kbd::alt('M'), kbd::kF1})
        drive().key(k);
    drive().then([&] {
        EXPECT_EQ(whole_screen(), before);
        EXPECT_EQ(take_received(), "");
    });
    // The menus work all the same.
    drive().keys("W6");
    drive().key(kbd::kEsc);
    drive().then([&] { EXPECT_EQ(take_received(), "W6\r"); });
    drive().key(kbd::alt('X'));  // no closing screen to wait on
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read_config(), std::string(1, '\0'));
}

}  // namespace
}  // namespace paneltest
