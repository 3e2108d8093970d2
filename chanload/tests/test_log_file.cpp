// Reading log files into rows and the selection table.
#include "chanload/log_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "chanload/tests/log_lines.h"

namespace chanload {
namespace {

using chanload_test::log_file;
using chanload_test::log_line;
using chanload_test::LogLine;

// Feeds short texts to read_log through a temporary file and checks what lands in LogTables: text
// rows, the copied settings of marked lines, their file lines, and how the read ended. read_text
// makes the whole trip and returns a Read that owns its tables, so no case sees rows of another.
// The last test passes such filled tables on to check_marked_rows, which needs no file any more.
// Columns count from 0, with the mark at 22 and the settings from 24.
struct Read {
    std::unique_ptr<LogTables> t = std::make_unique<LogTables>();
    ReadOutcome outcome{};
};

// The write leaves the position at the end, so without the rewind read_log would find nothing.
// tmpfile opens in binary mode, which lets CR, LF and Ctrl-Z through unchanged. The file is gone
// after fclose; only the tables live on.
Read read_text(const std::string& content) {
    Read r;
    std::FILE* f = std::tmpfile();
    std::fwrite(content.data(), 1, content.size(), f);
    std::rewind(f);
    r.outcome = read_log(f, *r.t);
    std::fclose(f);
    return r;
}

std::string row_text(const Row& r) { return std::string(r.data()); }

TEST(LoaderLogFile, LogLineTakesTwoRowsAndItsSettingsGoIntoTheTable) {
    LogLine l;
    l.freq = " 7.05000";
    std::string line = log_line(l);
    ASSERT_EQ(line.size(), 80u);
    Read r = read_text(line + "\n");
    EXPECT_EQ(r.outcome, ReadOutcome::kOk);
    ASSERT_EQ(r.t->rows, 2);
    EXPECT_EQ(row_text(r.t->data[0]), line.substr(0, 79));
    EXPECT_EQ(row_text(r.t->data[1]), line.substr(79) + "\n");
    ASSERT_EQ(r.t->chosen, 1);
    const DbRow& d = r.t->db[0];
    // Columns 24 to 53 are copied, 30 characters, which puts the frequency at places 0 to 7 of the
    // table row and the terminating zero at 30.
    EXPECT_EQ(std::string(d.data(), 30), line.substr(24, 30));
    EXPECT_EQ(d[30], '\0');
    EXPECT_EQ(std::string(d.data(), 8), " 7.05000");
    EXPECT_EQ(d[db_pos::kVfo], 'A');
    EXPECT_EQ(d[db_pos::kMode], 'U');
    EXPECT_EQ(d[db_pos::kSynchro], 'F');
}

TEST(LoaderLogFile, CrLfAndLfFilesGiveTheSameTables) {
    std::string lf, crlf;
    for (int i = 0; i < 7; ++i) {
        LogLine l;
        l.marked = i % 2 == 0;
        l.mode = "ULRCFAX"[i];
        lf += log_line(l) + "\n";
        crlf += log_line(l) + "\r\n";
    }
    // A short line whose line end falls inside the copied columns.
    std::string short_line = log_line({}).substr(0, 40);
    // Its 40 characters end 16 places into the copied columns, so a CR that was kept would make db
    // differ as well as data.
    lf += short_line + "\n";
    crlf += short_line + "\r\n";
    Read a = read_text(lf), b = read_text(crlf);
    EXPECT_EQ(a.t->rows, 15);
    EXPECT_EQ(a.t->rows, b.t->rows);
    EXPECT_EQ(a.t->chosen, 5);
    EXPECT_EQ(a.t->chosen, b.t->chosen);
    EXPECT_EQ(a.t->data, b.t->data);
    EXPECT_EQ(a.t->db, b.t->db);
}

TEST(LoaderLogFile, ShortMarkedLineCopiesItsLineEndAndZeroFill) {
    std::string line = log_line({}).substr(0, 30);   // ends inside the frequency's neighbourhood
    Read r = read_text(line + "\n");
    ASSERT_EQ(r.t->chosen, 1);
    const DbRow& d = r.t->db[0];
    EXPECT_EQ(std::string(d.data(), 6), line.substr(24, 6));
    EXPECT_EQ(d[6], '\n');
    for (int i = 7; i < kDbRowSize; ++i) EXPECT_EQ(d[i], '\0') << i;
}

TEST(LoaderLogFile, RowLimits) {
    struct Case {
        const char* what;
        std::string content;
        ReadOutcome outcome;
        int rows, chosen;
    };
    std::string hundred_marks = log_file(100, true) + log_file(150, false);
    // A limit ends the read but keeps what was counted so far: 100 marked lines give 200 rows, the
    // first row of the next line is row 201, and its mark then stops the read with 100 chosen. A
    // row holds 79 characters, so a line of 79 pushes its LF into a second row, while 78 and the
    // LF fit in one.
    const Case cases[] = {
        {"empty file", "", ReadOutcome::kOk, 0, 0},
        {"250 log lines", log_file(250, false), ReadOutcome::kOk, 500, 0},
        {"251 log lines", log_file(251, false), ReadOutcome::kTooManyRows, 500, 0},
        {"100 marked among 250, LF ends", log_file(100, true, "\n") + log_file(150, false, "\n"),
         ReadOutcome::kOk, 500, 100},
        {"100 marked among 250", hundred_marks, ReadOutcome::kOk, 500, 100},
        {"101 marked", log_file(101, true), ReadOutcome::kTooManyMarks, 201, 100},
        {"a trailing Ctrl-Z is the end", log_file(250, false) + "\x1a", ReadOutcome::kOk, 500, 0},
        {"nothing after a Ctrl-Z counts", log_file(2, true) + "\x1a" + log_file(3, true), ReadOutcome::kOk, 4, 2},
        {"79 characters and LF take two rows", std::string(79, 'x') + "\n", ReadOutcome::kOk, 2, 0},
        {"78 characters and LF take one row", std::string(78, 'x') + "\n", ReadOutcome::kOk, 1, 0},
        {"no final line end", std::string(10, 'x'), ReadOutcome::kOk, 1, 0},
    };
    for (const Case& c : cases) {
        Read r = read_text(c.content);
        EXPECT_EQ(r.outcome, c.outcome) << c.what;
        EXPECT_EQ(r.t->rows, c.rows) << c.what;
        EXPECT_EQ(r.t->chosen, c.chosen) << c.what;
    }
}

TEST(LoaderLogFile, LoneCrStaysACharacter) {
    // A CR is dropped only as part of a CR LF pair; this one must neither split the line nor
    // vanish.
    Read r = read_text("ab\rcd\n");
    ASSERT_EQ(r.t->rows, 1);
    EXPECT_EQ(row_text(r.t->data[0]), "ab\rcd\n");
}

TEST(LoaderLogFile, MarkOnlyAtColumn22) {
    std::string line = log_line({.marked = false});
    std::string elsewhere = line;
    elsewhere[21] = '+';
    elsewhere[23] = '+';
    Read r = read_text(elsewhere + "\n" + line + "\n");
    EXPECT_EQ(r.t->chosen, 0);
}

TEST(LoaderLogFile, ReadErrorIsReported) {
    // On Linux a directory can be opened for reading, but the first read from it fails. That gives
    // a real stream error, which read_log must tell apart from a plain end of file.
    std::FILE* f = std::fopen(".", "r");
    ASSERT_NE(f, nullptr);
    auto t = std::make_unique<LogTables>();
    EXPECT_EQ(read_log(f, *t), ReadOutcome::kReadError);
    std::fclose(f);
}

TEST(LoaderLogFile, MarkedRowsKnowTheirFileLine) {
    // A short line, two log lines of two rows each, an empty line.
    std::string content = "note\r\n" + log_file(1, false) + log_file(1, true) + "\r\n" + log_file(1, true, "\n");
    Read r = read_text(content);
    ASSERT_EQ(r.t->chosen, 2);
    EXPECT_EQ(r.t->db_line[0], 3);
    EXPECT_EQ(r.t->db_line[1], 5);
}

TEST(LoaderLogFile, LinesAfterACtrlZAreCounted) {
    struct Case {
        const char* what;
        std::string after;   // what follows the Ctrl-Z of the third line
        int unread;
    };
    const Case cases[] = {
        {"nothing", "", 0},
        {"the line end of its own line", "\r\n", 0},
        {"Ctrl-Z padding", std::string(127, '\x1a'), 0},
        {"three log lines", "\r\n" + log_file(3, true), 3},
        {"the rest of its own line", "rest\r\n", 1},
        {"an empty line and a last one without a line end", "\r\n\r\nlast", 2},
        {"LF ends", "\n" + log_file(2, true, "\n"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Read r = read_text(log_file(2, true) + "\x1a" + c.after);
        EXPECT_EQ(r.outcome, ReadOutcome::kOk);
        EXPECT_EQ(r.t->chosen, 2);
        EXPECT_EQ(r.t->ctrl_z_line, 3);
        EXPECT_EQ(r.t->lines_after_ctrl_z, c.unread);
    }
    EXPECT_EQ(read_text(log_file(2, true)).t->ctrl_z_line, 0);
}

TEST(LoaderLogFile, MarkedRowsAreCheckedBeforeLoading) {
    struct Case {
        const char* what;
        std::string freq;     // eight characters at columns 24-31
        // 54 is the shortest length that passes, since columns 24 to 53 must all be there. At 28
        // the frequency is cut as well, but the fault named is the length.
        std::size_t cut;      // the line's length (80: whole)
        RowFault fault;
    };
    const Case cases[] = {
        {"a whole line", "14.23000", 80, RowFault::kNone},
        {"below 10 MHz with a blank", " 7.05000", 80, RowFault::kNone},
        {"below 10 MHz with a zero", "07.05000", 80, RowFault::kNone},
        // The receiver tunes 00.10000-29.99999, edges included.
        {"the lowest it tunes", "00.10000", 80, RowFault::kNone},
        {"the lowest it tunes, with a blank", " 0.10000", 80, RowFault::kNone},
        {"the highest it tunes", "29.99999", 80, RowFault::kNone},
        {"just below the lowest", "00.09999", 80, RowFault::kUntunableFrequency},
        {"just below the lowest, with a blank", " 0.09999", 80, RowFault::kUntunableFrequency},
        {"zero", "00.00000", 80, RowFault::kUntunableFrequency},
        {"just above the highest", "30.00000", 80, RowFault::kUntunableFrequency},
        {"above the highest", "35.00000", 80, RowFault::kUntunableFrequency},
        {"in the FM broadcast band", "94.23000", 80, RowFault::kUntunableFrequency},
        {"the highest the form holds", "99.99999", 80, RowFault::kUntunableFrequency},
        {"up to column 53", "14.23000", 54, RowFault::kNone},
        {"ending at column 52", "14.23000", 53, RowFault::kTooShort},
        {"ending in the frequency", "14.23000", 28, RowFault::kTooShort},
        {"a comma", "14,23000", 80, RowFault::kBadFrequency},
        {"two blanks", "  .05000", 80, RowFault::kBadFrequency},
        {"a letter", "14.2300O", 80, RowFault::kBadFrequency},
        {"a digit then a blank", "1 .23000", 80, RowFault::kBadFrequency},
        {"shifted by one", "4.23000 ", 80, RowFault::kBadFrequency},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cut has to come last: replacing eight characters in a line already cut to 28 would
        // make it 32 long. No cut reaches back to column 22, so the mark stays and five rows are
        // chosen.
        std::string bad = log_line({}).replace(24, 8, c.freq).substr(0, c.cut);
        // Two good rows, the one under test, a good one and a bad one after it.
        std::string content = log_file(2, true) + bad + "\r\n" + log_file(1, true) +
                              log_line({}).replace(24, 8, "xx.xxxxx") + "\r\n";
        Read r = read_text(content);
        ASSERT_EQ(r.t->chosen, 5);
        RowCheck check = check_marked_rows(*r.t);
        if (c.fault == RowFault::kNone) {
            // Only the last row is wrong, and it is the one named.
            EXPECT_EQ(check.fault, RowFault::kBadFrequency);
            EXPECT_EQ(check.line, 5);
            EXPECT_EQ(check.index, 4);
        } else {
            // The fifth row is bad too, so this also shows that the first fault is the one
            // reported. The line counts from 1 in the file, the index from 0 in the table.
            EXPECT_EQ(check.fault, c.fault);
            EXPECT_EQ(check.line, 3);
            EXPECT_EQ(check.index, 2);
        }
    }
    EXPECT_EQ(check_marked_rows(*read_text(log_file(100, true)).t).fault, RowFault::kNone);
}

}  // namespace
}  // namespace chanload
