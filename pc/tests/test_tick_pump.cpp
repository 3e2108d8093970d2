// The timer tick, the virtual clock, the retrace model and the event pump.
#include <gtest/gtest.h>
#include <unistd.h>

#include "pc/pc.h"
#include "pump/pump.h"
#include "tests/pc_testing.h"

namespace {

using screen_testing::VirtualPc;

// Joins the low word at offset 6Ch and the high word at 6Eh of the BIOS data area into the 32-bit
// count, so that a test can compare the count in memory with the one the call returns.
std::uint32_t bda_ticks() { return std::uint32_t(peek(bda::kSeg, 0x6C)) | std::uint32_t(peek(bda::kSeg, 0x6E)) << 16; }

TEST(TickCount, IsTheTimeOfDayInTicks) {
    struct Case {
        std::int64_t tod_ms;
        std::uint32_t ticks;
    };
    // A day holds 1,573,040 ticks and the count is rounded down. One hour is a 24th of that,
    // 65,543.3, so 65,543; noon is exactly half, 786,520.
    const Case cases[] = {
        {0, 0},
        {54, 0},             // one tick is 54.925 ms
        {55, 1},
        {1000, 18},
        {3600 * 1000, 65543},
        {12 * 3600 * 1000, 786520},
        {86'399'999, 1'573'039},  // just before midnight
    };
    for (const Case& c : cases) {
        VirtualPc pc(DisplayProfile::kVga, c.tod_ms);
        EXPECT_EQ(bios_tick_count(), c.ticks) << c.tod_ms;
        EXPECT_EQ(bda_ticks(), c.ticks);
    }
}

TEST(TickCount, WrapsAtMidnightAndSetsTheMidnightFlag) {
    // The clock starts 10 ms before midnight, within the last tick of the day. Advancing 20 ms
    // ends 10 ms into the new day, before its first tick is complete, so the count is 0.
    VirtualPc pc(DisplayProfile::kVga, 86'399'990);
    EXPECT_EQ(bios_tick_count(), 1'573'039u);
    pump::advance_ms(20);
    EXPECT_EQ(bios_tick_count(), 0u);
    EXPECT_EQ(peekb(bda::kSeg, bda::kMidnight), 1);
}

// An interrupt handler here is a plain function without arguments, so the hooks report through
// globals. Tests share them and must reset the counter before they rely on it.
int g_hook_calls = 0;
void count_hook() { ++g_hook_calls; }

TEST(TickHook, CalledOncePerTickOnTheVirtualClock) {
    VirtualPc pc(DisplayProfile::kVga, 0);
    g_hook_calls = 0;
    setvect(0x1C, count_hook);
    std::uint32_t start = bios_tick_count();
    pump::advance_ms(10'000);
    std::uint32_t end = bios_tick_count();
    // 10,000 ms divided by 54.925 ms is 182.07, so 182 whole ticks pass, and the hook must see
    // each of them once.
    EXPECT_EQ(end - start, 182u);
    EXPECT_EQ(g_hook_calls, 182);
    setvect(0x1C, nullptr);
}

int g_nested = 0;
int g_depth = 0;
// Depth rises on entry and falls on exit, so a value above 1 means a second entry while the first
// still waits in pc_halt.
void halting_hook() {
    ++g_depth;
    if (g_depth > 1) ++g_nested;
    pc_halt();  // waits inside the hook: the next tick must not enter it again
    --g_depth;
}

TEST(TickHook, NeverEnteredAgainWhileItRuns) {
    VirtualPc pc(DisplayProfile::kVga, 0);
    g_nested = 0;
    setvect(0x1C, halting_hook);
    pump::advance_ms(1000);
    EXPECT_EQ(g_nested, 0);
    setvect(0x1C, nullptr);
}

TEST(TickHook, DelayLoopWaitsTickChangesWithoutSpinning) {
    VirtualPc pc(DisplayProfile::kVga, 0);
    std::uint64_t sleeps = pump::sleeps();
    std::int64_t t0 = pump::now_ms();
    // As a delay of 5 ticks is written: wait for the low word to change 5 times.
    for (int i = 0; i < 5; ++i) {
        // Comparing for a change and not for a greater value keeps the loop correct when the
        // 16-bit word wraps from FFFFh to 0.
        std::uint16_t low = std::uint16_t(bios_tick_count());
        while (std::uint16_t(bios_tick_count()) == low) pc_halt();
    }
    // The first of the five ticks may already be partly over, so only four full ticks are certain.
    // The upper bound is five ticks rounded up to 55 ms each, plus 1 ms.
    EXPECT_GE(pump::now_ms() - t0, 4 * 54);
    EXPECT_LE(pump::now_ms() - t0, 5 * 55 + 1);
    // Five ticks should cost about one sleep each; the limit allows one more.
    EXPECT_LE(pump::sleeps() - sleeps, 6u);
}

TEST(Pump, TimersFireInOrderOnTheVirtualClock) {
    VirtualPc pc;
    std::vector<int> fired;
    // The timers are armed out of order, so the result shows that they fire by due time and not by
    // order of arming. The cancelled one must leave no trace.
    pump::after_ms(30, [&] { fired.push_back(30); });
    pump::after_ms(10, [&] { fired.push_back(10); });
    auto id = pump::after_ms(20, [&] { fired.push_back(20); });
    pump::cancel(id);
    std::int64_t t0 = pump::now_ms();
    pump::sleep_ms(100);
    EXPECT_EQ(fired, (std::vector<int>{10, 30}));
    // Timers that fire during the sleep must not shorten it.
    EXPECT_EQ(pump::now_ms() - t0, 100);
}

TEST(Pump, TimerArmedFromATimerRunsOnALaterPass) {
    VirtualPc pc;
    int count = 0;
    // The callback arms itself again, so it needs a named std::function that it can capture by
    // reference; that object has to outlive the timers.
    std::function<void()> again = [&] {
        if (++count < 3) pump::after_ms(0, again);
    };
    pump::after_ms(0, again);
    pump::poll_once();
    // The second timer is due at once, yet it has to wait for the next pass. If a pass also ran
    // timers armed during it, the count would already be 3 here, and a timer that always rearms
    // itself would never let the pass end.
    EXPECT_EQ(count, 1);
    pump::poll_once();
    pump::poll_once();
    EXPECT_EQ(count, 3);
}

TEST(Pump, EveryPassRunsOnEachPassUntilUnwatched) {
    VirtualPc pc;
    int passes = 0;
    auto id = pump::every_pass([&] { ++passes; });
    pump::poll_once();
    pump::wait(5);
    // The poll and the wait each run at least one pass; how many the wait takes is left open.
    EXPECT_EQ(passes >= 2, true);
    pump::unwatch(id);
    int before = passes;
    pump::poll_once();
    EXPECT_EQ(passes, before);
}

TEST(Pump, EveryPassCheckThatRunsAPassIsNotEnteredAgain) {
    VirtualPc pc;
    int depth = 0, max_depth = 0;
    // The check runs a pass from within a pass. Unless the inner pass skips a check that is still
    // running, this recurses without end. A maximum of exactly 1 also proves that the check ran at
    // all.
    auto id = pump::every_pass([&] {
        ++depth;
        max_depth = std::max(max_depth, depth);
        pump::poll_once();
        --depth;
    });
    pump::poll_once();
    pump::wait(-1);
    EXPECT_EQ(max_depth, 1);
    pump::unwatch(id);
}

namespace {
// Asks for a wake-up 18 ticks ahead, about 989 ms, and renews the request each time it is called.
void hook_asking_for_a_second_later() {
    ++g_hook_calls;
    pc_wake_at_tick(bda_ticks() + 18);
}
}  // namespace

// The pump wakes for a tick only when something needs it: a hook that
// says nothing gets every tick, one that names its next tick gets that
// one, a loop counting ticks gets each; otherwise an idle wait sleeps on.
TEST(Pump, WaitWakesForTheTicksSomethingNeeds) {
    struct Case {
        const char* what;
        InterruptHandler hook;
        bool counting;
        // Bounds on how far a single wait moves the virtual clock.
        std::int64_t least_ms, most_ms;
    };
    const Case cases[] = {
        {"nothing needs a tick", nullptr, false, 900, 100'000},
        {"a hook that names no tick", count_hook, false, 1, 55},
        {"a hook that names a tick a second away", hook_asking_for_a_second_later, false, 900, 1100},
        {"a loop that counts ticks", nullptr, true, 1, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualPc pc(DisplayProfile::kVga, 0);
        setvect(0x1C, c.hook);
        pump::advance_ms(60);  // the hook has run once and said what it needs
        // The result is dropped on purpose: asking for the count is what makes this case differ
        // from the first one, where nothing needs a tick.
        if (c.counting) bios_tick_count();
        const std::int64_t t0 = pump::now_ms();
        pump::wait(-1);
        EXPECT_GE(pump::now_ms() - t0, c.least_ms);
        EXPECT_LE(pump::now_ms() - t0, c.most_ms);
        setvect(0x1C, nullptr);
    }
}

TEST(Pump, TicksNobodyWaitedForAreDeliveredInABatch) {
    VirtualPc pc(DisplayProfile::kVga, 0);
    g_hook_calls = 0;
    setvect(0x1C, hook_asking_for_a_second_later);
    pump::advance_ms(60);
    // Counting starts afresh here, so the first run of the hook, needed to place its request, is
    // not part of the ten seconds.
    g_hook_calls = 0;
    int wakes = 0;
    const std::int64_t t0 = pump::now_ms();
    while (pump::now_ms() - t0 < 10'000) {
        pump::wait(-1);
        ++wakes;
    }
    // The loop can stop only after a wake-up and so may overrun ten seconds by up to about 18
    // ticks; the tolerance of 20 covers that.
    EXPECT_NEAR(g_hook_calls, 182, 20) << "every tick still reaches the hook";
    EXPECT_LE(wakes, 12) << "about one wake-up a second";
    setvect(0x1C, nullptr);
}

TEST(Pump, FdWatchServesReadableDescriptorWithoutJumpingTime) {
    VirtualPc pc;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    std::string got;
    pump::FdWatch w;
    w.fd = p[0];
    // The handler reads the bytes out of the pipe, so the descriptor is no longer readable
    // afterwards.
    w.on_readable = [&] {
        char buf[16];
        ssize_t n = read(p[0], buf, sizeof buf);
        if (n > 0) got.append(buf, std::size_t(n));
    };
    auto id = pump::watch(w);
    ASSERT_EQ(write(p[1], "hi", 2), 2);
    std::int64_t t0 = pump::now_ms();
    pump::wait(-1);
    EXPECT_EQ(got, "hi");
    EXPECT_EQ(pump::now_ms(), t0);  // served by the descriptor, no jump
    pump::unwatch(id);
    close(p[0]);
    close(p[1]);
}

TEST(Pump, HungUpDescriptorWithoutErrorHandlerDoesNotSpin) {
    VirtualPc pc;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    // With the write end closed, a read returns 0 at once instead of blocking. The watch sets no
    // error handler, so the hang-up has to reach the reader.
    close(p[1]);
    int reads = 0;
    pump::FdWatch w;
    w.fd = p[0];
    w.want_read = [] { return true; };
    w.on_readable = [&] {
        char c;
        if (read(p[0], &c, 1) == 0) ++reads;
    };
    auto id = pump::watch(w);
    // A fixed number of passes, each of which must return although the descriptor stays at end of
    // file.
    for (int i = 0; i < 5; ++i) pump::poll_once();
    EXPECT_GE(reads, 1);  // the reader sees end of file
    pump::unwatch(id);
    close(p[0]);
}

TEST(Pump, VirtualClockStartsAtTheGivenTimeOfDay) {
    VirtualPc pc(DisplayProfile::kVga, 8 * 3600 * 1000 + 500);
    EXPECT_EQ(pump::time_of_day_ms(), 8 * 3600 * 1000 + 500);
    pump::advance_ms(250);
    EXPECT_EQ(pump::time_of_day_ms(), 8 * 3600 * 1000 + 750);
    EXPECT_TRUE(pump::virtual_clock());
}

// ---------------------------------------------------------------- retrace

// One frame step as the smooth scroll takes it.
void frame_step() {
    while (!(inp(0x3DA) & 0x08)) {
    }
    while (inp(0x3DA) & 0x01) {
    }
}

TEST(Retrace, WaitsEndBySleepingToTheNextFrame) {
    VirtualPc pc;
    std::int64_t t0 = pump::now_ms();
    frame_step();
    // The first step starts at an arbitrary point of a frame and may take up to one frame, about
    // 14.3 ms. Measuring from its end leaves whole frames for the loop below.
    std::int64_t t1 = pump::now_ms();
    for (int i = 0; i < 67; ++i) frame_step();
    std::int64_t t2 = pump::now_ms();
    EXPECT_LE(t1 - t0, 15);
    // 67 frames at 70 Hz: about 957 ms.
    EXPECT_NEAR(double(t2 - t1), 67 * 1000.0 / 70, 16.0);
}

TEST(Retrace, SnowWaitsEndAtOnce) {
    VirtualPc pc;
    std::int64_t t0 = pump::now_ms();
    // 160 cells of retrace-synchronised stores.
    for (int cell = 0; cell < 160; ++cell) {
        while (inp(0x3DA) & 0x01) {
        }
        // The mask 09h accepts either the horizontal or the vertical retrace, so a wait that falls
        // into the vertical one ends as well.
        while (!(inp(0x3DA) & 0x09)) {
        }
    }
    EXPECT_LE(pump::now_ms() - t0, 15);
}

// The CGA's retrace-synchronised store, as the window library writes it:
// wait for the current horizontal retrace to end, then for the next.
void snow_wait() {
    for (int i = 0; i < 100000 && (inp(0x3DA) & 0x01); ++i) {
    }
    for (int i = 0; i < 100000 && !(inp(0x3DA) & 0x09); ++i) {
    }
}

TEST(Retrace, SnowWaitsOverWholeScreensNeverSleepForAFrame) {
    VirtualPc pc;
    const std::int64_t t0 = pump::now_ms();
    for (int cell = 0; cell < 4 * 2000; ++cell) {
        snow_wait();
        // The offset runs over the 2,000 character bytes of an 80 by 25 screen, 0 to 3998 in steps
        // of 2, and starts again for each of the four screens.
        pokeb(0xB800, std::uint16_t(cell % 2000 * 2), 'x');
    }
    EXPECT_LE(pump::now_ms() - t0, 1) << "four screens of cells cost no frame waits";
}

// The counterpart of the snow waits: here nothing but bit 3 ends the loop, so the model must
// recognise it by its reads and sleep. The loop reading twice a pass makes sure that the
// recognition does not depend on one read per pass.
TEST(Retrace, LoopsWaitingOnlyForBit3StillSleepInsteadOfSpinning) {
    struct Case {
        const char* name;
        int reads_per_pass;  // status reads in one pass of the loop
    };
    for (const Case c : {Case{"one read a pass", 1}, Case{"two reads a pass", 2}}) {
        VirtualPc pc;
        pump::advance_ms(3);  // early in a frame
        const std::uint64_t sleeps = pump::sleeps();
        long reads = 0;
        bool seen = false;
        // The limit on reads makes a retrace that never comes a failed check and not an endless
        // loop.
        while (!seen && reads < 1'000'000) {
            seen = (inp(0x3DA) & 0x08) != 0;
            ++reads;
            if (c.reads_per_pass == 2 && !seen) {
                seen = (inp(0x3DA) & 0x08) != 0;
                ++reads;
            }
        }
        EXPECT_TRUE(seen) << c.name;
        EXPECT_GT(pump::sleeps(), sleeps) << c.name << ": slept until the retrace";
        EXPECT_LE(reads, 40000) << c.name << ": did not spin through the frame";
    }
}

}  // namespace
