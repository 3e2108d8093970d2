// DOS console services over the screen device.  Positions are the console's
// 1-based columns and rows over the whole screen; output goes into the
// shown page at the hardware cursor, which it moves.
#include "pc/console.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"

namespace {

constexpr int kNormalAttribute = 0x07;

int g_attribute = kNormalAttribute;
int g_pending_scan = -1;  // getch: the scan code owed after an extended key's 0

// Read afresh from the BIOS data area on each call, so a change of video mode is followed at once.
int columns() { return peek(bda::kSeg, bda::kColumns); }
int rows() { return 25; }
int shown_page() { return peekb(bda::kSeg, bda::kActivePage); }

void cursor(int* col, int* row) {
    Regs r;
    r.ah() = 0x03;
    r.bh() = std::uint8_t(shown_page());
    int10(r);
    *col = r.dl();
    *row = r.dh();
}

void set_cursor(int col, int row) {
    Regs r;
    r.ah() = 0x02;
    r.bh() = std::uint8_t(shown_page());
    r.dl() = std::uint8_t(col);
    r.dh() = std::uint8_t(row);
    int10(r);
}

// Function 06h with AL = 1 moves the whole screen up a row; the blank bottom row takes the current
// attribute from BH.
void scroll_up_one() {
    Regs r;
    r.ax = 0x0601;
    r.bh() = std::uint8_t(g_attribute);
    r.cx = 0;
    r.dh() = std::uint8_t(rows() - 1);
    r.dl() = std::uint8_t(columns() - 1);
    int10(r);
}

// Mode 7 has its text memory at B000h, the other modes at B800h; the mask drops bit 7 of the mode
// byte first. Each cell is a character byte and an attribute byte, so at 80 columns column 5, row
// 2 lies (2 * 80 + 5) * 2 = 330 bytes into the shown page.
std::uint8_t* cell(int col, int row) {
    const std::uint16_t seg = (peekb(bda::kSeg, bda::kVideoMode) & 0x7F) == 7 ? 0xB000 : 0xB800;
    return MK_FP(seg, std::uint16_t(peek(bda::kSeg, bda::kPageOffset) + (row * columns() + col) * 2));
}

// One character of console output; the cursor is passed in and out so a
// string moves the hardware cursor once.
void put_one(int c, int& col, int& row) {
    switch (c) {
    case '\a': return;
    case '\b': if (col > 0) --col; return;
    // Only a line feed or a printed character can push the row past the bottom, so these cases
    // alone go on to the scroll check.
    case '\n': ++row; break;  // down one row, column kept, as the DOS console does
    case '\r': col = 0; return;
    default: {
        std::uint8_t* p = cell(col, row);
        p[0] = std::uint8_t(c);
        p[1] = std::uint8_t(g_attribute);
        if (++col >= columns()) {
            col = 0;
            ++row;
        }
    }
    }
    if (row >= rows()) {
        scroll_up_one();
        row = rows() - 1;
    }
}

// The cursor is read once and written back once; bytes go through unsigned char so that codes from
// 80h up stay positive.
int write_text(const char* s, std::size_t n) {
    int col, row;
    cursor(&col, &row);
    for (std::size_t i = 0; i < n; ++i) put_one(static_cast<unsigned char>(s[i]), col, row);
    set_cursor(col, row);
    return int(n);
}

std::uint16_t read_key() {
    Regs r;
    r.ah() = 0x00;
    int16(r);
    return r.ax;
}

}  // namespace

void gotoxy(int col, int row) {
    // A position off the screen is ignored and the cursor stays where it was.
    if (col < 1 || row < 1 || col > columns() || row > rows()) return;
    set_cursor(col - 1, row - 1);
}

int wherex() {
    int col, row;
    cursor(&col, &row);
    return col + 1;
}

int wherey() {
    int col, row;
    cursor(&col, &row);
    return row + 1;
}

void textattr(int attribute) { g_attribute = attribute & 0xFF; }
// Keeps the background bits and takes the blink bit from `fc`: attribute 1Eh with colour 4 becomes
// 14h.
void textcolor(int fc) { g_attribute = (g_attribute & 0x70) | (fc & 0x8F); }
void textbackground(int bc) { g_attribute = (g_attribute & 0x8F) | ((bc & 0x07) << 4); }
void normvideo() { g_attribute = kNormalAttribute; }

void clrscr() {
    Regs r;
    // AL = 0 blanks the whole window instead of scrolling it; the cursor is then sent home
    // separately.
    r.ax = 0x0600;
    r.bh() = std::uint8_t(g_attribute);
    r.cx = 0;
    r.dh() = std::uint8_t(rows() - 1);
    r.dl() = std::uint8_t(columns() - 1);
    int10(r);
    set_cursor(0, 0);
}

int cprintf(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    // The first vsnprintf uses up `ap`, so a second pass for long text needs its own copy.
    va_copy(again, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return n;
    }
    // `n` leaves out the terminator: 255 characters still fit here, 256 take the heap buffer.
    if (std::size_t(n) < sizeof small) {
        va_end(again);
        return write_text(small, std::size_t(n));
    }
    std::string big(std::size_t(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    return write_text(big.data(), std::size_t(n));
}

int cputs(const char* s) {
    std::string_view v(s);
    write_text(v.data(), v.size());
    return v.empty() ? 0 : static_cast<unsigned char>(v.back());
}

int putch(int c) {
    char ch = char(c);
    write_text(&ch, 1);
    return c & 0xFF;
}

int getch() {
    // The second half of an extended key is handed out before any new key is read, and the
    // exchange clears it.
    if (g_pending_scan >= 0) return std::exchange(g_pending_scan, -1);
    const std::uint16_t w = read_key();
    if (kbd::is_extended(w)) {
        g_pending_scan = w >> 8;
        return 0;
    }
    return w & 0xFF;
}

int getche() {
    int c = getch();
    if (c != 0) putch(c);
    return c;
}

int kbhit() {
    // An owed scan code counts as a waiting key. Otherwise function 01h may sleep in the pump
    // until something happens, so polling loops don't spin.
    if (g_pending_scan >= 0) return 1;
    Regs r;
    r.ah() = 0x01;
    int16(r);
    return r.zf ? 0 : 1;
}

int cgets_bounded(char* buf, int size) {
    if (!buf || size <= 0) return 0;
    int len = 0;
    buf[0] = '\0';
    for (;;) {
        int c = getch();
        if (c == 0) {
            getch();  // an extended key: not part of a line
            continue;
        }
        if (c == '\r') break;
        if (c == '\b') {
            if (len > 0) {
                --len;
                cputs("\b \b");
            }
            continue;
        }
        // `size` counts the terminator; characters beyond it are dropped without echo, and the
        // loop still waits for Enter.
        if (c < 0x20 || len >= size - 1) continue;
        buf[len++] = char(c);
        putch(c);
    }
    buf[len] = '\0';
    return len;
}

void get_date(dosdate_t* d) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    d->year = local.tm_year + 1900;
    d->month = local.tm_mon + 1;
    d->day = local.tm_mday;
}

void get_time(dostime_t* t) {
    // The same clock as the BIOS tick (virtual or real).
    std::int64_t ms = pump::time_of_day_ms();
    // For example, 45,296,780 ms gives 12:34:56 and 78 hundredths.
    t->hour = int(ms / 3'600'000);
    t->minute = int(ms / 60'000 % 60);
    t->second = int(ms / 1000 % 60);
    t->hundredths = int(ms / 10 % 100);
}
