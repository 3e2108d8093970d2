// The timer-tick hook, the on-screen clock and the tick delay.
#include <cstdio>
#include <string>

#include "winlib_fixture.h"

using namespace winlib;

namespace winlib_test {
namespace {

// Gives each test a displayed 79 x 3 window at the top left of an 80 x 25 screen, filled with
// blanks in colour 7 on 1. The window is one column narrower than the screen, so an offset
// computed with the wrong row width lands in the wrong cell. TearDown takes out p_clock; a test
// that installs another CLOCK must take it out itself.
class ClockTest : public PcTest {
  protected:
    void SetUp() override {
        PcTest::SetUp();
        init_video();
        EXPECT_GT(preserve_screen(80, 25), 0);
        EXPECT_GT(create_window(&w, 79, 3), 0);
        clear_window(w, nullptr, 7, 1, ' ');
        EXPECT_EQ(display_window(w, 0, 0, 1), 0);
    }
    void TearDown() override {
        deinstall_int1c_(p_clock);
        PcTest::TearDown();
    }
    // Reads the window's own cells, while text_at reads the screen. Comparing the two shows
    // whether the clock wrote to one or to both.
    static std::string window_text(const WINDOW* win, int col, int row, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>(win->ptr[row * win->width + col + i] & 0xFF);
        return s;
    }
    // The BIOS count is 32 bits, low word first: 65544 is stored as 0008h and then 0001h.
    static void set_ticks(std::uint32_t ticks) {
        poke(bda::kSeg, bda::kTickCount, static_cast<std::uint16_t>(ticks));
        poke(bda::kSeg, bda::kTickCount + 2, static_cast<std::uint16_t>(ticks >> 16));
    }
    WINDOW* w = nullptr;
};

struct TimeCase {
    std::uint32_t ticks;
    const char* shown;
};
// Mostly pairs on either side of a change, at about 18.2065 ticks a second: 1092 ticks are 59.98 s
// and still show 59, while 1093 are 60.03 s and show the next minute.
const TimeCase kTimes[] = {
    {0, "00:00:00"},       {18, "00:00:00"},      {19, "00:00:01"},       {1092, "00:00:59"},
    {1093, "00:01:00"},    {65543, "00:59:59"},   {65544, "01:00:00"},    {786521, "12:00:00"},
    {1573039, "23:59:59"},
};

TEST_F(ClockTest, TimeOfDayFromTheTickCount) {
    ASSERT_EQ(install_int1c_(w, &p_clock, 1, 1, 14, 1, isr_clock_), 0);
    for (const TimeCase& t : kTimes) {
        set_ticks(t.ticks);
        // Called directly, so the time shown comes from the count just stored and not from ticks
        // that pass.
        isr_clock_();
        EXPECT_STREQ(clock_atime, t.shown);
        EXPECT_EQ(window_text(w, 1, 1, 8), t.shown);
        EXPECT_EQ(text_at(1, 1, 8), t.shown);
        EXPECT_EQ(attr_at(1, 1), 0x1E);
        EXPECT_EQ(cell_at(9, 1), 0x1720);  // nothing beyond the clock's eight cells
    }
}

TEST_F(ClockTest, RunsOnTheTickAndWritesTheScreenOnlyWhileDisplayed) {
    // Starts at 13:14:15 and a half. The half second keeps the later readings well away from a
    // change of second, so a tick of about 55 ms more or less cannot alter them.
    pump::use_virtual_clock(((13 * 60 + 14) * 60 + 15) * 1000LL + 500);
    ASSERT_EQ(install_int1c_(w, &p_clock, 1, 1, 14, 1, isr_clock_), 0);
    EXPECT_EQ(p_clock->num, 0u);
    EXPECT_EQ(p_clock->w_row, 1u);
    EXPECT_EQ(p_clock->att, 0x1E);
    EXPECT_EQ(p_clock->addr, w->ptr + 79 + 1);
    // The screen address counts bytes, two a cell, with 80 cells a row; the window address above
    // counts cells, with 79 a row. Both mean column 1 of row 1.
    EXPECT_EQ(p_clock->saddr, video.a_addr + 2 * 80 + 2);
    pump::advance_ms(1000);
    EXPECT_EQ(text_at(1, 1, 8), "13:14:16");
    hide_window(w);
    pump::advance_ms(2000);
    EXPECT_EQ(window_text(w, 1, 1, 8), "13:14:18");
    EXPECT_NE(text_at(1, 1, 8), "13:14:18");
    // Displaying the window copies its cells to the screen, so the time kept up while it was
    // hidden appears without waiting for another tick.
    EXPECT_EQ(display_window(w, 0, 0, 1), 0);
    EXPECT_EQ(text_at(1, 1, 8), "13:14:18");
}

// Where the clock's eight cells would leave its window, installing is
// refused and nothing is kept: no record, no slot, no hook.
struct PlaceCase {
    const char* name;
    int width, height, col, row;
    int result;
};
// The clock needs eight columns: from column 71 it ends exactly at 79, from 72 it would need 80.
// The last case has a column so large that adding 8 to it would overflow an int.
const PlaceCase kPlaces[] = {
    {"last_column_that_fits", 79, 3, 71, 2, 0},
    {"one_column_too_far", 79, 3, 72, 0, -1},
    {"left_of_the_window", 79, 3, -1, 0, -1},
    {"above_the_window", 79, 3, 0, -1, -1},
    {"below_the_window", 79, 3, 0, 3, -1},
    {"window_narrower_than_the_clock", 7, 1, 0, 0, -1},
    {"window_as_wide_as_the_clock", 8, 1, 0, 0, 0},
    {"column_far_past_the_window", 79, 3, 0x7FFFFFFF, 0, -1},
};

TEST_F(ClockTest, TheClockMustFitInItsWindow) {
    for (const PlaceCase& p : kPlaces) {
        SCOPED_TRACE(p.name);
        WINDOW* win = nullptr;
        ASSERT_GT(create_window(&win, p.width, p.height), 0);
        CLOCK* c = nullptr;
        const InterruptHandler vector_before = getvect(0x1C);
        EXPECT_EQ(install_int1c_(win, &c, p.col, p.row, 14, 1, isr_clock_), p.result);
        if (p.result == 0) {
            ASSERT_NE(c, nullptr);
            // isr_clock_ draws through p_clock, so the record is lent to it for one call. p_clock
            // must be null again before the record is taken out, or TearDown would pass the same
            // record to deinstall_int1c_ once more.
            p_clock = c;
            isr_clock_();
            EXPECT_EQ(window_text(win, p.col, p.row, 8), clock_atime);
            p_clock = nullptr;
            deinstall_int1c_(c);
        } else {
            EXPECT_EQ(c, nullptr);
            for (tick_handler h : a_isrs) EXPECT_EQ(h, nullptr);
            EXPECT_EQ(getvect(0x1C), vector_before);
        }
        free_window_memory(&win);
    }
}

TEST_F(ClockTest, AReleasedWindowStopsTheClocksDrawing) {
    pump::use_virtual_clock((8 * 60 + 30) * 60 * 1000LL + 500);
    ASSERT_EQ(install_int1c_(w, &p_clock, 1, 1, 14, 1, isr_clock_), 0);
    pump::advance_ms(1000);
    EXPECT_EQ(text_at(1, 1, 8), "08:30:01");
    const cell_t beneath = W0->ptr[80 + 1];

    free_window_memory(&w);
    // Releasing the window clears the clock's pointers to it; the record itself stays installed
    // and goes on keeping the time.
    EXPECT_EQ(p_clock->p_win, nullptr);
    EXPECT_EQ(p_clock->addr, nullptr);
    EXPECT_EQ(cell_at(1, 1), beneath);
    // A window made now may get the released one's memory; the clock must
    // not write into it either.
    WINDOW* next = nullptr;
    ASSERT_GT(create_window(&next, 79, 3), 0);
    pump::advance_ms(3000);
    EXPECT_STREQ(clock_atime, "08:30:04");  // the time runs on
    EXPECT_EQ(cell_at(1, 1), beneath);
    // The new window has not been cleared, so its cells are still 0 and a single stray clock
    // character would show.
    for (unsigned i = 0; i < next->width * next->height; ++i) EXPECT_EQ(next->ptr[i], 0) << i;
    free_window_memory(&next);
}

int calls[4];
// Collects one mark for each call, so that the order within a tick can be checked as well as the
// number of calls.
std::string order;
void handler0() { ++calls[0]; order += '0'; }
void handler1() { ++calls[1]; order += '1'; }
void handler2() { ++calls[2]; order += '2'; }
void handler3() { ++calls[3]; order += '3'; }
void previous_owner() { order += 'p'; }

TEST_F(ClockTest, ThreeHandlersFillTheSlotsAndAFourthIsRefused) {
    setvect(0x1C, previous_owner);
    CLOCK *c0 = nullptr, *c1 = nullptr, *c2 = nullptr, *c3 = nullptr;
    EXPECT_EQ(install_int1c_(w, &c0, 0, 0, 7, 0, handler0), 0);
    EXPECT_EQ(install_int1c_(w, &c1, 0, 0, 7, 0, handler1), 1);
    EXPECT_EQ(install_int1c_(w, &c2, 0, 0, 7, 0, handler2), 2);
    EXPECT_EQ(install_int1c_(w, &c3, 0, 0, 7, 0, handler3), -1);
    EXPECT_EQ(c3, nullptr);
    EXPECT_EQ(old_int1C, previous_owner);
    order.clear();
    const std::uint32_t t0 = bios_tick_count();
    while (bios_tick_count() == t0) pc_halt();
    // The slots run in index order, and the vector's former owner after them. Just the first four
    // marks are compared, as further ticks may have added more.
    EXPECT_EQ(order.substr(0, 4), "012p");
    EXPECT_EQ(calls[3], 0);

    deinstall_int1c_(c1);
    EXPECT_EQ(install_int1c_(w, &c1, 0, 0, 7, 0, handler3), 1);  // the freed slot
    deinstall_int1c_(c0);
    deinstall_int1c_(c1);
    // Slot 2 is still in use, so the vector stays hooked. Taking out the last handler is what puts
    // the former owner back.
    EXPECT_NE(getvect(0x1C), previous_owner);
    deinstall_int1c_(c2);
    EXPECT_EQ(getvect(0x1C), previous_owner);
    EXPECT_EQ(old_int1C, nullptr);
    for (tick_handler h : a_isrs) EXPECT_EQ(h, nullptr);

    // A later install hooks the vector again.
    EXPECT_EQ(install_int1c_(w, &c0, 0, 0, 7, 0, handler0), 0);
    EXPECT_NE(getvect(0x1C), previous_owner);
    order.clear();
    const std::uint32_t t1 = bios_tick_count();
    while (bios_tick_count() == t1) pc_halt();
    EXPECT_EQ(order.substr(0, 2), "0p");
    deinstall_int1c_(c0);
    deinstall_int1c_(nullptr);
}

int ticks_seen = 0;
void count_tick() { ++ticks_seen; }

TEST_F(ClockTest, DelayWaitsTheTicksOfItsTime) {
    CLOCK* c = nullptr;
    ASSERT_EQ(install_int1c_(w, &c, 0, 0, 7, 0, count_tick), 0);
    struct Case {
        double seconds;
        int ticks;
    };
    // The time is cut down to whole ticks at about 18.2 a second: 0.3 s is 5.46 and waits 5, 2.5 s
    // is 45.5 and waits 45. Zero and negative times do not wait.
    for (const Case k : {Case{0.3, 5}, Case{1.0, 18}, Case{0.0, 0}, Case{-1.0, 0}, Case{2.5, 45}}) {
        ticks_seen = 0;
        const std::uint32_t before = bios_tick_count();
        bios_delay(k.seconds);
        EXPECT_EQ(static_cast<int>(bios_tick_count() - before), k.ticks) << k.seconds;
        EXPECT_EQ(ticks_seen, k.ticks) << k.seconds;
    }
    winlib::pause = bios_delay;
    ticks_seen = 0;
    winlib::pause(0.3);
    EXPECT_EQ(ticks_seen, 5);
    deinstall_int1c_(c);
}

// An idle program with the clock shown wakes about once a second, at the
// tick where the shown time changes, and the clock still shows each second
// when it comes: the screen changes exactly as it would with a wake-up at
// every tick.
TEST_F(ClockTest, IdleClockWakesOnlyWhenItsSecondChanges) {
    ASSERT_EQ(install_int1c_(w, &p_clock, 1, 1, 14, 1, isr_clock_), 0);
    pump::advance_ms(100);
    int wakes = 0, changes = 0;
    std::string shown = text_at(1, 1, 8);
    const std::int64_t t0 = pump::now_ms();
    while (pump::now_ms() - t0 < 20'000) {
        pump::wait(-1);
        ++wakes;
        const std::string now = text_at(1, 1, 8);
        if (now != shown) {
            ++changes;
            // What a clock fed every tick would show at this moment.
            const std::uint32_t ticks = static_cast<std::uint32_t>(peek(bda::kSeg, bda::kTickCount)) |
                                        static_cast<std::uint32_t>(peek(bda::kSeg, bda::kTickCount + 2)) << 16;
            // The same conversion from ticks to seconds as the clock's, done here independently
            // and rounded down.
            const std::uint32_t secs = static_cast<std::uint32_t>(double(ticks) / 18.2064819);
            char expect[32];
            std::snprintf(expect, sizeof expect, "%02u:%02u:%02u", secs / 3600, secs / 60 % 60, secs % 60);
            EXPECT_EQ(now, expect);
            shown = now;
        }
    }
    EXPECT_GE(changes, 19);
    // Twenty seconds hold about 364 ticks, so a wake-up at each tick would go far past this limit.
    // The margin above 20 covers the partial seconds at both ends.
    EXPECT_LE(wakes, 22) << "one wake-up for each second shown, not one per tick";
}

}  // namespace
}  // namespace winlib_test
