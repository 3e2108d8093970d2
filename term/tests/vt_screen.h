// A small VT/xterm interpreter for presenter tests: it keeps the grid a
// terminal would show after the bytes the presenter sent, with the scroll
// region, cursor and pending wrap as xterm and tmux handle them.  Sequences
// it does not know are collected, so a test sees when the interpreter falls
// short instead of trusting a wrong grid.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/pc_testing.h"

namespace vt_testing {

// Bytes enter through feed(), and byte() hands each one to the code for the current state:
// ground() for text and controls, escape() after ESC, csi() once a final byte closes the sequence.
// The state and any half-read UTF-8 character live in members, so a sequence may be split between
// two feed() calls. Printing, erasing and scrolling all work on one grid of code points, with
// cursor and margins counted from 0. Colours are not kept, and each code point takes one cell,
// wide or combining ones too. After feeding, a test reads row() or text() and looks at unknown().
class VtScreen {
  public:
    VtScreen(int cols, int rows) { resize(cols, rows); }

    // As a terminal does on a window size change: the grid is kept where it
    // fits, the scroll region becomes the whole screen.
    void resize(int cols, int rows) {
        // Both sizes must be at least 1, or the cursor would be clamped to -1 below.
        std::vector<char32_t> g(std::size_t(cols * rows), U' ');
        // The copy has to run before cols_ changes, because at() finds old cells by the old width.
        // In the constructor the old size is 0 by 0, so nothing is copied.
        for (int r = 0; r < std::min(rows, rows_); ++r)
            for (int c = 0; c < std::min(cols, cols_); ++c) g[std::size_t(r * cols + c)] = at(c, r);
        grid_ = std::move(g);
        cols_ = cols;
        rows_ = rows;
        top_ = 0;
        bottom_ = rows - 1;
        row_ = std::min(row_, rows - 1);
        col_ = std::min(col_, cols - 1);
        wrap_pending_ = false;
    }

    void feed(std::string_view bytes) {
        for (char ch : bytes) byte(static_cast<unsigned char>(ch));
    }

    int top() const { return top_; }
    int bottom() const { return bottom_; }
    const std::vector<std::string>& unknown() const { return unknown_; }

    // Trailing blanks stay in the result, so an expected string must be padded to the full width.
    // r is not checked against the grid.
    std::string row(int r) const {
        std::string s;
        for (int c = 0; c < cols_; ++c) screen_testing::append_utf8(s, at(c, r));
        return s;
    }
    // The first `rows` lines, each ended by '\n'.
    std::string text(int rows) const {
        std::string s;
        for (int r = 0; r < std::min(rows, rows_); ++r) s += row(r) + '\n';
        return s;
    }

  private:
    char32_t& at(int c, int r) { return grid_[std::size_t(r * cols_ + c)]; }
    char32_t at(int c, int r) const { return grid_[std::size_t(r * cols_ + c)]; }

    void byte(unsigned char b) {
        switch (state_) {
        case State::kGround: ground(b); return;
        case State::kEsc: escape(b); return;
        // The byte after ESC ( and its kin names a character set; it is swallowed here so that it
        // does not appear as text.
        case State::kCharset: state_ = State::kGround; return;
        case State::kCsi:
            // Bytes 0x40 to 0x7E end a CSI sequence. Anything else, such as digits, semicolons or
            // a leading '?', is gathered in seq_ for csi() to parse.
            if (b >= 0x40 && b <= 0x7E) {
                csi(char(b));
                state_ = State::kGround;
            } else {
                seq_ += char(b);
            }
            return;
        case State::kOsc:
            // The string itself is dropped. After an ESC, escape() takes the backslash and does
            // nothing, which completes the terminator.
            if (b == 0x07) state_ = State::kGround;
            else if (b == 0x1B) state_ = State::kEsc;  // ST is ESC backslash
            return;
        }
    }

    void ground(unsigned char b) {
        if (utf8_left_ > 0) {
            if ((b & 0xC0) == 0x80) {
                // Each continuation byte adds six bits: E2 94 80 gives 2, then 0x94, then 0x2500,
                // which is printed when no bytes are left.
                utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
                if (--utf8_left_ == 0) print(utf8_cp_);
                return;
            }
            // A sequence cut short is dropped without printing, and the byte that broke it is then
            // handled as a fresh one.
            utf8_left_ = 0;
        }
        if (b >= 0xF0) { utf8_cp_ = b & 0x07; utf8_left_ = 3; return; }
        if (b >= 0xE0) { utf8_cp_ = b & 0x0F; utf8_left_ = 2; return; }
        if (b >= 0xC0) { utf8_cp_ = b & 0x1F; utf8_left_ = 1; return; }
        switch (b) {
        case 0x1B: state_ = State::kEsc; return;
        case '\r': col_ = 0; wrap_pending_ = false; return;
        // A line feed keeps the column; only a carriage return or ESC E goes back to column 0.
        case '\n': case 0x0B: case 0x0C: index(); return;
        case '\b': if (col_ > 0) --col_; wrap_pending_ = false; return;
        // Tab stops lie every 8 columns: from column 5 to 8, from 8 to 16, and never past the last
        // column. No cells are overwritten.
        case '\t': col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8); return;
        case 0x07: case 0x0E: case 0x0F: return;
        default: break;
        }
        if (b < 0x20 || b == 0x7F) return;
        print(b);
    }

    void print(char32_t cp) {
        // The wrap owed by a character in the last column happens only when another one is
        // printed. Filling the bottom right cell therefore does not scroll the screen by itself.
        if (wrap_pending_) {
            col_ = 0;
            index();
        }
        if (insert_mode_) {
            // Runs from the right so that each cell is read before it is overwritten; the
            // character in the last column is lost.
            for (int c = cols_ - 1; c > col_; --c) at(c, row_) = at(c - 1, row_);
        }
        at(col_, row_) = cp;
        last_ = cp;
        if (col_ == cols_ - 1) wrap_pending_ = true;
        else ++col_;
    }

    void escape(unsigned char b) {
        // Set first, so that the cases opening a longer sequence can replace it with their own
        // state.
        state_ = State::kGround;
        switch (b) {
        case '[': state_ = State::kCsi; seq_.clear(); return;
        case ']': state_ = State::kOsc; return;
        case '(': case ')': case '*': case '+': state_ = State::kCharset; return;
        case 'M': reverse_index(); return;
        case 'D': index(); return;
        case 'E': col_ = 0; index(); return;
        case '7': saved_col_ = col_; saved_row_ = row_; return;
        case '8': col_ = saved_col_; row_ = saved_row_; wrap_pending_ = false; return;
        case '=': case '>': case '\\': return;
        case 'c': reset(); return;
        default: unknown_.push_back(std::string("ESC ") + char(b)); return;
        }
    }

    // The saved cursor and the list of unknown sequences survive a reset.
    void reset() {
        std::fill(grid_.begin(), grid_.end(), U' ');
        top_ = 0;
        bottom_ = rows_ - 1;
        col_ = row_ = 0;
        insert_mode_ = wrap_pending_ = false;
    }

    void index() {
        wrap_pending_ = false;
        // Only the bottom margin scrolls. A cursor below the region moves down to the last row of
        // the screen and then stays there.
        if (row_ == bottom_) scroll_up(top_, bottom_, 1);
        else if (row_ < rows_ - 1) ++row_;
    }
    void reverse_index() {
        wrap_pending_ = false;
        if (row_ == top_) scroll_down(top_, bottom_, 1);
        else if (row_ > 0) --row_;
    }
    void scroll_up(int top, int bottom, int n) {
        for (int i = 0; i < n; ++i) {
            // Copies downwards from the top so that no row is overwritten before it has been read.
            // Rows outside top and bottom, both inclusive, are untouched.
            for (int r = top; r < bottom; ++r)
                for (int c = 0; c < cols_; ++c) at(c, r) = at(c, r + 1);
            for (int c = 0; c < cols_; ++c) at(c, bottom) = U' ';
        }
    }
    void scroll_down(int top, int bottom, int n) {
        for (int i = 0; i < n; ++i) {
            for (int r = bottom; r > top; --r)
                for (int c = 0; c < cols_; ++c) at(c, r) = at(c, r - 1);
            for (int c = 0; c < cols_; ++c) at(c, top) = U' ';
        }
    }
    void erase(int from_c, int from_r, int to_c, int to_r) {  // inclusive, in reading order
        for (int r = from_r; r <= to_r; ++r)
            for (int c = (r == from_r ? from_c : 0); c <= (r == to_r ? to_c : cols_ - 1); ++c) at(c, r) = U' ';
    }

    void csi(char final) {
        const bool priv = !seq_.empty() && (seq_[0] == '?' || seq_[0] == '>' || seq_[0] == '!' || seq_[0] == '=');
        std::vector<int> p;
        {
            std::string_view s(seq_);
            if (priv) s.remove_prefix(1);
            // -1 marks a parameter left out, so "5;;7" gives 5, -1, 7. The push after the loop
            // means p has at least one entry, and p[0] can be read without a check.
            int v = -1;
            for (char ch : s) {
                if (ch >= '0' && ch <= '9') v = (v < 0 ? 0 : v) * 10 + (ch - '0');
                else if (ch == ';') { p.push_back(v); v = -1; }
            }
            p.push_back(v);
        }
        // Zero counts as missing, as the cursor movements need: CSI 0 A moves up one row, just
        // like CSI A.
        auto arg = [&](std::size_t i, int def) { return i < p.size() && p[i] > 0 ? p[i] : def; };
        const int n = arg(0, 1);
        if (priv) {
            // Private modes and queries are accepted without any change to grid or cursor.
            if (final == 'h' || final == 'l' || final == 'c' || final == 'm' || final == 'q') return;
            if (final == 'p' && seq_[0] == '!') {  // soft reset
                top_ = 0;
                bottom_ = rows_ - 1;
                insert_mode_ = false;
                return;
            }
            unknown_.push_back("CSI " + seq_ + final);
            return;
        }
        // Repeat goes through print(), which still needs the pending wrap: with an x just put in
        // the last column, CSI 2 b writes its first copy at the start of the next row.
        if (final != 'b') wrap_pending_ = false;
        switch (final) {
        case 'H': case 'f':
            // Parameters count from 1 and are clamped: on an 80x25 screen CSI 5;10 H gives row 4,
            // column 9, and CSI 99;99 H the bottom right cell.
            row_ = std::clamp(arg(0, 1) - 1, 0, rows_ - 1);
            col_ = std::clamp(arg(1, 1) - 1, 0, cols_ - 1);
            return;
        // A margin stops the cursor only if it starts on the inner side of it; from above the
        // region it can go up to row 0. Case B mirrors this at the bottom.
        case 'A': row_ = std::max(row_ >= top_ ? top_ : 0, row_ - n); return;
        case 'B': row_ = std::min(row_ <= bottom_ ? bottom_ : rows_ - 1, row_ + n); return;
        case 'C': col_ = std::min(cols_ - 1, col_ + n); return;
        case 'D': col_ = std::max(0, col_ - n); return;
        case 'E': col_ = 0; row_ = std::min(rows_ - 1, row_ + n); return;
        case 'F': col_ = 0; row_ = std::max(0, row_ - n); return;
        case 'G': case '`': col_ = std::clamp(n - 1, 0, cols_ - 1); return;
        case 'd': row_ = std::clamp(n - 1, 0, rows_ - 1); return;
        case 'J': {
            // Here 0 is a mode of its own, so p[0] is read directly and a missing value becomes 0.
            // The cursor does not move.
            const int mode = std::max(0, p[0]);
            if (mode == 0) erase(col_, row_, cols_ - 1, rows_ - 1);
            else if (mode == 1) erase(0, 0, col_, row_);
            else erase(0, 0, cols_ - 1, rows_ - 1);
            return;
        }
        case 'K': {
            const int mode = std::max(0, p[0]);
            if (mode == 0) erase(col_, row_, cols_ - 1, row_);
            else if (mode == 1) erase(0, row_, col_, row_);
            else erase(0, row_, cols_ - 1, row_);
            return;
        }
        case 'X': for (int c = col_; c < std::min(cols_, col_ + n); ++c) at(c, row_) = U' '; return;
        case '@':
            // With n = 2 at column 3, column 5 takes the old column 3, while 3 and 4 become blank.
            // Going from the right keeps the sources intact.
            for (int c = cols_ - 1; c >= col_; --c) at(c, row_) = c - n >= col_ ? at(c - n, row_) : U' ';
            return;
        case 'P':
            for (int c = col_; c < cols_; ++c) at(c, row_) = c + n < cols_ ? at(c + n, row_) : U' ';
            return;
        // Inserting a line is a scroll of the part from the cursor row to the bottom margin, so
        // rows above the cursor and below the region stay put.
        case 'L': if (row_ >= top_ && row_ <= bottom_) scroll_down(row_, bottom_, n); col_ = 0; return;
        case 'M': if (row_ >= top_ && row_ <= bottom_) scroll_up(row_, bottom_, n); col_ = 0; return;
        case 'S': scroll_up(top_, bottom_, n); return;
        case 'T': scroll_down(top_, bottom_, n); return;
        case 'b': for (int i = 0; i < n; ++i) print(last_); return;
        case 'r': {
            // CSI 2;24 r sets rows 1 to 23. Without parameters the region is the whole screen; one
            // of fewer than two rows or past the last row is not taken.
            const int t = arg(0, 1) - 1, b = arg(1, rows_) - 1;
            if (t < b && b < rows_) {
                top_ = t;
                bottom_ = b;
            }
            row_ = col_ = 0;
            return;
        }
        case 'h': case 'l':
            if (p[0] == 4) insert_mode_ = final == 'h';
            return;
        case 'm': case 't': case 'n': case 'c': case 'q': return;
        default: unknown_.push_back("CSI " + seq_ + final); return;
        }
    }

    enum class State { kGround, kEsc, kCharset, kCsi, kOsc };
    State state_ = State::kGround;
    // Parameter bytes of the CSI sequence being read, with any private prefix but without the
    // final byte.
    std::string seq_;
    int cols_ = 0, rows_ = 0;
    std::vector<char32_t> grid_;
    int col_ = 0, row_ = 0, saved_col_ = 0, saved_row_ = 0;
    int top_ = 0, bottom_ = 0;
    // wrap_pending_ is true only while the cursor is in the last column.
    bool wrap_pending_ = false, insert_mode_ = false;
    char32_t last_ = U' ';
    char32_t utf8_cp_ = 0;
    int utf8_left_ = 0;
    std::vector<std::string> unknown_;
};

}  // namespace vt_testing
