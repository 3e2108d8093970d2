// Display adapter detection: which adapters are installed and which one
// drives the display, from the BIOS display-combination and EGA services
// and by probing the CRT controllers and the Hercules status bits.
#include "winlib/adapter.h"

#include "pc/pc.h"
#include "winlib/video.h"

namespace winlib {

namespace {

// Display codes of the display-combination service (1A00h).
enum : std::uint8_t {
    kNoDisplay = 0x00,
    kMdaMono = 0x01,
    kCgaColor = 0x02,
    kEgaColor = 0x04,
    kEgaMono = 0x05,
    kPga = 0x06,
    kVgaMono = 0x07,
    kVgaColor = 0x08,
    kMcgaMono = 0x0B,
    kMcgaColor = 0x0C,
    kUnknown = 0xFF,
};

// A CRT controller answers when its cursor-low register (0Fh) keeps a
// value written to it; the register's own value is given back.
bool crtc_answers(std::uint16_t index_port) {
    const std::uint16_t data_port = index_port + 1;
    // The index port selects the register, and the data port just after it then reads or writes
    // that register.
    outp(index_port, 0x0F);
    const std::uint8_t kept = inp(data_port);
    outp(data_port, 0x64);
    if (inp(data_port) != 0x64) return false;
    outp(data_port, kept);
    return true;
}

// Besides the adapter's own record this sets the video fields, such as mono and analog, that
// describe the display in use. Codes not listed change nothing.
void take_active_display(std::uint8_t code) {
    switch (code) {
        case kNoDisplay: video.display = 0; break;
        case kMdaMono: video.mono = 1; mda.present = 1; mda.active = 1; break;
        case kCgaColor: video.mono = 0; cga.present = 1; cga.active = 1; break;
        case kEgaColor: video.mono = 0; ega.present = 1; ega.active = 1; break;
        case kEgaMono: video.mono = 1; ega.present = 1; ega.active = 1; break;
        case kPga: video.mono = 0; pga.present = 1; pga.active = 1; break;
        case kVgaMono:
        case kVgaColor:
            video.mono = code == kVgaMono;
            video.analog = 1;
            vga.ps2 = 1;
            vga.active = 1;
            break;
        case kMcgaMono:
        case kMcgaColor:
            video.mono = code == kMcgaMono;
            video.analog = 1;
            vga.ps2_30 = 1;
            vga.active = 1;
            break;
        case kUnknown: vga.unknown = 1; break;
        default: break;
    }
}

// Marks the second adapter as present but inactive, and leaves video.mono and video.analog alone
// because they belong to the active display.
void take_alternate_display(std::uint8_t code) {
    switch (code) {
        case kMdaMono: mda.present = 1; mda.active = 0; break;
        case kCgaColor: cga.present = 1; cga.active = 0; break;
        case kEgaColor:
        case kEgaMono: ega.present = 1; ega.active = 0; break;
        case kPga: pga.present = 1; pga.active = 0; break;
        case kVgaMono:
        case kVgaColor: vga.ps2 = 1; vga.active = 0; break;
        case kMcgaMono:
        case kMcgaColor: vga.ps2_30 = 1; vga.active = 0; break;
        case kUnknown: vga.unknown = 1; break;
        default: break;
    }
}

}  // namespace

int hercules_present() {
    // On a Hercules card bit 7 of this status port changes with the vertical retrace, while on an
    // MDA it stays constant. One change within 32768 reads is enough.
    const std::uint8_t first = inp(0x3BA) & 0x80;
    for (int i = 0; i < 32768; ++i) {
        if ((inp(0x3BA) & 0x80) != first) {
            hga.present = 1;
            return 1;
        }
    }
    return 0;
}

// Bit 4 must be set and bit 5 clear; the other status bits are ignored.
int ramfont_support_found() { return (inp(0x3BA) & 0x30) == 0x10 ? 1 : 0; }

int set_hercules_config(int value) {
    outp(0x3BF, static_cast<std::uint8_t>(value));
    return 0;
}

// Goes from the most informative source to the least: the display-combination service, then the
// EGA service, then port probes for adapters the BIOS did not report, and at last the current
// video mode. Later steps rely on the flags set by earlier ones, so the order matters.
int get_video_adapter() {
    vga.active = ega.active = cga.active = hga.active = mda.active = 0;
    // Derived from the active flags, so it is detected afresh as well (an
    // active display switched from the VGA to an MDA must not keep it).
    video.ev_active = 0;

    Regs r;
    r.ax = 0x1A00;
    int10(r);
    // AL returns 1Ah only where the service exists. The records are then cleared and rebuilt from
    // the two codes, so nothing stays from an earlier call.
    if (r.al() == 0x1A) {
        vga.present = 1;
        video.display = 1;
        vga.unknown = 0;
        video.analog = 0;
        mda.present = mda.active = 0;
        cga.present = cga.active = 0;
        ega.present = ega.active = 0;
        pga.present = pga.active = 0;
        vga.ps2 = vga.ps2_30 = 0;
        const std::uint8_t active = r.bl();
        const std::uint8_t alternate = r.bh();
        take_active_display(active);
        take_alternate_display(alternate);
    } else {
        vga.present = 0;
        vga.active = 0;
    }

    Regs e;
    e.ah() = 0x12;
    e.bl() = 0x10;
    int10(e);
    // BL comes back unchanged when there is no EGA BIOS to answer. A VGA answers as well, so
    // ega.present is set only when no VGA was found.
    if (e.bl() == 0x10) {
        ega.present = 0;
    } else if (!vga.present) {
        ega.present = 1;
    }

    if (ega.present || vga.present) {
        // BL counts 64 KB steps from 0, so 3 means 256 KB.
        video.ram = e.bl() * 64u + 64u;
        video.color = e.bh() == 0 ? 1 : 0;
        if (video.color) video.ecd = (e.cl() == 3 || e.cl() == 9) ? 1 : 0;
        // Bit 3 of the EGA information byte says that the EGA is not the active adapter.
        if (peekb(bda::kSeg, bda::kEgaInfo) & 0x08) {
            ega.active = 0;
        } else if (!vga.active) {
            ega.active = 1;
        }
        if (vga.active || ega.active) video.ev_active = 1;
    }

    // An EGA on a monochrome display uses port 3B4h itself and would pass for an MDA, so the probe
    // is left out in that case.
    if (!vga.present && (video.color || (!ega.present && !vga.present))) {
        mda.present = crtc_answers(0x3B4) ? 1 : 0;
    }

    // A Hercules card answers the same probe as an MDA. It is first counted as one, then moved to
    // the hga record if its status bit changes.
    if (mda.present) {
        if (ramfont_support_found()) hga.ramfont = 1;
        if (hercules_present()) {
            mda.present = mda.active = 0;
            hga.present = 1;
        }
    }

    // The mirror case: a colour EGA occupies 3D4h, so a CGA is looked for only beside a monochrome
    // EGA or without any EGA.
    if (!vga.present && (!video.color || !ega.present)) {
        cga.present = crtc_answers(0x3D4) ? 1 : 0;
    }

    // With no EGA or VGA active, the mode decides: 7 belongs to the monochrome cards, any other to
    // the CGA.
    if (!ega.active && !vga.active) {
        if (video_mode(-1) == 7) {
            if (hga.present) {
                hga.active = 1;
            } else {
                mda.active = 1;
            }
        } else {
            cga.active = 1;
        }
    }
    return 0;
}

}  // namespace winlib
