// The channels' spreadsheet file: what the backup writes, and what the
// loader takes from the files spreadsheets write.
#include "chanload/csv_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "chanload/backup.h"
#include "chanload/setting_fields.h"

namespace chanload {
namespace {

// Checks the channels' CSV form in both directions: channels_csv turns receiver answers and names
// into text, and read_channels_csv turns text into channels or into one fault with a row and a
// column. What was read then goes on through put_in_tables to the row check that log files pass
// too, and through merge_names into the names already kept. Settings are compared in the log's
// letters, so a spreadsheet row and a log line for the same channel must give identical
// characters. A fault row of 0 means the file was accepted.
const std::string kHeader = "channel,frequency_mhz,mode,bandwidth_khz,agc,gain,blanker,vfo,antenna,notch,sync,name";

// Builds an answer as if the receiver had sent this record for the channel, with the status
// decoded from it.
ChannelAnswer answer(int channel, const std::string& record) {
    ChannelAnswer a;
    a.channel = channel;
    a.answered = true;
    a.record = record;
    a.status = r8::decode_status(record);
    return a;
}

// The settings a marked log line gives, as the loader's tables hold them.
std::string db_of_line(const std::string& line) { return line.substr(kFirstTaken, kTakenChars); }
// The length is given because the characters are taken as a fixed-size block, without relying on a
// terminator.
std::string db_of(const CsvChannel& c) { return std::string(c.db.data(), kTakenChars); }

TEST(ChannelsCsv, BackupWritesThePanelsWordsAndTheNames) {
    r8::ChannelNames names;
    // The literal is split after \xF1 because a hex escape takes in every hex digit that follows,
    // and "a" is one.
    names.name[12] = "Espa\xF1" "a, \"Norte\"";
    names.name[5] = "CW NET";
    const std::string csv = channels_csv({answer(12, "*12 300<8  14.23000 mHz"), answer(5, "*05 6:594   7.05000 mHz"),
                                          answer(99, "*99 30248  29.99999#mHz")},
                                         names);
    // The rows keep the order of the answers: 12, 5, 99. The name's 0xF1 becomes the UTF-8 pair C3
    // B1, and its comma and quotes make it a quoted field with the quotes doubled. The blank
    // before 7.05000 and the "#" after 29.99999 are dropped, and a channel without a name ends in
    // an empty cell.
    EXPECT_EQ(csv, kHeader + "\r\n"
                             "12,14.23000,USB,6,slow,off,off,a,1,off,Off,\"Espa\xC3\xB1" "a, \"\"Norte\"\"\"\r\n"
                             "05,7.05000,CW,1.8,fast,preamp,narrow,b,C,on,On,CW NET\r\n"
                             "99,29.99999,FM,-,-,off,-,a,1,-,-,\r\n");
}

// Every value of every setting is written as its word and read back as the
// same log letter.
TEST(ChannelsCsv, EverySheetWordReadsBackAsItsValue) {
    for (const r8::SettingValue& v : r8::kSettingValues) {
        // A value without a log letter has nothing to come back as.
        if (v.log.empty()) continue;
        SCOPED_TRACE(std::string(v.sheet_word));
        ASSERT_FALSE(v.sheet_word.empty());
        // A valid cell for each setting, in the header's order from mode to sync; the loop changes
        // one at a time, so a fault can only come from the word under test.
        std::string cells[] = {"AM", "6", "slow", "off", "off", "a", "1", "off", "Off"};
        // The setting numbers start at 1 and follow these columns: 1 is mode, 9 is sync.
        // Reordering either the enumeration or the cells breaks this index.
        const std::size_t k = static_cast<std::size_t>(v.setting) - 1;
        cells[k] = v.sheet_word;
        std::string text = kHeader + "\n1,7.05";
        for (const std::string& c : cells) text += "," + c;
        const CsvRead r = read_channels_csv(text + ",\n");
        ASSERT_EQ(r.fault.row, 0) << r.fault.what;
        // The fields are looked up by setting, as their table is in the order of the log line,
        // which begins with the VFO and not with the mode.
        const SettingField& f =
            *std::ranges::find_if(kSettingFields, [&](const SettingField& s) { return s.setting == v.setting; });
        // Compares addresses in the value table and not letters: the same letter stands for
        // different things in different settings, such as "O" for gain off and for notch on.
        EXPECT_EQ(find_letter(f, r.channels[0].db[static_cast<std::size_t>(f.pos)]), &v);
    }
}

TEST(ChannelsCsv, SpreadsheetVariantsReadTheSame) {
    // The expected settings come from the backup's own log line for the same record. An empty time
    // stamp will do, since the date lies before the characters compared.
    const std::string line5 = backup_line(answer(5, "*05 6:594   7.05000 mHz"), {});
    const std::string line12 = backup_line(answer(12, "*12 300<8  14.23000 mHz"), {});
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string plain = kHeader + "\r\n05,7.05000,CW,1.8,fast,preamp,narrow,b,C,on,On,CW NET\r\n"
                                        "12,14.23000,USB,6,slow,off,off,a,1,off,Off,BBC\r\n";
    // Every variant describes the same two channels, 5 and then 12, so one set of checks serves
    // them all. Shortened numbers must be filled up again: 7.05 has to give the same eight
    // characters as 7.05000, and 6 the same bandwidth as 6.0.
    const Case cases[] = {
        {"as the backup writes it", plain},
        {"LF", kHeader + "\n05,7.05000,CW,1.8,fast,preamp,narrow,b,C,on,On,CW NET\n12,14.23000,USB,6,slow,off,off,a,1,off,Off,BBC"},
        {"a byte-order mark", "\xEF\xBB\xBF" + plain},
        {"every field quoted",
         "\"channel\",\"frequency_mhz\",\"mode\",\"bandwidth_khz\",\"agc\",\"gain\",\"blanker\",\"vfo\",\"antenna\","
         "\"notch\",\"sync\",\"name\"\r\n"
         "\"05\",\"7.05000\",\"CW\",\"1.8\",\"fast\",\"preamp\",\"narrow\",\"b\",\"C\",\"on\",\"On\",\"CW NET\"\r\n"
         "\"12\",\"14.23000\",\"USB\",\"6\",\"slow\",\"off\",\"off\",\"a\",\"1\",\"off\",\"Off\",\"BBC\"\r\n"},
        {"columns reordered, others added, header in capitals",
         "Name,Notes,SYNC,notch,antenna,vfo,blanker,gain,agc,bandwidth_khz,mode,frequency_mhz,Channel\r\n"
         "CW NET,\"first, \"\"best\"\"\",On,on,C,b,narrow,preamp,fast,1.8,CW,7.05000,05\r\n"
         "BBC,,Off,off,1,a,off,off,slow,6,USB,14.23000,12\r\n"},
        {"numbers as a spreadsheet shows them, words in any case, blanks around",
         kHeader + "\r\n5, 7.05 ,cw,1.8,FAST,Preamp,narrow,B,c,ON,on,CW NET\r\n12,14.23,usb,6.0,slow,off,off,a,1,off,off,BBC\r\n"},
        {"blank rows and a row of empty cells skipped",
         "\r\n" + kHeader + "\r\n\r\n05,7.05000,CW,1.8,fast,preamp,narrow,b,C,on,On,CW NET\r\n,,,,,,,,,,,\r\n"
                            "12,14.23000,USB,6,slow,off,off,a,1,off,Off,BBC\r\n\r\n"},
        {"the station log's letters", kHeader + "\r\n05,7.05000,C,1.8,F,P,N,B,C,O,O,CW NET\r\n"
                                                "12,14.23000,U,6.0,S,O,O,A,1,F,F,BBC\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvRead r = read_channels_csv(c.text);
        ASSERT_EQ(r.fault.row, 0) << r.fault.column << ": " << r.fault.what;
        ASSERT_EQ(r.channels.size(), 2u);
        EXPECT_EQ(r.channels[0].channel, 5);
        EXPECT_EQ(db_of(r.channels[0]), db_of_line(line5));
        EXPECT_EQ(r.channels[0].name, "CW NET");
        EXPECT_EQ(r.channels[1].channel, 12);
        EXPECT_EQ(db_of(r.channels[1]), db_of_line(line12));
        EXPECT_EQ(r.channels[1].name, "BBC");
        EXPECT_TRUE(r.names_given);
        auto t = std::make_unique<LogTables>();
        put_in_tables(r, *t);
        // The rows must also pass the check that marked log lines go through before a load.
        EXPECT_EQ(check_marked_rows(*t).fault, RowFault::kNone);
        // Each row brings its own channel number, so the second row is bound for channel 12 and
        // not for the one after 5.
        EXPECT_TRUE(t->own_channels);
        EXPECT_EQ(t->db_channel[1], 12);
    }
}

TEST(ChannelsCsv, NamesInUtf8OrWindows1252) {
    // Ends right after the comma before the name, so each case adds only the bytes of the name.
    const std::string head = kHeader + "\r\n1,7.05,AM,6,slow,off,off,a,1,off,Off,";
    // UTF-8 names are kept in Windows-1252: C3 B1 becomes F1, and the three bytes of the euro sign
    // become 80.
    EXPECT_EQ(read_channels_csv(head + "Espa\xC3\xB1" "a \xE2\x82\xAC\r\n").channels.at(0).name, "Espa\xF1" "a \x80");
    EXPECT_EQ(read_channels_csv("\xEF\xBB\xBF" + head + "Espa\xC3\xB1" "a\r\n").channels.at(0).name, "Espa\xF1" "a");
    // A spreadsheet that saved in the PC's own code page.
    EXPECT_EQ(read_channels_csv(head + "Espa\xF1" "a\r\n").channels.at(0).name, "Espa\xF1" "a");
    // No name column: the names stay as CHANNEL.NAM has them.
    const CsvRead none = read_channels_csv("channel,frequency_mhz,mode,bandwidth_khz,agc,gain,blanker,vfo,antenna,notch,sync\n"
                                           "1,7.05,AM,6,slow,off,off,a,1,off,Off\n");
    ASSERT_EQ(none.fault.row, 0) << none.fault.what;
    // A missing name column differs from an empty name cell: the first leaves the kept names
    // alone, the second clears the name of that channel.
    EXPECT_FALSE(none.names_given);
    r8::ChannelNames kept;
    kept.name[1] = "KEPT";
    merge_names(none, kept);
    EXPECT_EQ(kept.name[1], "KEPT");
    // Channel 1 ends in an empty name cell and channel 2 is named NEW; channel 3 gets its name
    // below without being in this file.
    const CsvRead given = read_channels_csv(head + "\r\n2,7.05,AM,6,slow,off,off,a,1,off,Off,NEW\r\n");
    kept.name[3] = "OTHER";
    merge_names(given, kept);
    EXPECT_EQ(kept.name[1], "");        // in the file without a name
    EXPECT_EQ(kept.name[2], "NEW");
    EXPECT_EQ(kept.name[3], "OTHER");   // not in the file
}

TEST(ChannelsCsv, BadFileNamesItsRowAndColumn) {
    const std::string good = "05,7.05000,CW,1.8,fast,preamp,narrow,b,C,on,On,CW NET\r\n";
    // The header is row 1 and the good row is row 2, so the row under test is row 3.
    auto file = [&](const std::string& bad_row) { return kHeader + "\r\n" + good + bad_row + "\r\n"; };
    struct Case {
        const char* what;
        std::string text;
        int row;
        // Empty where the fault belongs to no single column, such as an open quote or a missing
        // header.
        const char* column;
        const char* what_said;
    };
    const Case cases[] = {
        {"a mode unknown", file("12,14.23,XYZ,6,slow,off,off,a,1,off,Off,"), 3, "mode",
         "\"XYZ\" IS NONE OF USB LSB RTTY CW FM AM -"},
        {"a bandwidth the receiver lacks", file("12,14.23,USB,3,slow,off,off,a,1,off,Off,"), 3, "bandwidth_khz",
         "\"3\" IS NONE OF 6 4 2.3 1.8 0.5 -"},
        {"a long value cut short", file("12,14.23,USB,123456789012,slow,off,off,a,1,off,Off,"), 3, "bandwidth_khz",
         "\"12345678...\" IS NONE OF 6 4 2.3 1.8 0.5 -"},
        {"an empty setting", file("12,14.23,USB,6,,off,off,a,1,off,Off,"), 3, "agc", "\"\" IS NONE OF"},
        {"a missing cell at the end", file("12,14.23,USB,6,slow,off,off,a,1,off"), 3, "sync", "\"\" IS NONE OF"},
        {"a frequency out of range", file("12,31.00000,USB,6,slow,off,off,a,1,off,Off,"), 3, "frequency_mhz",
         "\"31.00000\" IS NOT IN 0.10000-29.99999"},
        {"a frequency of another form", file("12,14.2300001,USB,6,slow,off,off,a,1,off,Off,"), 3, "frequency_mhz",
         "IS NOT LIKE"},
        {"a channel out of range", file("100,14.23,USB,6,slow,off,off,a,1,off,Off,"), 3, "channel",
         "\"100\" IS NOT A CHANNEL 00-99"},
        {"a channel twice", file("5,14.23,USB,6,slow,off,off,a,1,off,Off,"), 3, "channel", "\"5\" IS GIVEN IN ROW 2 ALREADY"},
        {"a name too long", file("12,14.23,USB,6,slow,off,off,a,1,off,Off,SEVENTEEN CHARS!!"), 3, "name",
         "\"SEVENTEE...\" IS LONGER THAN 16 CHARACTERS"},
        {"a name beyond Windows-1252", file("12,14.23,USB,6,slow,off,off,a,1,off,Off,\xE4\xB8\xAD"), 3, "name",
         "WINDOWS-1252 LACKS"},
        {"a line end in a quoted name", file("12,14.23,USB,6,slow,off,off,a,1,off,Off,\"A\r\nB\""), 3, "name",
         "\"A??B\" HOLDS A CONTROL CHARACTER"},
        {"a quote left open", file("12,14.23,USB,6,slow,off,off,a,1,off,Off,\"OPEN"), 3, "", "NOT CLOSED"},
        {"text after a closing quote", file("12,\"14.23\"x,USB,6,slow,off,off,a,1,off,Off,"), 3, "", "TEXT FOLLOWS"},
        {"a header without a column", "channel,frequency_mhz,mode\r\n" + good, 1, "bandwidth_khz", "NO SUCH COLUMN"},
        {"a header naming one twice", kHeader + ",MODE\r\n" + good, 1, "mode", "TWICE"},
        {"no header", "\r\n\r\n", 1, "", "NO HEADER ROW"},
        {"no channel", kHeader + "\r\n", 2, "", "NO CHANNEL ROW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CsvRead r = read_channels_csv(c.text);
        EXPECT_EQ(r.fault.row, c.row);
        EXPECT_EQ(r.fault.column, c.column);
        EXPECT_NE(r.fault.what.find(c.what_said), std::string::npos) << r.fault.what;
        // One bad row discards the good row before it as well, so a refused file can never be
        // loaded in part.
        EXPECT_TRUE(r.channels.empty());
        // The refusal says it whole, in its banner.
        const std::string said = fault_text(r.fault);
        // The column is named in front only when there is one.
        EXPECT_EQ(said, (r.fault.column.empty() ? "" : "COLUMN " + r.fault.column + ": ") + r.fault.what);
        // Holds for the longest texts here too, because long values are cut before they are
        // quoted.
        EXPECT_LE(said.size(), kCsvFaultChars);
    }
    std::string many = kHeader + "\r\n";
    // Channels 0 to 99 take rows 2 to 101, the most a file can hold.
    for (int n = 0; n < 100; ++n) many += std::to_string(n) + ",7.05,AM,6,slow,off,off,a,1,off,Off,\r\n";
    EXPECT_EQ(read_channels_csv(many).fault.row, 0);
    // Row 102 also repeats channel 0, yet the report must be the limit of 100 and not the
    // duplicate.
    const CsvRead over = read_channels_csv(many + "0,7.05,AM,6,slow,off,off,a,1,off,Off,\r\n");
    EXPECT_EQ(over.fault.row, 102);
    EXPECT_NE(over.fault.what.find("MORE THAN 100"), std::string::npos);
}

TEST(ChannelsCsv, CsvNamesInAnyCase) {
    // Only the ending of the whole name counts, in any case of letters. A bare ".csv" has nothing
    // before the ending and is not taken as a spreadsheet, and neither is a name that lacks the
    // dot.
    const std::pair<const char*, bool> cases[] = {
        {"b.csv", true}, {"B.CSV", true}, {"dir.csv/b.Csv", true}, {"b.log", false}, {".csv", false}, {"b.csvx", false},
        {"bcsv", false},
    };
    for (const auto& [name, csv] : cases) EXPECT_EQ(is_csv_name(name), csv) << name;
}

}  // namespace
}  // namespace chanload
