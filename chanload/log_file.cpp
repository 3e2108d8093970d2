// Reading the log file into rows and taking the marked ones.
#include "chanload/log_file.h"

#include <algorithm>

namespace chanload {

namespace {

constexpr int kCtrlZ = 0x1A;

// Characters of a file as a DOS text-mode read gives them: CR LF becomes LF,
// a Ctrl-Z is the end of the file.  A lone CR stays a character.
class TextStream {
  public:
    explicit TextStream(std::FILE* f) : f_(f) {}

    int get() {
        if (ended_) return EOF;
        int c = std::fgetc(f_);
        if (c == '\r') {
            int next = std::fgetc(f_);
            if (next == '\n') return '\n';
            if (next != EOF) std::ungetc(next, f_);
        }
        if (c == kCtrlZ || c == EOF) {
            ended_ = true;
            return EOF;
        }
        return c;
    }

    bool failed() const { return std::ferror(f_) != 0; }

  private:
    std::FILE* f_;
    bool ended_ = false;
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

}  // namespace

ReadOutcome read_log(std::FILE* f, LogTables& t) {
    TextStream in(f);
    Row row{};
    while (read_row(in, row)) {
        if (t.rows == kMaxRows) return ReadOutcome::kTooManyRows;
        Row& stored = t.data[t.rows++];
        stored = row;
        row.fill('\0');
        if (stored[kMarkColumn] != kMark) continue;
        if (t.chosen == kMaxChosen) return ReadOutcome::kTooManyMarks;
        DbRow& d = t.db[t.chosen++];
        std::copy_n(stored.begin() + kFirstTaken, kTakenChars, d.begin());
    }
    return in.failed() ? ReadOutcome::kReadError : ReadOutcome::kOk;
}

}  // namespace chanload
