// Reading a marked log file: the rows as they are read (at most 79
// characters each, a longer line going on in the next row) and the
// selection table of the rows marked with "+" at column 22.
#pragma once

#include <array>
#include <cstdio>

namespace chanload {

inline constexpr int kMaxRows = 500;
inline constexpr int kRowSize = 81;
inline constexpr int kRowChars = 79;      // one read stores at most this many
inline constexpr int kMaxChosen = 100;
inline constexpr int kDbRowSize = 31;

inline constexpr int kMarkColumn = 22;
inline constexpr char kMark = '+';
inline constexpr int kFirstTaken = 24;    // columns 24-53 go into the selection table
inline constexpr int kTakenChars = 30;

using Row = std::array<char, kRowSize>;
using DbRow = std::array<char, kDbRowSize>;

// Positions of the settings in a selection-table row (log column - 24).
namespace db_pos {
inline constexpr int kFreq = 0, kFreqChars = 8;
inline constexpr int kVfo = 10, kAntenna = 12, kGain = 14, kAgc = 16, kBandwidth = 18;
inline constexpr int kMode = 22, kBlanker = 24, kNotch = 26, kSynchro = 28;
}  // namespace db_pos

// The tables of one run, zero-filled at start.
struct LogTables {
    std::array<Row, kMaxRows> data{};
    std::array<DbRow, kMaxChosen> db{};
    int rows = 0;     // rows stored in `data`
    int chosen = 0;   // marked rows stored in `db`
};

enum class ReadOutcome {
    kOk,
    kTooManyRows,     // a 501st row was read
    kTooManyMarks,    // a 101st marked row was read
    kReadError,       // the file could not be read to its end
};

// Reads the whole file into `t`, row by row, as a text-mode read does: a CR
// just before an LF is dropped (CR LF and LF files load the same) and a
// Ctrl-Z ends the file.  Stops at once at the 501st row or the 101st mark.
ReadOutcome read_log(std::FILE* f, LogTables& t);

}  // namespace chanload
