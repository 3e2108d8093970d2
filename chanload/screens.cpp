// Writing the loader's texts into the screen device (and as plain lines).
#include "chanload/screens.h"

#include "pc/console.h"

namespace chanload {

namespace {

// Writes texts to the screen device through console calls and, except for quiet ones, copies them
// trimmed to an optional plain output. Positioned texts are copied at once, while streamed text
// gathers in pending_ until a newline, clear() or flush() ends its line. An unfinished streamed
// line therefore needs a flush() before a positioned text, or the plain output gets the two in
// reverse order.
constexpr int kTabWidth = 8;

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

void put_text(std::string_view s) {
    // A view need not end in a null, which cputs relies on, hence the copy.
    std::string z(s);
    cputs(z.c_str());
}

}  // namespace

void Screen::clear() {
    // A cleared screen shows the console's normal attribute, as "cls" left
    // it; the attribute chosen for the next text stays.
    flush();
    textattr(attr::kNormal);
    clrscr();
    textattr(current_);
}

void Screen::text_quiet(int col, int row, int attribute, std::string_view s) {
    gotoxy(col, row);
    // Qualified because the parameter hides the method of the same name.
    Screen::attribute(attribute);
    put_text(s);
}

void Screen::text(int col, int row, int attribute, std::string_view s) {
    text_quiet(col, row, attribute, s);
    plain_line(s);
}

void Screen::stream(std::string_view s) {
    std::size_t run = 0;
    auto flush_run = [&](std::size_t end) {
        if (end > run) put_text(s.substr(run, end - run));
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c != '\n' && c != '\t') {
            pending_ += c;
            continue;
        }
        // The run must reach the device before the cursor is read below: a tab after column 4 goes
        // to column 9, one at column 9 to 17.
        flush_run(i);
        run = i + 1;
        if (c == '\n') {
            flush();
            gotoxy(1, wherey() + 1);
        } else {
            int col = ((wherex() - 1) / kTabWidth + 1) * kTabWidth + 1;
            gotoxy(col, wherey());
            pending_ += ' ';
        }
    }
    flush_run(s.size());
}

void Screen::cursor(int col, int row) { gotoxy(col, row); }

void Screen::attribute(int a) {
    current_ = a;
    textattr(a);
}

void Screen::normal() {
    current_ = attr::kNormal;
    normvideo();
}

void Screen::plain_line(std::string_view s) {
    if (!plain_) return;
    std::string_view t = trimmed(s);
    if (t.empty()) return;
    std::fwrite(t.data(), 1, t.size(), plain_);
    std::fputc('\n', plain_);
    std::fflush(plain_);
}

void show_bar(Screen& scr, int col, int row, int width, int done, int total) {
    constexpr char kDone = static_cast<char>(0xDB);  // full block
    constexpr char kToDo = static_cast<char>(0xB0);  // light shade
    // Rounds down, so 1 of 3 in 10 cells fills 3. A done outside 0 to total can make one of the
    // two cell counts negative.
    const int cells = total == 0 ? width : done * width / total;
    std::string bar(static_cast<std::size_t>(cells), kDone);
    bar.append(static_cast<std::size_t>(width - cells), kToDo);
    scr.text_quiet(col, row, attr::kPrompt, bar);
}

std::string centred(std::string_view s, std::size_t width) {
    if (s.size() > width) s = s.substr(0, width);
    // With "abc" in 8 cells, 2 blanks go left and 3 right.
    const std::size_t left = (width - s.size()) / 2;
    std::string out(left, ' ');
    out += s;
    out.append(width - s.size() - left, ' ');
    return out;
}

void Screen::flush() {
    std::string line;
    line.swap(pending_);
    plain_line(line);
}

}  // namespace chanload
