// How a cell of the adapter looks in a terminal: glyph, colours and
// attributes, as a colour monitor or a monochrome one shows it.
#include "term/cell_look.h"
#include "pc/cp437.h"

namespace term {

CellLook look_of(std::uint8_t ch, std::uint8_t attr, const DisplayView& view, int colours) {
    CellLook l{cp437::to_unicode(ch), 7, 0, false, false, false, false};
    if (!view.enabled) {
        l.glyph = U' ';
        return l;
    }
    const bool high_bit = (attr & 0x80) != 0;
    if (view.mono || colours == 0) {
        // A monochrome monitor: black, normal, intense, underlined, reverse.
        const int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
        l.bold = (attr & 0x08) != 0;
        l.blink = high_bit && view.blink;
        if (fg == 0 && bg == 0) {
            l.glyph = U' ';  // invisible
            l.bold = l.blink = false;
        } else if (fg == 0 && bg == 7) {
            l.reverse = true;
        } else if (fg == 1 && bg == 0) {
            l.underline = true;
        }
        if (!view.mono && colours == 0) {
            // A colour attribute on a terminal without colours: dark text on
            // a light background reads as reverse.
            l.underline = false;
            l.reverse = bg >= 4 && fg < 8 && bg != 0;
        }
        return l;
    }
    int fg = view.colours[attr & 0x0F];
    int bg = view.blink ? view.colours[(attr >> 4) & 0x07] : view.colours[(attr >> 4) & 0x0F];
    l.blink = view.blink && high_bit;
    if (colours < 16) {
        if (fg >= 8) {
            fg -= 8;
            l.bold = true;
        }
        bg &= 7;
    }
    l.fg = fg;
    l.bg = bg;
    return l;
}

}  // namespace term
