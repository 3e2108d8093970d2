// The broadcast schedule: loading a generated 10,000-row, 2 MB file as
// rxpanel --schedule does (read, parse, sort), the heap it takes, and the
// lookup each record drawn costs (decode the record, find who is on the
// air, the row's text), beside their goals: under 100 ms to load, at most
// 3x the file's size in memory, under 1 ms a record; a file of 60,000
// rows all day on one frequency, whose record is drawn within 100 ms; and
// F4's list opened over a 20,000-row file (the rows on the air found, the
// one nearest the tuned frequency, the texts of the rows shown), under 10 ms.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/schedule_file.h"
#include "rxpanel/on_air.h"
#include "rxpanel/on_air_list.h"
#include "rxpanel/schedule_lookup.h"
#include "rxpanel/schedule_table.h"

using namespace rxpanel;

namespace {

// The heap in use, and its peak, as the allocator hands it out.
std::size_t g_heap_now = 0, g_heap_peak = 0;

}  // namespace

void* operator new(std::size_t n) {
    void* p = std::malloc(n != 0 ? n : 1);
    if (p == nullptr) throw std::bad_alloc();
    g_heap_now += malloc_usable_size(p);
    g_heap_peak = std::max(g_heap_peak, g_heap_now);
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_heap_now -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr int kRows = 10000;
constexpr int kHotRows = 200;  // one crowded frequency, the lookup's worst
constexpr int kHotKhz = 9580;
constexpr int kOneFrequencyRows = 60000;

std::string record_at_khz10(int khz10) {
    char rec[32];
    std::snprintf(rec, sizeof rec, " 00 04400  %2d.%05d mHz", khz10 / 100000, khz10 % 100000);
    return rec;
}

// Loads the file into the panel as the program does, its head before the
// first screen and the whole after it; false, said, when it is refused.
bool load(Panel& panel, const char* path) {
    std::string why;
    if (!load_schedule(panel, path, &why) || !build_loaded_schedule(panel, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    return true;
}

// The heap a load takes at its peak and keeps, beside the file's size.
bool memory_figures(const char* path, std::size_t file_bytes) {
    Panel panel;
    const std::size_t before = g_heap_now;
    g_heap_peak = g_heap_now;
    if (!load(panel, path)) return false;
    const double peak = double(g_heap_peak - before) / double(file_bytes);
    const double kept = double(g_heap_now - before) / double(file_bytes);
    std::printf("  memory, %s: peak while loading %.2fx the file, kept %.2fx   goal: at most 3x\n", path, peak, kept);
    return true;
}

}  // namespace

int main() {
    if (!benchutil::enter_scratch_dir("bench_schedule")) return 1;
    const std::string text = benchutil::season_schedule(kRows, kHotRows, kHotKhz);
    { std::ofstream("season.csv", std::ios::binary) << text; }
    std::printf("schedule file: %d rows, %.2f MB\n", kRows, double(text.size()) / 1e6);

    Panel panel;
    std::vector<double> loads;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        if (!load(panel, "season.csv")) return 1;
        loads.push_back(ms_since(t0));
    }
    std::sort(loads.begin(), loads.end());
    std::printf("load (read, parse, sort), 20 times: median %.1f ms, worst %.1f ms   goal: under 100 ms\n",
                loads[loads.size() / 2], loads.back());
    if (!memory_figures("season.csv", text.size())) return 1;

    const Schedule s = parse_schedule(text);
    std::printf("rows read %zu, not read %d\n", s.rows.size(), s.bad_rows);

    // Records as the receiver sends them, all over the bands and on the
    // crowded frequency, at every minute of a week.
    struct Sample {
        std::string record;
        UtcTime t;
    };
    std::vector<Sample> samples;
    std::mt19937 rng(2);
    for (int i = 0; i < 20000; ++i) {
        const int khz10 = i % 2 ? kHotKhz * 100 : (230000 + static_cast<int>(rng() % 2380000));
        samples.push_back({record_at_khz10(khz10), UtcTime{2026, 12, 21 + i % 7, (i / 60) % 24, i % 60}});
    }
    std::size_t at = 0;
    set_utc_clock(panel, [&] { return samples[at].t; });
    int found = 0;
    double worst = 0;
    const auto t0 = Clock::now();
    for (at = 0; at < samples.size(); ++at) {
        const auto t1 = Clock::now();
        found += !station_for_record(panel, r8::decode_status(samples[at].record)).empty();
        worst = std::max(worst, ms_since(t1));
    }
    const double total = ms_since(t0);
    std::printf("lookup per record (decode, find, name), %zu records (half on a frequency of %d rows): "
                "mean %.4f ms, worst %.4f ms   goal: under 1 ms\n",
                samples.size(), kHotRows, total / double(samples.size()), worst);
    std::printf("records with a station on the air: %d\n", found);

    // Every row on the air on one frequency: the count of the others is
    // the whole file's work.
    const std::string crowded = benchutil::one_frequency_schedule(kOneFrequencyRows, kHotKhz);
    { std::ofstream("one_frequency.csv", std::ios::binary) << crowded; }
    std::printf("schedule file: %d rows all day on %d kHz, %.2f MB\n", kOneFrequencyRows, kHotKhz,
                double(crowded.size()) / 1e6);
    Panel one;
    const auto t_load = Clock::now();
    if (!load(one, "one_frequency.csv")) return 1;
    std::printf("  load: %.1f ms\n", ms_since(t_load));
    if (!memory_figures("one_frequency.csv", crowded.size())) return 1;
    set_utc_clock(one, [] { return UtcTime{2026, 12, 21, 12, 0}; });
    const r8::StatusRecord hot = r8::decode_status(record_at_khz10(kHotKhz * 100));
    std::vector<double> draws;
    std::string shown;
    for (int i = 0; i < 5; ++i) {
        const auto t1 = Clock::now();
        shown = on_air_text(find_on_air(one.on_air.schedule, record_hz(hot), listening_half_width_hz(hot.bandwidth),
                                        UtcTime{2026, 12, 21, 12, 0}));
        draws.push_back(ms_since(t1));
    }
    std::sort(draws.begin(), draws.end());
    std::printf("  record to its ON AIR text (find, count, text), 5 records: median %.1f ms, worst %.1f ms   "
                "goal: within 100 ms\n  \"%s\"\n",
                draws[draws.size() / 2], draws.back(), shown.c_str());

    // F4: what opening the list costs beside drawing its box.
    constexpr int kListRows = 20000;
    constexpr int kRowsShown = 14;
    auto list_figures = [&](const char* what, const Schedule& sked) {
        std::vector<double> opens;
        std::size_t listed = 0, chars = 0;
        for (int i = 0; i < 50; ++i) {
            const UtcTime t{2026, 12, 21 + i % 7, (i * 5) % 24, i % 60};
            const auto t1 = Clock::now();
            const OnAirListing l = list_on_air(sked, t, 9580000 + i * 5000);
            for (std::size_t r = l.selected; r < l.rows.size() && r < l.selected + kRowsShown; ++r)
                chars += list_row_text(*l.rows[r]).size();
            opens.push_back(ms_since(t1));
            listed += l.rows.size();
        }
        std::sort(opens.begin(), opens.end());
        std::printf("  F4 list opened (%s): %zu rows on the air on average, median %.2f ms, worst %.2f ms   "
                    "goal: under 10 ms\n",
                    what, listed / opens.size(), opens[opens.size() / 2], opens.back());
        return chars;
    };
    const Schedule season20 = parse_schedule(benchutil::season_schedule(kListRows, kHotRows, kHotKhz));
    std::printf("schedule: %zu rows of a season\n", season20.rows.size());
    std::size_t chars = list_figures("a season's rows", season20);
    const Schedule all_day = parse_schedule(benchutil::one_frequency_schedule(kListRows, kHotKhz));
    std::printf("schedule: %zu rows all day\n", all_day.rows.size());
    chars += list_figures("every row on the air", all_day);
    if (chars == 0) return 1;
    return 0;
}
