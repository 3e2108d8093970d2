// The broadcast schedule: loading a generated 10,000-row, 2 MB file as
// rxpanel --schedule does (read, parse, sort), and the lookup each record
// drawn costs (decode the record, find who is on the air), beside their
// goals: under 100 ms to load, under 1 ms a record.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "rxpanel/on_air.h"
#include "rxpanel/schedule_lookup.h"
#include "rxpanel/schedule_table.h"

using namespace rxpanel;
using namespace rxpanel;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

constexpr int kRows = 10000;
constexpr int kHotRows = 200;       // one crowded frequency, the lookup's worst
constexpr int kHotKhz = 9580;

// A season's file: rows of about 200 bytes on the 5 kHz grid of the
// broadcast bands, with every days form, dates on some, Windows-1252 names.
std::string generated_file() {
    std::mt19937 rng(1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* days[] = {"", "", "", "1245", "Mo-Fr", "Sa,Su", "Tu-Th", "67", "irr", "24Dec"};
    std::string out = "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n";
    char line[512];
    for (int i = 0; i < kRows; ++i) {
        const int khz = i < kHotRows ? kHotKhz : 2300 + 5 * pick(4760);
        const int start = pick(24) * 100 + pick(4) * 15;
        const int stop = (start / 100 + 1 + pick(3)) % 24 * 100 + start % 100;
        const bool dated = pick(5) == 0;
        std::snprintf(line, sizeof line,
                      "%d;%04d-%04d;%s;CUB;R Station n\xBA %d Espa\xF1ol Servicio Internacional;S;NAm;"
                      "/Site of transmission %d, relay with a long remark to make the row the size a season's rows have on average xxxxxxxxxxxxxxxx;1;%s;%s\r\n",
                      khz, start, stop, days[pick(10)], i, i, dated ? "0110" : "", dated ? "3103" : "");
        out += line;
    }
    return out;
}

}  // namespace

int main() {
    if (!benchutil::enter_scratch_dir("bench_schedule")) return 1;
    const std::string text = generated_file();
    { std::ofstream("season.csv", std::ios::binary) << text; }
    std::printf("schedule file: %d rows, %.2f MB\n", kRows, double(text.size()) / 1e6);

    Panel panel;
    std::vector<double> loads;
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        std::string why;
        if (!load_schedule(panel, "season.csv", &why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        loads.push_back(ms_since(t0));
    }
    std::sort(loads.begin(), loads.end());
    std::printf("load (read, parse, sort), 20 times: median %.1f ms, worst %.1f ms   goal: under 100 ms\n",
                loads[loads.size() / 2], loads.back());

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
        char rec[32];
        std::snprintf(rec, sizeof rec, " 00 04400  %2d.%05d mHz", khz10 / 100000, khz10 % 100000);
        samples.push_back({rec, UtcTime{2026, 12, 21 + i % 7, (i / 60) % 24, i % 60}});
    }
    std::size_t at = 0;
    set_utc_clock(panel, [&] { return samples[at].t; });
    int found = 0;
    double worst = 0;
    const auto t0 = Clock::now();
    for (at = 0; at < samples.size(); ++at) {
        const auto t1 = Clock::now();
        found += !station_on_air(panel, r8::decode_status(samples[at].record)).empty();
        worst = std::max(worst, ms_since(t1));
    }
    const double total = ms_since(t0);
    std::printf("lookup per record (decode, find, name), %zu records (half on a frequency of %d rows): "
                "mean %.4f ms, worst %.4f ms   goal: under 1 ms\n",
                samples.size(), kHotRows, total / double(samples.size()), worst);
    std::printf("records with a station on the air: %d\n", found);
    return 0;
}
