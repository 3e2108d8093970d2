// Building station-log lines (80 characters, fields at fixed columns) for
// the loader's tests.
#pragma once

#include <string>
#include <string_view>

#include "chanload/log_file.h"

namespace chanload_test {

struct LogLine {
    std::string_view freq = "14.23000";   // eight characters, a blank first below 10 MHz
    char vfo = 'A';
    char antenna = '1';
    char gain = 'O';
    char agc = 'S';
    char bw = '6', bw_decimal = '0';
    char mode = 'U';
    char blanker = 'O';
    char notch = 'F';
    char synchro = 'F';
    bool marked = true;
    std::string_view memo = "test";
};

// The 80 characters of the line, without a line end.
inline std::string log_line(const LogLine& l) {
    std::string s = "03-07-1994 09:05:02 12";
    s += l.marked ? '+' : ' ';
    s += ' ';
    s += l.freq;
    s += "  ";
    for (char c : {l.vfo, l.antenna, l.gain, l.agc}) {
        s += c;
        s += ' ';
    }
    s += l.bw;
    s += '.';
    s += l.bw_decimal;
    s += ' ';
    for (char c : {l.mode, l.blanker, l.notch, l.synchro}) {
        s += c;
        s += ' ';
    }
    std::string memo(l.memo);
    memo.resize(26, ' ');
    return s + memo;
}

// The 30 characters of a line from its frequency on, as the reader keeps
// them for a marked row.
inline chanload::DbRow db_row(const LogLine& l) {
    std::string line = log_line(l);
    chanload::DbRow d{};
    line.copy(d.data(), 30, 24);
    return d;
}

// n lines, each marked or not, with the given line end.
inline std::string log_file(int n, bool marked, std::string_view eol = "\r\n") {
    std::string out;
    LogLine l;
    l.marked = marked;
    for (int i = 0; i < n; ++i) out += log_line(l) + std::string(eol);
    return out;
}

}  // namespace chanload_test
