// Keyboard through the BIOS keyboard service.
#include "winlib_fixture.h"

using namespace winlib;

namespace winlib_test {
namespace {

class KeyboardTest : public PcTest {};

TEST_F(KeyboardTest, ReadingAndPeekingKeyWords) {
    start(DisplayProfile::kVga);
    EXPECT_EQ(bios_key(1), 0);
    EXPECT_EQ(key_ready_or_sleep(), 0);
    EXPECT_TRUE(kbd::push_key(kbd::kEnter));
    EXPECT_TRUE(kbd::push_key(kbd::kF1));
    EXPECT_EQ(bios_key(1), kbd::kEnter);
    EXPECT_EQ(key_ready_or_sleep(), 1);
    EXPECT_EQ(bios_key(0), kbd::kEnter);
    int scan = 0, ch = -1;
    EXPECT_EQ(get_key(&scan, &ch), kbd::kF1);
    EXPECT_EQ(scan, 0x3B);
    EXPECT_EQ(ch, 0);
    EXPECT_TRUE(kbd::push_key(kbd::kEsc));
    EXPECT_EQ(return_keyinfo(), kbd::kEsc);
}

TEST_F(KeyboardTest, AKeyWordOfZeroIsNeverReturned) {
    EXPECT_TRUE(kbd::push_key(0x0000));  // Ctrl+Break
    // A zero word comes back as 0xFFFF, since 0 already means that no key is waiting.
    EXPECT_EQ(bios_key(0), 0xFFFF);
    EXPECT_TRUE(kbd::push_key(0x0000));
    EXPECT_TRUE(kbd::push_key(kbd::kEsc));
    EXPECT_EQ(bios_key(1), 0xFFFF);  // taken out of the buffer by the peek
    EXPECT_EQ(bios_key(1), kbd::kEsc);
}

TEST_F(KeyboardTest, InsertToggleInTheShiftState) {
    // The starting state is saved and compared against, so the test doesn't depend on how the
    // toggle begins.
    const int before = kbd_state_(2, 0x80);
    EXPECT_TRUE(kbd::push_key(kbd::kInsert));
    EXPECT_NE(kbd_state_(2, 0x80), before);
    EXPECT_TRUE(kbd::push_key(kbd::kInsert));
    EXPECT_EQ(kbd_state_(2, 0x80), before);
    EXPECT_EQ(kbd_state_(2, 0x80) & ~0x80, 0);
}

TEST_F(KeyboardTest, ClearingAndInkey) {
    EXPECT_EQ(inkey(), -1);
    EXPECT_TRUE(kbd::push_key(kbd::plain('a')));
    EXPECT_EQ(inkey(), kbd::plain('a'));
    for (char c : {'x', 'y', 'z'}) EXPECT_TRUE(kbd::push_key(kbd::plain(c)));
    EXPECT_EQ(clear_kbd(), 0);
    EXPECT_EQ(key_ready_or_sleep(), 0);
}

TEST_F(KeyboardTest, WaitingForAKeyRunsTheClock) {
    const std::int64_t t0 = pump::now_ms();
    kbd::script_key_after(2000, kbd::alt('x'));
    // The buffer is still empty here, so the call must let 2000 ms pass on the pump's clock before
    // the key arrives.
    EXPECT_EQ(bios_key(0), 0x2D00);
    EXPECT_GE(pump::now_ms() - t0, 2000);
}

}  // namespace
}  // namespace winlib_test
