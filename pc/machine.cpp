// The substitute PC's memory, interrupt vectors, timer tick and power-on
// reset.  Addresses are real-mode segment:offset pairs into one megabyte.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "pc/internal.h"
#include "pc/pc.h"
#include "pump/pump.h"

namespace {

alignas(16) std::uint8_t g_memory[kPcMemorySize];
bool g_powered = false;
bool g_memory_used = false;  // until the first reset it is still all zeros
DisplayProfile g_profile = DisplayProfile::kVga;
InterruptHandler g_vectors[256] = {};

// 1573040 ticks a day: 18.2064819 a second, as the PC's 8253 divides.
constexpr std::int64_t kTicksPerDay = 1'573'040;
constexpr std::int64_t kDayUs = 86'400'000'000LL;
// Catch-up calls of the tick hook in one pass, after a long stall.
constexpr std::int64_t kMaxCatchUpTicks = 36;

std::uint32_t g_last_tick = 0;
bool g_tick_synced = false;
bool g_in_tick_hook = false;

// The pump wakes for a tick only when something needs that tick: a loop
// that waits on the tick count (until g_exact_until_us), or the tick a hook
// asked for.  Ticks nobody needs are delivered in a batch whenever the pump
// wakes anyway, so an idle program sleeps.
constexpr std::int64_t kExactTicksForUs = 250'000;
std::int64_t g_exact_until_us = 0;
std::int64_t g_wake_tick = -1;  // -1: no hook needs a tick
bool g_hook_asked = false;
pump::WatchId g_ticker = 0;

void power_on() {
    if (!g_powered) pc_reset(pc_profile_from_env());
}

bool ticks_update();
std::int64_t ticks_next_due_us();

// The tick runs as one of the pump's tickers, registered with the first
// power-on.
void register_ticker() {
    if (g_ticker) return;
    g_ticker = pump::add_ticker(pump::Ticker{ticks_update, ticks_next_due_us, [] { g_tick_synced = false; }});
}

std::uint32_t tick_of(std::int64_t tod_us) { return std::uint32_t(tod_us * kTicksPerDay / kDayUs); }

void store_tick(std::uint32_t t) {
    std::uint8_t* p = g_memory + bda::kSeg * 16 + bda::kTickCount;
    p[0] = std::uint8_t(t);
    p[1] = std::uint8_t(t >> 8);
    p[2] = std::uint8_t(t >> 16);
    p[3] = std::uint8_t(t >> 24);
}

}  // namespace

// ---------------------------------------------------------------- memory

std::uint8_t* pc_memory() {
    power_on();
    return g_memory;
}

std::uint8_t* MK_FP(std::uint16_t seg, std::uint16_t off) {
    return pc_memory() + ((std::uint32_t(seg) * 16 + off) & (kPcMemorySize - 1));
}

namespace {
// Pointers are split by the region they lie in, so that a pointer into
// video memory or the data area reads back with the segment a DOS program
// would have used (B800:1000, not B900:0000); elsewhere normalised.
std::uint32_t linear_of(const void* p) {
    auto* b = static_cast<const std::uint8_t*>(p);
    if (b < g_memory || b >= g_memory + kPcMemorySize) return 0;
    return std::uint32_t(b - g_memory);
}
std::uint16_t segment_of_linear(std::uint32_t lin) {
    if (lin >= 0xB8000 && lin < 0xC0000) return 0xB800;
    if (lin >= 0xB0000 && lin < 0xB8000) return 0xB000;
    if (lin >= 0xA0000 && lin < 0xB0000) return 0xA000;
    if (lin >= 0xC0000 && lin < 0xD0000) return 0xC000;
    if (lin >= 0x400 && lin < 0x500) return 0x0040;
    return std::uint16_t(lin >> 4);
}
}  // namespace

std::uint16_t FP_SEG(const void* p) { return segment_of_linear(linear_of(p)); }
std::uint16_t FP_OFF(const void* p) {
    std::uint32_t lin = linear_of(p);
    return std::uint16_t(lin - std::uint32_t(segment_of_linear(lin)) * 16);
}

std::uint8_t peekb(std::uint16_t seg, std::uint16_t off) { return *MK_FP(seg, off); }
std::uint16_t peek(std::uint16_t seg, std::uint16_t off) {
    return std::uint16_t(peekb(seg, off) | (peekb(seg, std::uint16_t(off + 1)) << 8));
}
void pokeb(std::uint16_t seg, std::uint16_t off, std::uint8_t value) { *MK_FP(seg, off) = value; }
void poke(std::uint16_t seg, std::uint16_t off, std::uint16_t value) {
    pokeb(seg, off, std::uint8_t(value));
    pokeb(seg, std::uint16_t(off + 1), std::uint8_t(value >> 8));
}

// ---------------------------------------------------------------- vectors

InterruptHandler getvect(int vector) { return g_vectors[vector & 0xFF]; }
void setvect(int vector, InterruptHandler handler) {
    power_on();
    g_vectors[vector & 0xFF] = handler;
    // A new timer hook runs from the next tick on, until it says which
    // tick it needs next.
    if ((vector & 0xFF) == 0x1C) g_wake_tick = handler ? std::int64_t(g_last_tick) + 1 : -1;
}

void pc_wake_at_tick(std::uint32_t tick) {
    if (!g_hook_asked || g_wake_tick < 0 || std::int64_t(tick) < g_wake_tick) g_wake_tick = tick;
    g_hook_asked = true;
}

// ---------------------------------------------------------------- tick

namespace {

// Brings the BIOS tick count up to date and calls the 1Ch vector once per
// tick that passed.  Returns true when the count changed.
bool ticks_update() {
    power_on();
    const std::uint32_t now = tick_of(pump::time_of_day_us());
    if (!g_tick_synced) {
        g_last_tick = now;
        g_tick_synced = true;
        store_tick(now);
        return false;
    }
    if (now == g_last_tick) return false;
    std::int64_t passed = (std::int64_t(now) - g_last_tick + kTicksPerDay) % kTicksPerDay;
    if (now < g_last_tick) pokeb(bda::kSeg, bda::kMidnight, 1);
    g_last_tick = now;
    store_tick(now);
    // The hook runs once per tick that passed, never nested in itself.
    if (!g_in_tick_hook) {
        g_in_tick_hook = true;
        g_hook_asked = false;
        for (std::int64_t i = 0; i < std::min(passed, kMaxCatchUpTicks); ++i) {
            InterruptHandler h = g_vectors[0x1C];
            if (h) h();
        }
        g_in_tick_hook = false;
        // A hook that did not say which tick it needs gets every tick.
        if (!g_vectors[0x1C]) g_wake_tick = -1;
        else if (!g_hook_asked) g_wake_tick = std::int64_t(now) + 1;
    }
    return true;
}

std::int64_t ticks_next_due_us() {
    const std::int64_t tod = pump::time_of_day_us();
    const std::int64_t current = tick_of(tod);
    std::int64_t next_tick = current + 1;
    if (pump::now_us() >= g_exact_until_us) {
        if (g_wake_tick < 0) return std::numeric_limits<std::int64_t>::max();
        next_tick = std::max(next_tick, g_wake_tick);
    }
    std::int64_t next_tod = (next_tick * kDayUs + kTicksPerDay - 1) / kTicksPerDay;
    if (next_tod > kDayUs) next_tod = kDayUs;
    return pump::now_us() + (next_tod - tod);
}

}  // namespace

std::uint32_t bios_tick_count() {
    g_exact_until_us = pump::now_us() + kExactTicksForUs;
    pump::poll_once();
    const std::uint8_t* p = pc_memory() + bda::kSeg * 16 + bda::kTickCount;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void pc_halt() {
    g_exact_until_us = pump::now_us() + kExactTicksForUs;
    pump::wait(-1);
}

// ---------------------------------------------------------------- reset and profiles

void pc_reset(DisplayProfile profile) {
    g_powered = true;
    g_profile = profile;
    // Static storage starts zeroed: clearing it again at the first power-on
    // would only touch a megabyte of pages the programs mostly never use.
    if (g_memory_used) std::memset(g_memory, 0, sizeof g_memory);
    g_memory_used = true;
    for (auto& v : g_vectors) v = nullptr;
    g_tick_synced = false;
    g_wake_tick = -1;
    g_exact_until_us = 0;
    pcdetail::keyboard_reset();
    pcdetail::adapter_reset();
    register_ticker();
    ticks_update();
}

DisplayProfile pc_profile() {
    power_on();
    return g_profile;
}

namespace {

struct ProfileName {
    std::string_view name;
    DisplayProfile profile;
};
constexpr ProfileName kProfileNames[] = {
    {"vga", DisplayProfile::kVga}, {"ega", DisplayProfile::kEga},           {"cga", DisplayProfile::kCga},
    {"mda", DisplayProfile::kMda}, {"hercules", DisplayProfile::kHercules}, {"hgc", DisplayProfile::kHercules},
};

const ProfileName* profile_named(std::string_view want) {
    for (const ProfileName& n : kProfileNames)
        if (want.size() == n.name.size() &&
            std::equal(want.begin(), want.end(), n.name.begin(), [](char a, char b) { return (a | 0x20) == b; }))
            return &n;
    return nullptr;
}

}  // namespace

DisplayProfile pc_profile_from_env() {
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color && *no_color) return DisplayProfile::kMda;
    const char* v = std::getenv("KORVANE_DISPLAY");
    if (!v) return DisplayProfile::kVga;
    const ProfileName* n = profile_named(v);
    return n ? n->profile : DisplayProfile::kVga;
}

std::string pc_profile_env_problem() {
    const char* v = std::getenv("KORVANE_DISPLAY");
    if (!v || profile_named(v)) return {};
    return std::string("KORVANE_DISPLAY=") + v + " is no display this program knows: use vga, ega, cga, mda or hercules";
}
