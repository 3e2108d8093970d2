// Text output straight to the write page at screen positions, bypassing the
// windows, on the output path that BIOS and SNOW choose; and the cell
// access every layer shares.  Screen coordinates, 0-based.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "winlib/winlib.h"

namespace winlib {

namespace {

constexpr int kMaxBiosString = 132;
constexpr int kMaxBoxRow = 136;

bool inside_pc_memory(const std::uint8_t* addr) {
    const std::uint8_t* begin = pc_memory();
    return addr >= begin && addr + 1 < begin + kPcMemorySize;
}

far_ptr write_page_at(int col, int row) {
    return video.w_addr + col * 2 + row * screen.cols * 2;
}

cell_t make_cell(int fc, int bc, int ch) {
    return static_cast<cell_t>((((bc << 4) + fc) & 0xFF) << 8 | (ch & 0xFF));
}

int centred(int width, int length) { return width > length ? (width - length) / 2 : 0; }

}  // namespace

void store_cell_(far_ptr addr, cell_t cell) {
    if (!inside_pc_memory(addr)) return;
    addr[0] = static_cast<std::uint8_t>(cell & 0xFF);
    addr[1] = static_cast<std::uint8_t>(cell >> 8);
}

cell_t load_cell_(const std::uint8_t* addr) {
    if (!inside_pc_memory(addr)) return 0;
    return static_cast<cell_t>(addr[0] | (addr[1] << 8));
}

void put_cell_(int col, int row, cell_t cell) {
    if (BIOS) {
        bios_writec(col, row, cell);
    } else if (SNOW) {
        snow_writec_(write_page_at(col, row), cell);
    } else {
        store_cell_(write_page_at(col, row), cell);
    }
}

void prints(int col, int row, int fc, int bc, const char* s) {
    if (!s) return;
    const int length = static_cast<int>(std::strlen(s));
    if (col == -1) col = centred(screen.cols, length);
    const far_ptr target = write_page_at(col, row);
    if (!BIOS && !SNOW) {
        for (int i = 0; i < length; ++i) store_cell_(target + 2 * i, make_cell(fc, bc, static_cast<unsigned char>(s[i])));
        return;
    }
    cell_t cells[kMaxBiosString + 1];
    int n = 0;
    for (; n < length && n < kMaxBiosString; ++n) cells[n] = make_cell(fc, bc, static_cast<unsigned char>(s[n]));
    cells[n] = 0;
    if (BIOS) {
        cursorx(col, row, screen.write_page);
        bios_puts(cells);
    } else {
        snow_write_(target, cells, n);
    }
}

void printsf(int col, int row, int fc, int bc, const char* fmt, ...) {
    static char buffer[266];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    prints(col, row, fc, bc, buffer);
}

void printc(int col, int row, int fc, int bc, int ch) {
    if (col == -1) col = (screen.cols - 1) / 2;
    const cell_t cell = make_cell(fc, bc, ch);
    if (BIOS || SNOW) {
        cursorx(col, row, screen.write_page);
        bios_putc(cell);
    } else {
        store_cell_(write_page_at(col, row), cell);
    }
}

void clear_box(int left, int top, int right, int bottom, int fc, int bc, int ch) {
    const auto cell = static_cast<cell_t>((((bc << 4) | fc) & 0xFF) << 8 | (ch & 0xFF));
    if (!BIOS && !SNOW) {
        for (int row = top; row <= bottom; ++row) {
            for (int col = left; col <= right; ++col) store_cell_(write_page_at(col, row), cell);
        }
        return;
    }
    cell_t cells[kMaxBoxRow + 1];
    int n = 0;
    for (int col = left; col <= right && n < kMaxBoxRow; ++col) cells[n++] = cell;
    cells[n] = 0;
    for (int row = top; row <= bottom; ++row) {
        if (BIOS) {
            cursorx(left, row, screen.write_page);
            bios_puts(cells);
        } else {
            snow_write_(write_page_at(left, row), cells, n);
        }
    }
}

int isinset_(const int* set, int value) {
    if (!set || value == 0) return 0;
    for (; *set; ++set) {
        if (*set == value) return 1;
    }
    return 0;
}

int cvrt_(char* buf, int n) {
    buf[0] = static_cast<char>('0' + n / 10 % 10);
    buf[1] = static_cast<char>('0' + n % 10);
    return 0;
}

}  // namespace winlib
