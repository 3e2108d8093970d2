// Helpers for tests on the substitute PC (see testing.h).
#include "tests/pc_testing.h"

#include "pc/cp437.h"
#include "pc/keyboard.h"
#include "term/presenter.h"
#include "pump/pump.h"

namespace screen_testing {

VirtualPc::VirtualPc(DisplayProfile profile, std::int64_t time_of_day_ms) {
    // The virtual clock is in place before the machine is reset, so the reset already runs on the
    // test's time.
    pump::use_virtual_clock(time_of_day_ms);
    pc_reset(profile);
}

VirtualPc::~VirtualPc() {
    kbd::clear_keys();
    pump::use_real_clock();
}

namespace {
const std::uint8_t* page_base(int page) {
    // Mode 7 is monochrome text at B000, other modes are read at B800. Bit 7 is masked off, so
    // 0x87 counts as mode 7 too.
    const std::uint16_t seg = (peekb(bda::kSeg, bda::kVideoMode) & 0x7F) == 7 ? 0xB000 : 0xB800;
    // The page length is in bytes: with 4096, page 1 starts at offset 0x1000.
    return MK_FP(seg, 0) + page * peek(bda::kSeg, bda::kPageLength);
}
int columns() { return peek(bda::kSeg, bda::kColumns); }

}  // namespace

void append_utf8(std::string& out, char32_t cp) { cp437::append_utf8(out, cp); }

std::uint16_t cell(int page, int col, int row) {
    // Two bytes a cell, unchecked: at 80 columns, column 5 of row 2 is at byte 330.
    const std::uint8_t* c = page_base(page) + (row * columns() + col) * 2;
    return std::uint16_t(c[0] | c[1] << 8);
}
std::uint8_t char_at(int page, int col, int row) { return std::uint8_t(cell(page, col, row)); }
std::uint8_t attr_at(int page, int col, int row) { return std::uint8_t(cell(page, col, row) >> 8); }

std::string row_bytes(int page, int row, int col, int len) {
    std::string s;
    // Stops at the right edge, so column 70 of 80 yields at most 10 characters.
    for (int i = 0; i < len && col + i < columns(); ++i) s += char(char_at(page, col + i, row));
    return s;
}

std::string cp437_to_utf8(const std::string& bytes) {
    std::string out;
    // Unsigned, so that bytes from 0x80 up do not turn negative.
    for (unsigned char b : bytes) append_utf8(out, cp437::to_unicode(b));
    return out;
}

std::string row_text(int page, int row, int col, int len) { return cp437_to_utf8(row_bytes(page, row, col, len)); }

std::string page_text(int page) {
    std::string s;
    for (int r = 0; r < 25; ++r) s += row_text(page, r) + '\n';
    return s;
}

std::string view_row(int row) {
    DisplayView v = pc_display();
    std::string bytes;
    // Even bytes hold the characters; the attributes are skipped.
    for (int c = 0; c < v.cols; ++c) bytes += v.enabled ? char(v.cells[(row * v.cols + c) * 2]) : ' ';
    return cp437_to_utf8(bytes);
}

std::string view_text() {
    std::string s;
    for (int r = 0; r < 25; ++r) s += view_row(r) + '\n';
    return s;
}

}  // namespace screen_testing
