// Reading the log file into rows and taking the marked ones.
#include "chanload/log_file.h"

#include <algorithm>

#include "chanload/setting_fields.h"

namespace chanload {

namespace {

constexpr int kCtrlZ = 0x1A;
constexpr int kLastColumnUsed = 53;

// Characters of a file as a DOS text-mode read gives them: CR LF becomes LF,
// a Ctrl-Z is the end of the file.  A lone CR stays a character.  Counts the
// lines it has passed, and what stood unread after a Ctrl-Z.
class TextStream {
  public:
    explicit TextStream(std::FILE* f) : f_(f) {}

    int get() {
        if (ended_) return EOF;
        int c = std::fgetc(f_);
        if (c == '\r') {
            int next = std::fgetc(f_);
            if (next == '\n') c = '\n';
            else if (next != EOF) std::ungetc(next, f_);
        }
        if (c == kCtrlZ) {
            ended_ = true;
            ctrl_z_line_ = line_;
            count_unread_lines();
            return EOF;
        }
        if (c == EOF) {
            ended_ = true;
            return EOF;
        }
        if (c == '\n') ++line_;
        return c;
    }

    // The line (from 1) the next character belongs to.
    int line() const { return line_; }
    int ctrl_z_line() const { return ctrl_z_line_; }
    int lines_after_ctrl_z() const { return unread_lines_; }
    bool failed() const { return std::ferror(f_) != 0; }

  private:
    // The rest of the Ctrl-Z's own line counts only when it holds something;
    // a piece of Ctrl-Z characters alone is the padding old editors wrote.
    void count_unread_lines() {
        bool first = true, content = false, any = false;
        auto end_piece = [&](bool ended_by_lf) {
            if (content || (!first && ended_by_lf)) ++unread_lines_;
            first = false;
            content = any = false;
        };
        int c;
        while ((c = std::fgetc(f_)) != EOF) {
            if (c == '\n') {
                end_piece(true);
                continue;
            }
            any = true;
            if (c != kCtrlZ && c != '\r') content = true;
        }
        if (any) end_piece(false);
    }

    std::FILE* f_;
    bool ended_ = false;
    int line_ = 1;
    int ctrl_z_line_ = 0;
    int unread_lines_ = 0;
};

// One read of a row, as fgets with a size of 80: at most 79 characters,
// ending after the newline when it fits.  False when nothing was read.
bool read_row(TextStream& in, Row& row) {
    int n = 0;
    while (n < kRowChars) {
        int c = in.get();
        if (c == EOF) break;
        row[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    row[n] = '\0';
    return n > 0;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

ReadOutcome read_log(std::FILE* f, LogTables& t) {
    TextStream in(f);
    Row row{};
    ReadOutcome outcome = ReadOutcome::kOk;
    for (int line = in.line(); read_row(in, row); line = in.line()) {
        if (t.rows == kMaxRows) {
            outcome = ReadOutcome::kTooManyRows;
            break;
        }
        Row& stored = t.data[t.rows++];
        stored = row;
        row.fill('\0');
        if (stored[kMarkColumn] != kMark) continue;
        if (t.chosen == kMaxChosen) {
            outcome = ReadOutcome::kTooManyMarks;
            break;
        }
        t.db_line[static_cast<std::size_t>(t.chosen)] = line;
        DbRow& d = t.db[static_cast<std::size_t>(t.chosen++)];
        std::copy_n(stored.begin() + kFirstTaken, kTakenChars, d.begin());
    }
    t.ctrl_z_line = in.ctrl_z_line();
    t.lines_after_ctrl_z = in.lines_after_ctrl_z();
    if (outcome != ReadOutcome::kOk) return outcome;
    return in.failed() ? ReadOutcome::kReadError : ReadOutcome::kOk;
}

bool is_log_frequency(const char* f) {
    if (!(is_digit(f[0]) || f[0] == ' ') || !is_digit(f[1]) || f[2] != '.') return false;
    return std::all_of(f + 3, f + 8, is_digit);
}

std::uint32_t log_frequency_10hz(const char* f) {
    std::uint32_t v = 0;
    for (int i = 0; i < 8; ++i)
        if (is_digit(f[i])) v = v * 10 + static_cast<std::uint32_t>(f[i] - '0');
    return v;
}

RowCheck check_marked_rows(const LogTables& t) {
    for (int i = 0; i < t.chosen; ++i) {
        const DbRow& d = t.db[static_cast<std::size_t>(i)];
        // The row's text is contiguous, so a character at column 53 means
        // every column before it is there too.
        char last = d[kLastColumnUsed - kFirstTaken];
        RowFault fault = RowFault::kNone;
        int setting = -1;
        if (last == '\0' || last == '\n') fault = RowFault::kTooShort;
        else if (!is_log_frequency(d.data() + db_pos::kFreq)) fault = RowFault::kBadFrequency;
        else if (const std::uint32_t f = log_frequency_10hz(d.data() + db_pos::kFreq);
                 f < kLowestFrequency10Hz || f > kHighestFrequency10Hz)
            fault = RowFault::kUntunableFrequency;
        else if ((setting = bad_setting(d)) >= 0) fault = RowFault::kBadSetting;
        if (fault != RowFault::kNone) return {fault, i, t.db_line[static_cast<std::size_t>(i)], setting};
    }
    return {};
}

}  // namespace chanload
