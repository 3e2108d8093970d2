// Writing and reading the channels' spreadsheet file.
#include "chanload/csv_file.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "chanload/backup.h"
#include "chanload/setting_fields.h"
#include "link/cp1252.h"

namespace chanload {

using r8::Setting;

// Converts memory channels to CSV text and back, with this column table driving both directions.
// For writing, channels_csv takes each answer's letters from its backup line and turns them into
// the sheet's words. For reading, read_channels_csv splits the text into records, finds the
// columns by the header and builds for each channel a row in the log's layout, giving up at the
// first fault with no channels kept. put_in_tables and merge_names then pass a good result on to
// the load tables and the channel names.
const std::array<CsvColumn, 12> kCsvColumns{{
    {"channel", CsvField::kChannel},
    {"frequency_mhz", CsvField::kFrequency},
    {"mode", CsvField::kSetting, Setting::kMode},
    {"bandwidth_khz", CsvField::kSetting, Setting::kBandwidth},
    {"agc", CsvField::kSetting, Setting::kAgc},
    {"gain", CsvField::kSetting, Setting::kGain},
    {"blanker", CsvField::kSetting, Setting::kBlanker},
    {"vfo", CsvField::kSetting, Setting::kVfo},
    {"antenna", CsvField::kSetting, Setting::kAntenna},
    {"notch", CsvField::kSetting, Setting::kNotch},
    {"sync", CsvField::kSetting, Setting::kSynchro},
    {"name", CsvField::kName},
}};

namespace {

constexpr std::size_t kMaxShown = 8;   // of a refused value, on the screen

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Only A-Z are folded, whatever the locale. The sizes are compared first because std::equal reads
// as many characters from b as a has.
bool same_words(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// The result points into the caller's characters, so these must outlive it.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The search result is used unchecked: every setting named in kCsvColumns must have its entry in
// kSettingFields.
const SettingField& field_of(Setting s) {
    return *std::ranges::find_if(kSettingFields, [s](const SettingField& f) { return f.setting == s; });
}

// A field as a spreadsheet reads it back: quoted when it holds a separator,
// a quote, a line end or blanks at its ends.
std::string csv_field(std::string_view s) {
    const bool quote = s.find_first_of(",\"\r\n") != std::string_view::npos || trimmed(s).size() != s.size();
    if (!quote) return std::string(s);
    std::string out = "\"";
    for (const char c : s) {
        // A quote inside is doubled: A"B goes out as "A""B", and split_records makes one quote of
        // the pair again.
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

// The value as the screens can show it, cut short.
std::string shown(std::string_view s) {
    // The cut counts bytes: ABCDEFGHIJ shows as "ABCDEFGH...", and a UTF-8 character of two bytes
    // shows as two question marks.
    std::string out(s.substr(0, kMaxShown));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    if (s.size() > kMaxShown) out += "...";
    return '"' + out + '"';
}

// The words a setting's column takes, as a fault lists them.
std::string words_of(Setting s) {
    std::string out;
    for (const r8::SettingValue& v : r8::kSettingValues)
        if (v.setting == s && !v.sheet_word.empty()) out += std::string(v.sheet_word) + ' ';
    // The sign for no indication closes the list because every setting column takes it.
    return out + kNoIndication;
}

// ------------------------------------------------------------ the records

// The file's records, each a list of fields; bounded, as the file is
// outside input.
constexpr std::size_t kMaxRecords = 1000;
constexpr std::size_t kMaxFields = 256;

struct Records {
    std::vector<std::vector<std::string>> rows;
    int bad_row = 0;   // the row that stopped the reading (0: none)
    std::string why;
};

// The last element of `fields` is the field being built, and there is always at least one, so an
// empty line still makes a row. Rows are therefore numbered from 1 with blank ones counted, while
// a line end inside quotes starts no new row.
Records split_records(std::string_view text) {
    Records r;
    std::vector<std::string> fields(1);
    std::size_t i = 0;
    auto stop = [&](std::string why) {
        // The finished rows plus one is the row being read when the fault was met.
        r.bad_row = static_cast<int>(r.rows.size()) + 1;
        r.why = std::move(why);
        return r;
    };
    // The end of the text counts as a line end, so a quoted field may close the file. A CR without
    // LF is no line end and stays in the field as a character.
    auto line_end_at = [&](std::size_t k) {
        return k >= text.size() || text[k] == '\n' || (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n');
    };
    while (i < text.size()) {
        // Tested only while text is left, so exactly kMaxRecords rows pass, with or without a last
        // line end.
        if (r.rows.size() == kMaxRecords) return stop("MORE THAN " + std::to_string(kMaxRecords) + " ROWS");
        std::string& f = fields.back();
        const char c = text[i];
        // A quote opens a quoted field only as its first character; further on, as in 5"X, it is
        // kept as text.
        if (c == '"' && f.empty()) {
            // A quoted field runs to the quote that no quote follows.
            for (++i;; ++i) {
                if (i >= text.size()) return stop("A QUOTED FIELD IS NOT CLOSED");
                if (text[i] != '"') {
                    f += text[i];
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    f += text[++i];
                } else {
                    break;
                }
            }
            ++i;
            // Blanks may stand before the separator; anything else cannot.
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            if (!line_end_at(i) && text[i] != ',') return stop("TEXT FOLLOWS A QUOTED FIELD");
            // i now stands on the separator, on the line end or past the text, and the next turn
            // of the loop deals with it.
            continue;
        }
        if (c == ',') {
            if (fields.size() == kMaxFields) return stop("MORE THAN " + std::to_string(kMaxFields) + " COLUMNS");
            fields.emplace_back();
        } else if (line_end_at(i)) {
            // Steps over the CR; the step at the end of the loop then passes the LF.
            if (c == '\r') ++i;
            r.rows.push_back(std::move(fields));
            // The moved-from list must get its one empty field back before the next turn takes
            // fields.back().
            fields.assign(1, {});
        } else {
            f += c;
        }
        ++i;
    }
    // Keeps a last row that has no line end. After a final line end only one empty field is left,
    // and that adds no row.
    if (fields.size() > 1 || !fields.back().empty()) r.rows.push_back(std::move(fields));
    return r;
}

bool is_blank(const std::vector<std::string>& fields) {
    return std::ranges::all_of(fields, [](const std::string& f) { return trimmed(f).empty(); });
}

// ------------------------------------------------------------ the values

std::optional<int> channel_value(std::string_view s) {
    // Both "7" and "07" give 7, while "100" is refused by its length. With digits alone let
    // through, the result stays within 0-99.
    if (s.empty() || s.size() > 2 || !std::ranges::all_of(s, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return s.size() == 1 ? s[0] - '0' : (s[0] - '0') * 10 + (s[1] - '0');
}

// "7.05", "14.23000", "9": the log's eight characters (" 7.05000").
std::optional<std::string> log_frequency(std::string_view s) {
    // For "7.05" the whole part is "7" and the rest "05"; without a point the whole part is the
    // entire text. A second point falls into the rest and fails the digit test.
    const std::size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view part = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
    auto digits = [](std::string_view d) { return std::ranges::all_of(d, [](char c) { return c >= '0' && c <= '9'; }); };
    if (whole.empty() || whole.size() > 2 || part.size() > 5 || !digits(whole) || !digits(part)) return std::nullopt;
    // The whole part is set right in two places: "7.05" becomes " 7.05", then " 7.05000". Two
    // digits, the point and at most five decimals never exceed eight characters, so the resize
    // only adds zeros.
    std::string out = std::string(2 - whole.size(), ' ') + std::string(whole) + '.' + std::string(part);
    out.resize(8, '0');
    return out;
}

// Takes the sheet's word or the log's own letters, in either case. Values without log letters are
// passed over, since the caller copies these letters into the row.
const r8::SettingValue* setting_value(Setting s, std::string_view word) {
    for (const r8::SettingValue& v : r8::kSettingValues)
        if (v.setting == s && !v.log.empty() && (same_words(word, v.sheet_word) || same_words(word, v.log))) return &v;
    return nullptr;
}

}  // namespace

// Something must stand before the ending: ".csv" alone is not taken.
bool is_csv_name(std::string_view path) { return path.size() > 4 && same_words(path.substr(path.size() - 4), ".csv"); }

std::string channels_csv(const std::vector<ChannelAnswer>& answers, const r8::ChannelNames& names) {
    std::string out;
    for (const CsvColumn& c : kCsvColumns) out += (out.empty() ? "" : ",") + std::string(c.header);
    out += "\r\n";
    for (const ChannelAnswer& a : answers) {
        // The log line's letters, so "-" stands exactly where the log has it.
        const std::string line = backup_line(a, LogStamp{});
        // `taken` points into `line`, so both live for the whole row. The stamp above may be empty
        // because no column shows a date or time.
        const std::string_view taken = std::string_view(line).substr(kFirstTaken, kTakenChars);
        std::string row;
        for (const CsvColumn& c : kCsvColumns) {
            if (&c != &kCsvColumns.front()) row += ',';
            std::string value;
            switch (c.field) {
            case CsvField::kChannel: {
                char nn[4];
                // Always two digits; if a spreadsheet saves 07 as 7, channel_value still reads it.
                std::snprintf(nn, sizeof nn, "%02d", a.channel);
                value = nn;
                break;
            }
            case CsvField::kFrequency:
                // Drops the blank in front of a frequency below 10 MHz: " 7.05000" is written as
                // 7.05000.
                value = trimmed(taken.substr(db_pos::kFreq, db_pos::kFreqChars));
                break;
            case CsvField::kSetting: {
                const SettingField& f = field_of(c.setting);
                const r8::SettingValue* v = find_letter(f, taken[static_cast<std::size_t>(f.pos)]);
                // A letter the field does not know is written as no indication, which the reading
                // accepts.
                value = v ? std::string(v->sheet_word) : std::string(1, kNoIndication);
                break;
            }
            case CsvField::kName:
                // The names are held in Windows-1252 and written as UTF-8; the remainder keeps the
                // index inside the table.
                value = cp1252::to_utf8(names.name[static_cast<std::size_t>(a.channel % r8::kNamedChannels)]);
                break;
            }
            row += csv_field(value);
        }
        out += row + "\r\n";
    }
    return out;
}

CsvRead read_channels_csv(std::string_view text) {
    CsvRead out;
    // Clears the channels read so far, so a file with a fault is never loaded in part.
    auto fail = [&out](int row, std::string_view column, std::string what) {
        out.fault = {row, std::string(column), std::move(what)};
        out.channels.clear();
        return out;
    };
    // The byte order mark would otherwise stick to the first header cell, which would then match
    // no column.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // A spreadsheet that saves in the PC's code page: the whole text is not UTF-8.
    const bool utf8 = cp1252::is_utf8(text);
    const Records records = split_records(text);
    if (records.bad_row != 0) return fail(records.bad_row, {}, records.why);

    std::size_t r = 0;
    while (r < records.rows.size() && is_blank(records.rows[r])) ++r;
    if (r == records.rows.size()) return fail(1, {}, "THE FILE HAS NO HEADER ROW");
    const int header_row = static_cast<int>(r) + 1;
    // Where each column stands in a row; -1: not there.
    std::array<int, kCsvColumns.size()> at{};
    at.fill(-1);
    const std::vector<std::string>& header = records.rows[r];
    // The columns may stand in any order, and a header cell that matches none of them is ignored.
    for (std::size_t k = 0; k < header.size(); ++k) {
        for (std::size_t c = 0; c < kCsvColumns.size(); ++c) {
            if (!same_words(trimmed(header[k]), kCsvColumns[c].header)) continue;
            if (at[c] >= 0) return fail(header_row, kCsvColumns[c].header, "THE HEADER NAMES IT TWICE");
            at[c] = static_cast<int>(k);
        }
    }
    for (std::size_t c = 0; c < kCsvColumns.size(); ++c)
        if (at[c] < 0 && kCsvColumns[c].field != CsvField::kName)
            return fail(header_row, kCsvColumns[c].header, "THE HEADER HAS NO SUCH COLUMN");
    // Relies on the name being the last entry of kCsvColumns; it is the one column a file may
    // leave out.
    out.names_given = at.back() >= 0;

    // The row that gave each channel, for the message about a second one. Rows count from 1, so 0
    // means not given yet.
    std::array<int, r8::kNamedChannels> row_of_channel{};
    for (++r; r < records.rows.size(); ++r) {
        const std::vector<std::string>& fields = records.rows[r];
        const int row = static_cast<int>(r) + 1;
        if (is_blank(fields)) continue;
        // Blank rows do not count. The test comes before the cells are read, so a row over the
        // limit is reported as such, whatever it holds.
        if (out.channels.size() == static_cast<std::size_t>(kMaxChosen))
            return fail(row, {}, "MORE THAN 100 CHANNELS");
        CsvChannel ch;
        ch.row = row;
        // Positions that no column fills stay blank, and the terminator needs a place after the
        // kTakenChars characters.
        ch.db.fill(' ');
        ch.db[kTakenChars] = '\0';
        for (std::size_t c = 0; c < kCsvColumns.size(); ++c) {
            const CsvColumn& col = kCsvColumns[c];
            if (at[c] < 0) continue;
            const std::size_t k = static_cast<std::size_t>(at[c]);
            // A row shorter than the header gives empty values for what it lacks: an empty name is
            // accepted, an empty channel or frequency is a fault.
            const std::string_view raw = k < fields.size() ? std::string_view(fields[k]) : std::string_view{};
            const std::string_view v = trimmed(raw);
            switch (col.field) {
            case CsvField::kChannel: {
                const std::optional<int> n = channel_value(v);
                if (!n) return fail(row, col.header, shown(v) + " IS NOT A CHANNEL 00-99");
                if (row_of_channel[static_cast<std::size_t>(*n)] != 0)
                    return fail(row, col.header,
                                shown(v) + " IS GIVEN IN ROW " + std::to_string(row_of_channel[static_cast<std::size_t>(*n)]) +
                                    " ALREADY");
                row_of_channel[static_cast<std::size_t>(*n)] = row;
                ch.channel = *n;
                break;
            }
            case CsvField::kFrequency: {
                const std::optional<std::string> f = log_frequency(v);
                if (!f) return fail(row, col.header, shown(v) + " IS NOT LIKE 14.23000 OR 7.05");
                // Counted in steps of 10 Hz, the last of the five decimals: "14.23000" is 1423000.
                // The limits are in the same unit, which is why 100000 splits them into MHz and
                // decimals below.
                const std::uint32_t tuned = log_frequency_10hz(f->c_str());
                if (tuned < kLowestFrequency10Hz || tuned > kHighestFrequency10Hz) {
                    char range[32];
                    std::snprintf(range, sizeof range, "%u.%05u-%u.%05u", kLowestFrequency10Hz / 100000,
                                  kLowestFrequency10Hz % 100000, kHighestFrequency10Hz / 100000,
                                  kHighestFrequency10Hz % 100000);
                    return fail(row, col.header, shown(v) + " IS NOT IN " + range);
                }
                std::copy(f->begin(), f->end(), ch.db.begin() + db_pos::kFreq);
                break;
            }
            case CsvField::kSetting: {
                const SettingField& f = field_of(col.setting);
                const auto pos = static_cast<std::size_t>(f.pos);
                if (v.size() == 1 && v[0] == kNoIndication) {
                    ch.db[pos] = kNoIndication;
                    // The bandwidth without indication takes three characters in the log's layout;
                    // a single "-" would leave blanks in the other two.
                    if (col.setting == Setting::kBandwidth) std::copy_n("-.-", 3, ch.db.begin() + f.pos);
                    break;
                }
                const r8::SettingValue* sv = setting_value(col.setting, v);
                if (!sv) return fail(row, col.header, shown(v) + " IS NONE OF " + words_of(col.setting));
                std::copy(sv->log.begin(), sv->log.end(), ch.db.begin() + f.pos);
                break;
            }
            case CsvField::kName: {
                // Text that is not UTF-8 as a whole is taken as Windows-1252 already, so its bytes
                // are kept unchanged.
                std::optional<std::string> name = utf8 ? cp1252::from_utf8(v) : std::optional<std::string>(v);
                if (!name) return fail(row, col.header, "IT HOLDS A CHARACTER WINDOWS-1252 LACKS");
                // Measured after the conversion, where each character is one byte; a letter that
                // takes two bytes in UTF-8 counts once.
                if (name->size() > r8::kChannelNameChars)
                    return fail(row, col.header,
                                shown(*name) + " IS LONGER THAN " + std::to_string(r8::kChannelNameChars) + " CHARACTERS");
                if (!name->empty() && !r8::is_channel_name(*name))
                    return fail(row, col.header, shown(*name) + " HOLDS A CONTROL CHARACTER");
                ch.name = std::move(*name);
                break;
            }
            }
        }
        out.channels.push_back(std::move(ch));
    }
    // The fault points to the row after the header, where the first channel was expected.
    if (out.channels.empty()) return fail(header_row + 1, {}, "THE FILE HAS NO CHANNEL ROW");
    return out;
}

std::string fault_text(const CsvFault& fault) {
    std::string s = (fault.column.empty() ? "" : "COLUMN " + fault.column + ": ") + fault.what;
    // The minimum lets the resize only cut; a short text is not padded.
    s.resize(std::min(s.size(), kCsvFaultChars));
    return s;
}

// Call it only with a result that has no fault, as a faulty one holds no channels and would set
// `chosen` to 0. The three arrays share one index in the file's order, and db_line gets the
// spreadsheet row in place of a log line.
void put_in_tables(const CsvRead& csv, LogTables& t) {
    t.own_channels = true;
    t.chosen = static_cast<int>(csv.channels.size());
    for (std::size_t i = 0; i < csv.channels.size(); ++i) {
        t.db[i] = csv.channels[i].db;
        t.db_line[i] = csv.channels[i].row;
        t.db_channel[i] = csv.channels[i].channel;
    }
}

// Without a name column the names stay untouched. With one, an empty cell clears its channel's
// name, and channels the file does not list keep theirs.
void merge_names(const CsvRead& csv, r8::ChannelNames& names) {
    if (!csv.names_given) return;
    for (const CsvChannel& c : csv.channels) names.name[static_cast<std::size_t>(c.channel)] = c.name;
}

}  // namespace chanload
