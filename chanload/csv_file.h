// The channels as a spreadsheet file (CSV): what `--backup FILE.csv` writes
// and the loader reads when the file's name ends in ".csv".  A header row
// names the columns; each further row is one channel:
//
//   channel,frequency_mhz,mode,bandwidth_khz,agc,gain,blanker,vfo,antenna,notch,sync,name
//   07,9.41000,AM,6,slow,off,off,a,1,off,Off,BBC WORLD
//
// The settings are the catalogue's sheet words (link/settings.h), "-" where
// the record shows no indication (as the station log writes it), the
// frequency in MHz with five decimals as the log writes it, and the name
// the one CHANNEL.NAM keeps for the channel.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chanload/channel_reader.h"
#include "chanload/log_file.h"
#include "link/channel_names.h"
#include "link/settings.h"

namespace chanload {

// Far more than 100 rows of any width a spreadsheet gives them.
inline constexpr std::size_t kCsvMaxBytes = 1024 * 1024;

// The name ends in ".csv", in any case.
bool is_csv_name(std::string_view path);

// What a column holds; a setting column its setting.
enum class CsvField { kChannel, kFrequency, kSetting, kName };
struct CsvColumn {
    std::string_view header;
    CsvField field;
    r8::Setting setting = r8::Setting::kPower;  // for kSetting
};
// In the order the backup writes them.
extern const std::array<CsvColumn, 12> kCsvColumns;

// The file the backup writes: the header and one row for each answer
// (each usable_for_backup), its name from `names`; UTF-8, CR LF.
std::string channels_csv(const std::vector<ChannelAnswer>& answers, const r8::ChannelNames& names);

// One channel of the file.
struct CsvChannel {
    int channel = 0;
    int row = 0;          // in the file, the header row being 1
    DbRow db{};           // as a marked line's settings would stand
    std::string name;     // Windows-1252; empty: none
};

// Why the file cannot be loaded; row 0: it can.
struct CsvFault {
    int row = 0;
    std::string column;   // its header name; empty for the row as a whole
    std::string what;     // "\"XYZ\" IS NONE OF AM FM CW RTTY LSB USB -"
};

// The fault as the refusal's line says it ("COLUMN mode: ..."), never
// longer than the refusal's banner.
inline constexpr std::size_t kCsvFaultChars = 65;
std::string fault_text(const CsvFault& fault);

struct CsvRead {
    CsvFault fault;
    std::vector<CsvChannel> channels;   // in file order, at most 100, each channel once
    bool names_given = false;           // the file has a name column
};

// Reads the file's text: UTF-8 (a byte-order mark skipped; a text that is
// not UTF-8 is taken as Windows-1252), CR LF or LF, fields quoted or not
// ("" a quote inside quotes), the columns found by their header names in
// any order and any case, others ignored, rows without a value skipped.
// Every row is checked as a marked line is; the first fault stops it.
CsvRead read_channels_csv(std::string_view text);

// The channels into the loader's tables, each row naming its channel.
void put_in_tables(const CsvRead& csv, LogTables& t);

// The names of the file over those kept: a channel of the file has its
// name (or none), the others keep theirs.
void merge_names(const CsvRead& csv, r8::ChannelNames& names);

}  // namespace chanload
