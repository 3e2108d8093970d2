// Hardware scrolling through the CRT controller and the attribute
// controller of an EGA or VGA: start address, smooth vertical scrolling by
// scan lines, pel panning, the logical row width and the split-screen line.
// Addresses count characters from the start of video memory.
#include "winlib/scroll_hardware.h"

#include "pc/pc.h"
#include "winlib/video.h"

namespace winlib {

namespace {

// This port takes a register index and then its data at the same address. Reading the input status
// register puts it back to expecting an index, which set_pel_pan_ gets from its waits.
constexpr std::uint16_t kAttributeController = 0x3C0;
constexpr std::uint8_t kPelPanIndex = 0x33;  // register 13h with the palette-address-source bit

constexpr std::uint8_t kPresetRowScan = 0x08;
constexpr std::uint8_t kStartHigh = 0x0C;
constexpr std::uint8_t kStartLow = 0x0D;
constexpr std::uint8_t kOffset = 0x13;
constexpr std::uint8_t kLineCompare = 0x18;
constexpr std::uint8_t kOverflow = 0x07;
constexpr std::uint8_t kMaxScanLine = 0x09;

constexpr std::uint8_t kVerticalRetrace = 0x08;
// Set in horizontal as well as vertical blanking, so it cannot stand for the retrace by itself;
// frame_step tests it after the retrace bit.
constexpr std::uint8_t kDisplayDisabled = 0x01;

std::uint16_t crtc_port() { return static_cast<std::uint16_t>(video.crtc); }
std::uint16_t status_port() { return static_cast<std::uint16_t>(video.isr); }

// One word write reaches both the index port and the data port after it: the index goes in the low
// byte, the value in the high byte. Index 0Ch with value 12h is sent as 120Ch.
void write_crtc(std::uint8_t index, unsigned value) {
    outpw(crtc_port(), static_cast<std::uint16_t>(((value & 0xFFu) << 8) | index));
}

std::uint8_t read_crtc(std::uint8_t index) {
    outp(crtc_port(), index);
    return inp(static_cast<std::uint16_t>(crtc_port() + 1));
}

// Each status read lets the substitute sleep until the next retrace edge.
void wait_retrace_start() {
    // Tests the level, not the edge: called during a retrace it returns at once. A caller that
    // needs the beginning of a retrace calls wait_retrace_end first.
    while ((inp(status_port()) & kVerticalRetrace) == 0) {
    }
}

void wait_retrace_end() {
    while ((inp(status_port()) & kVerticalRetrace) != 0) {
    }
}

// One frame of smooth scrolling: in the retrace, once the display is
// enabled again, the sub-row offset and the start address change together.
void frame_step() {
    wait_retrace_start();
    // Waiting for the picture to begin also leaves the retrace behind, so the next frame_step has
    // to wait for another frame. This paces scrolling at one step a frame.
    while ((inp(status_port()) & kDisplayDisabled) != 0) {
    }
    write_crtc(kPresetRowScan, static_cast<unsigned>(video.vpel));
    set_start_addr(screen.start_addr);
}

}  // namespace

void set_start_addr(unsigned addr) {
    write_crtc(kStartHigh, (addr >> 8) & 0xFFu);
    write_crtc(kStartLow, addr & 0xFFu);
    screen.start_addr = static_cast<std::uint16_t>(addr);
}

// Splits the position into a start address in whole rows and video.vpel, the scan line within the
// row. With ht 16 and step 4 going down, frames are drawn at 0, 4, 8 and 12; then vpel is 16,
// which is carried as one logical_width on the address and vpel 0.
void smooth_scroll(int lines, int step) {
    screen.start_addr =
        static_cast<std::uint16_t>((read_crtc(kStartHigh) << 8) | read_crtc(kStartLow));
    const int ht = video.char_ht;
    // A step or character height of 0 would never finish.
    if (step <= 0 || ht <= 0) return;
    if (lines > 0) {
        if (screen.start_addr >= video.end_of_buffer) return;
        int done = 0;
        while (done < lines) {
            if (video.vpel >= ht) {
                video.vpel -= ht;
                screen.start_addr = static_cast<std::uint16_t>(screen.start_addr + screen.logical_width);
            }
            while (video.vpel < ht && done < lines) {
                frame_step();
                video.vpel += step;
                done += step;
            }
        }
    } else if (lines < 0) {
        // A downward scroll can leave vpel at ht or more, because the carry is made at the start
        // of a pass. Going up, it is held to the last line of the row instead.
        if (video.vpel >= ht) video.vpel = ht - 1;
        int done = 0;
        while (done < -lines && screen.start_addr != 0) {
            if (video.vpel < 0) {
                video.vpel += ht;
                // screen.a_start is the floor. With a_start 0 and rows of 80, address 160 steps
                // back to 80, but from 80 the address is set to a_start itself and the row offset
                // to 0.
                if (static_cast<unsigned>(screen.a_start) + screen.logical_width < screen.start_addr) {
                    screen.start_addr =
                        static_cast<std::uint16_t>(screen.start_addr - screen.logical_width);
                } else {
                    screen.start_addr = screen.a_start;
                    video.vpel = 0;
                }
            }
            while (video.vpel >= 0 && done < -lines) {
                frame_step();
                video.vpel -= step;
                done += step;
            }
        }
    }
}

void set_pel_pan_(int pels) {
    wait_retrace_end();
    wait_retrace_start();
    // The status reads in the two waits have just reset the port to expect an index, so the index
    // must go out first and the data second, with nothing between.
    outp(kAttributeController, kPelPanIndex);
    outp(kAttributeController, static_cast<std::uint8_t>(pels));
    video.hpel = pels;
}

// Carries between video.hpel, the pixel offset in a character, and the start address. With 9-pixel
// characters, hpel 6 and step 4 to the right give 10, so the address goes up by one and hpel
// becomes 1. Panning ends early at a row edge, which is left flagged in screen.
void smooth_pan(int pels, int step) {
    if (step <= 0 || pels == 0) return;
    const int cw = (video.mono != 0 || vga.active != 0) ? 9 : 8;
    // Keeps the remainders below from dividing by zero when no logical width has been set.
    const unsigned lw = screen.logical_width != 0 ? screen.logical_width : 1;
    int done = 0;
    const int total = pels > 0 ? pels : -pels;
    while (done < total) {
        int hpel = video.hpel + (pels > 0 ? step : -step);
        if (pels > 0) {
            screen.left_edge = 0;
            while (hpel >= cw) {
                // The next character would start the next display row.
                if ((screen.start_addr + 1u) % lw == 0) {
                    screen.right_edge = 1;
                    hpel = cw - 1;
                    break;
                }
                set_start_addr(screen.start_addr + 1u);
                hpel -= cw;
            }
        } else {
            screen.right_edge = 0;
            while (hpel < 0) {
                if (screen.start_addr % lw == 0) {
                    screen.left_edge = 1;
                    hpel = 0;
                    break;
                }
                set_start_addr(screen.start_addr - 1u);
                hpel += cw;
            }
        }
        set_pel_pan_(hpel);
        done += step;
        if ((pels > 0 && screen.right_edge) || (pels < 0 && screen.left_edge)) break;
    }
}

// The offset register counts a row in pairs of characters, so 80 columns are written, and
// returned, as 40. logical_width must change along with it: smooth_scroll steps by it and
// smooth_pan finds the row edges with it.
int set_logical_screen_width(unsigned width) {
    if (width > 512) width = 512;
    screen.cols = static_cast<std::uint16_t>(width);
    screen.logical_width = static_cast<std::uint16_t>(width);
    write_crtc(kOffset, width / 2);
    return static_cast<int>(width / 2);
}

void set_line_compare(int line) {
    const bool is_vga = vga.active != 0;
    if (line == -1) line = is_vga ? 0x3FF : 0x1FF;
    const unsigned l = static_cast<unsigned>(line);
    std::uint8_t overflow = read_crtc(kOverflow);
    overflow = static_cast<std::uint8_t>((overflow & ~0x10u) | ((l & 0x100u) ? 0x10u : 0u));
    write_crtc(kOverflow, overflow);
    if (is_vga) {
        std::uint8_t msl = read_crtc(kMaxScanLine);
        msl = static_cast<std::uint8_t>((msl & ~0x40u) | ((l & 0x200u) ? 0x40u : 0u));
        write_crtc(kMaxScanLine, msl);
    }
    wait_retrace_start();
    write_crtc(kLineCompare, l & 0xFFu);
}

}  // namespace winlib
