// The key pass-through against the simulated receiver, on the virtual
// clock, inside a menu's wait as the panel runs it: the BIOS key peek (which
// sleeps in the pump until the next event when no key waits), then the
// pass-through, until a key waits for the menu.  A key pressed while the
// menu waits is the menu's: only a key that was already waiting when the
// pass-through looked may go to the receiver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "link/commands.h"
#include "key_pass_through.h"
#include "link/port_table.h"
#include "link/record_stream.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "sim/r8sim.h"

using namespace rxpanel;

namespace {

constexpr std::int64_t kMenuWaitLimitMs = 5000;  // virtual: every scripted key comes long before

class KeyPassThrough : public ::testing::Test {
  protected:
    void SetUp() override {
        pump::use_virtual_clock(12LL * 3600 * 1000);
        pc_reset(DisplayProfile::kVga);
        kbd::clear_keys();
        ASSERT_TRUE(sim_.ok());
        setenv("KORVANE_COM1", sim_.device_path().c_str(), 1);
        ASSERT_EQ(r8::open_port(0, true), 0);
        r8::rx_flush();
    }
    void TearDown() override {
        ComClose();
        r8::rx_flush();
        kbd::clear_keys();
        unsetenv("KORVANE_COM1");
    }
    // A menu waiting for its next key (the repeating menus' idle loop).
    static void menu_wait() {
        const std::int64_t start = pump::now_ms();
        while (pump::now_ms() - start < kMenuWaitLimitMs) {
            Regs r;
            r.ah() = 0x01;
            int16(r);
            if (!r.zf) return;
            key_pass_through();
        }
        FAIL() << "no key came";
    }
    void settle() {
        for (int i = 0; i < 20; ++i) pump::wait(1);
    }
    r8sim::PtySim sim_;
};

TEST_F(KeyPassThrough, ABytePassesAKeyThatWaits) {
    // Nothing received: no key is looked at.
    EXPECT_TRUE(kbd::push_key(kbd::plain('q')));
    key_pass_through();
    EXPECT_TRUE(kbd::key_waiting());
    settle();
    EXPECT_EQ(sim_.received(), "");
    // A byte received: it goes, and the key's character is sent alone.
    sim_.inject("\n\n");
    settle();
    key_pass_through();
    EXPECT_FALSE(kbd::key_waiting());
    EXPECT_EQ(r8::rx_waiting(), 1u);
    settle();
    EXPECT_EQ(sim_.received(), "q");
    // A byte and no key: only the byte goes.
    key_pass_through();
    EXPECT_EQ(r8::rx_waiting(), 0u);
    settle();
    EXPECT_EQ(sim_.received(), "q");
}

// Typing 6, 4, 2 quickly in the bandwidth menu: each key after a pick is
// the menu's next pick, whatever the receiver's acknowledgement does meanwhile.
TEST_F(KeyPassThrough, AKeyJustAfterAPickStaysForTheMenu) {
    for (int delay_ms : {1, 2, 5, 10, 30}) {
        SCOPED_TRACE(delay_ms);
        r8::rx_flush();
        sim_.clear_received();
        r8::send(r8::cmd::set(r8::Bandwidth::k6));  // the pick, answered by a lone LF
        kbd::script_key_after(delay_ms, kbd::plain('4'));
        menu_wait();
        EXPECT_EQ(kbd::peek_key(), kbd::plain('4'));
        settle();
        EXPECT_EQ(sim_.received(), "W6\r");
        kbd::clear_keys();
    }
}

// The bandwidth menu's picks one after another, each key typed a
// millisecond after the last was taken: every key is a pick.
TEST_F(KeyPassThrough, QuickPicksAreAllPicks) {
    sim_.clear_received();
    kbd::script_key_after(5, kbd::plain('6'));
    kbd::script_key_after(1, kbd::plain('4'));
    kbd::script_key_after(1, kbd::plain('2'));
    for (int pick = 0; pick < 3; ++pick) {
        ASSERT_NO_FATAL_FAILURE(menu_wait()) << "pick " << pick;
        r8::send(r8::cmd::bandwidth(static_cast<char>(kbd::read_key() & 0xFF)));
    }
    settle();
    EXPECT_EQ(sim_.received(), "W6\rW4\rW2\r");
}

// 25 bytes waiting go one per pass of the menu's wait, a pass per event:
// a key pressed meanwhile ends the wait and is not sent.
TEST_F(KeyPassThrough, AKeyPressedWhileBytesAreDiscardedStaysForTheMenu) {
    const std::string record = "*12 28998  15.00500 mHz\r\n";
    for (int delay_ms : {20, 60, 130, 300, 700}) {
        SCOPED_TRACE(delay_ms);
        r8::rx_flush();
        sim_.clear_received();
        sim_.inject(record);
        for (int i = 0; i < 500 && r8::rx_waiting() < record.size(); ++i) pump::wait(1);
        ASSERT_EQ(r8::rx_waiting(), record.size());
        kbd::script_key_after(delay_ms, kbd::plain('4'));
        menu_wait();
        EXPECT_EQ(kbd::peek_key(), kbd::plain('4'));
        EXPECT_GT(r8::rx_waiting(), 0u);  // the key came before the discarding ended
        settle();
        EXPECT_EQ(sim_.received(), "");
        kbd::clear_keys();
    }
}

// A key that already waits when the pass-through looks goes to the
// receiver alone, and only with a byte to discard.
TEST_F(KeyPassThrough, AKeyAlreadyWaitingGoesToTheReceiver) {
    EXPECT_TRUE(kbd::push_key(kbd::plain('x')));
    key_pass_through();  // nothing received: the key stays
    EXPECT_TRUE(kbd::key_waiting());
    sim_.inject("\n");
    for (int i = 0; i < 500 && r8::rx_waiting() == 0; ++i) pump::wait(1);
    key_pass_through();
    EXPECT_FALSE(kbd::key_waiting());
    EXPECT_EQ(r8::rx_waiting(), 0u);
    settle();
    EXPECT_EQ(sim_.received(), "x");
}

}  // namespace

// While a network client waits for a record, the menus' pass-through must
// not eat the record's bytes as they trickle in over a slow line: the
// acknowledgement before it may go, the record reaches the reader whole.
TEST_F(KeyPassThrough, ARecordOthersWaitForIsNotEaten) {
    r8::read_records_in_pump(true);
    std::vector<std::string> got;
    const int id = r8::subscribe_records([&](const r8::TakenRecord& r) { got.emplace_back(r.text); });
    const std::string rec = sim_.receiver().status_record();
    auto menu_passes = [] {
        for (int i = 0; i < 10; ++i) {
            pump::wait(1);
            key_pass_through();
        }
    };
    sim_.inject("\n" + rec.substr(0, 1));
    menu_passes();
    sim_.inject(rec.substr(1, 9));
    menu_passes();
    sim_.inject(rec.substr(10));
    menu_passes();
    r8::unsubscribe_records(id);
    r8::read_records_in_pump(false);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], rec.substr(0, 23));
}
