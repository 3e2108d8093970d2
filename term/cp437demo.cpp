// cp437demo: every code page 437 character in every colour, drawn into the
// substitute adapter and shown in the terminal by the presenter.  The grid
// on the left steps through all 256 attributes (each character takes the
// next one four times a second); the chart on the right shows each
// attribute once.  Any key ends it.
#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "term/presenter.h"
#include "pump/pump.h"

namespace {

constexpr int kGridCol = 4, kGridRow = 3;    // 16 x 16 characters, two columns apart
constexpr int kChartCol = 42, kChartRow = 3; // 16 x 16 attributes, two cells each
constexpr int kStepMs = 250;

int g_base = 0;

void put(int col, int row, std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* p = MK_FP(0xB800, std::uint16_t((row * 80 + col) * 2));
    if ((peekb(bda::kSeg, bda::kVideoMode) & 0x7F) == 7) p = MK_FP(0xB000, std::uint16_t((row * 80 + col) * 2));
    p[0] = ch;
    p[1] = attr;
}

void text(int col, int row, const char* s, std::uint8_t attr) {
    for (; *s; ++s) put(col++, row, std::uint8_t(*s), attr);
}

const char kHex[] = "0123456789ABCDEF";

void draw_frame() {
    text((80 - 47) / 2, 0, " Code page 437 in every colour - any key ends ", 0x1F);
    text(kGridCol, kGridRow - 1, "0 1 2 3 4 5 6 7 8 9 A B C D E F", 0x0E);
    text(kChartCol, kChartRow - 1, "0 1 2 3 4 5 6 7 8 9 A B C D E F  fg", 0x0E);
    for (int r = 0; r < 16; ++r) {
        put(kGridCol - 2, kGridRow + r, std::uint8_t(kHex[r]), 0x0E);
        put(kChartCol - 2, kChartRow + r, std::uint8_t(kHex[r]), 0x0E);
        for (int c = 0; c < 16; ++c) {
            const std::uint8_t attr = std::uint8_t(r * 16 + c);
            put(kChartCol + 2 * c, kChartRow + r, 0xFE, attr);
            put(kChartCol + 2 * c + 1, kChartRow + r, 0xFE, attr);
        }
    }
    text(kChartCol + 33, kChartRow + 15, "bg", 0x0E);
    text(2, 21, "Left: characters 00h-FFh (row = high digit); each takes the next attribute", 0x07);
    text(2, 22, "four times a second, so in a minute every character shows in every colour.", 0x07);
    text(2, 23, "Right: attribute = row x 16 + column (bright backgrounds, blinking off).", 0x07);
}

void draw_grid() {
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const int ch = r * 16 + c;
            put(kGridCol + 2 * c, kGridRow + r, std::uint8_t(ch), std::uint8_t((ch + g_base) & 0xFF));
        }
}

void step() {
    g_base = (g_base + 1) & 0xFF;
    draw_grid();
    pump::after_ms(kStepMs, step);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::puts("usage: cp437demo\nShows every code page 437 character in every colour; any key ends it.\n"
                  "KORVANE_DISPLAY=vga|ega|cga|mda|hercules picks the display (NO_COLOR: mda).");
        return 0;
    }
    pc_reset(pc_profile_from_env());
    Regs r;
    r.ax = 0x1003;  // bright backgrounds instead of blinking
    r.bx = 0x0000;
    int10(r);
    r = Regs{};
    r.ax = 0x0100;
    r.cx = 0x2100;  // no cursor
    int10(r);
    draw_frame();
    draw_grid();
    if (!presenter::start()) {
        std::fputs("cp437demo: standard input and output must be a terminal\n", stderr);
        return 1;
    }
    pump::after_ms(kStepMs, step);
    r = Regs{};
    r.ah() = 0x00;
    int16(r);
    presenter::stop();
    return 0;
}
