// The output path of every cell the library writes, and cell access to
// video memory through far pointers.  Screen coordinates, 0-based.
#include "winlib/cell_output.h"

#include "pc/pc.h"
#include "winlib/bios_output.h"
#include "winlib/snow_output.h"
#include "winlib/video.h"

namespace winlib {

namespace {

// A cell is two bytes and both must lie inside, so an address on the last byte of PC memory is
// refused.
bool inside_pc_memory(const std::uint8_t* addr) {
    const std::uint8_t* begin = pc_memory();
    return addr >= begin && addr + 1 < begin + kPcMemorySize;
}

// Two bytes a cell: with 80 columns, column 3 of row 2 lies 6 + 320 = 326 bytes past video.w_addr.
// Neither coordinate is checked here.
far_ptr write_page_at(int col, int row) { return video.w_addr + col * 2 + row * screen.cols * 2; }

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

bool direct_output() { return !BIOS && !SNOW; }

void write_cells(int col, int row, const cell_t* cells, int n) {
    if (cells == nullptr || n <= 0) return;
    // BIOS is tested first, so it wins when both flags are set.
    if (BIOS) {
        bios_write(col, row, cells, n);
    } else if (SNOW) {
        snow_write_(write_page_at(col, row), cells, n);
    } else {
        const far_ptr at = write_page_at(col, row);
        // Each store is checked on its own, so a run that leaves PC memory loses just the cells
        // outside.
        for (int i = 0; i < n; ++i) store_cell_(at + 2 * i, cells[i]);
    }
}

void put_cell_(int col, int row, cell_t cell) { write_cells(col, row, &cell, 1); }

}  // namespace winlib
