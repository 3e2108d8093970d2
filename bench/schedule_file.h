// Broadcast schedule files for the benchmarks: a season's file, and one
// with every row all day on one frequency.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace benchutil {

inline constexpr const char* kScheduleHeader =
    "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n";

// A season's file: rows of about 200 bytes on the 5 kHz grid of the
// broadcast bands, with every days form, dates on some, Windows-1252 names;
// the first hot_rows on hot_khz, one crowded frequency.
inline std::string season_schedule(int rows, int hot_rows, int hot_khz) {
    std::mt19937 rng(1);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* days[] = {"", "", "", "1245", "Mo-Fr", "Sa,Su", "Tu-Th", "67", "irr", "24Dec", "SaSu", "MoWeFr"};
    std::string out = kScheduleHeader;
    char line[512];
    for (int i = 0; i < rows; ++i) {
        const int khz = i < hot_rows ? hot_khz : 2300 + 5 * pick(4760);
        const int start = pick(24) * 100 + pick(4) * 15;
        const int stop = (start / 100 + 1 + pick(3)) % 24 * 100 + start % 100;
        const bool dated = pick(5) == 0;
        std::snprintf(line, sizeof line,
                      "%d;%04d-%04d;%s;CUB;R Station n\xBA %d Espa\xF1ol Servicio Internacional;S;NAm;"
                      "/Site of transmission %d, relay with a long remark to make the row the size a season's rows "
                      "have on average xxxxxxxxxxxxxxxx;1;%s;%s\r\n",
                      khz, start, stop, days[pick(12)], i, i, dated ? "0110" : "", dated ? "3103" : "");
        out += line;
    }
    return out;
}

// Every row all day on one frequency, rows of about 60 bytes: a station
// and a second site of it in turn, so half the rows are another broadcast.
inline std::string one_frequency_schedule(int rows, int khz) {
    std::string out = kScheduleHeader;
    char line[160];
    for (int i = 0; i < rows; ++i) {
        std::snprintf(line, sizeof line, "%d;0000-2400;;AUS;Radio Relay Service %d;E;Pac;/S%d;1;;\r\n", khz, i / 2, i % 2);
        out += line;
    }
    return out;
}

}  // namespace benchutil
