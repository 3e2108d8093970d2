// Cell output and input through the BIOS video service, at the cursor of
// the write page.  After each cell the cursor moves one column on, or to
// column 0 of the next row after the last column.
#include "winlib/bios_output.h"

#include "pc/pc.h"
#include "winlib/video.h"

namespace winlib {

namespace {

std::uint16_t write_page_bh() { return static_cast<std::uint16_t>((screen.write_page & 0xFF) << 8); }

void where(int* col, int* row) { get_cursorx_position(col, row, screen.write_page); }

void step_cursor() {
    int col = 0, row = 0;
    where(&col, &row);
    if (++col >= screen.cols) {
        col = 0;
        ++row;
    }
    cursorx(col, row, screen.write_page);
}

// 09h: the cell at the cursor, once, cursor unmoved.
void write_at_cursor(cell_t cell) {
    Regs r;
    r.ax = static_cast<std::uint16_t>(0x0900 | (cell & 0xFF));
    r.bx = static_cast<std::uint16_t>(write_page_bh() | (cell >> 8));
    r.cx = 1;
    int10(r);
}

// 08h: the cell at the cursor.
cell_t read_at_cursor() {
    Regs r;
    r.ax = 0x0800;
    r.bx = write_page_bh();
    int10(r);
    return r.ax;
}

}  // namespace

void bios_putc(cell_t cell) {
    write_at_cursor(cell);
    step_cursor();
}

void bios_puts(const cell_t* p) {
    if (!p) return;
    for (; *p; ++p) bios_putc(*p);
}

void bios_write(int col, int row, const cell_t* p, int n) {
    if (!p) return;
    cursorx(col, row, screen.write_page);
    for (int i = 0; i < n; ++i) bios_putc(p[i]);
}

void bios_writec(int col, int row, cell_t cell) {
    cursorx(col, row, screen.write_page);
    write_at_cursor(cell);
}

// Reads until a 0 cell (stored as well), but never past the screen's last
// cell: the caller's array holds at most one page and its end mark.
void bios_gets(cell_t* p) {
    if (!p) return;
    int col = 0, row = 0;
    where(&col, &row);
    int left = (screen.rows - row) * screen.cols - col;
    for (;;) {
        const cell_t cell = left-- > 0 ? read_at_cursor() : 0;
        *p++ = cell;
        if (cell == 0) return;
        step_cursor();
    }
}

void bios_read(char* buf, int n) {
    if (!buf) return;
    for (int i = 0; i < n; ++i) {
        buf[i] = static_cast<char>(read_at_cursor() & 0xFF);
        step_cursor();
    }
}

}  // namespace winlib
