// Stand-ins for the dialogs that live in other files of the program: weak,
// so a real definition anywhere in the program replaces them.  Each one
// only says it is absent, so a key whose handler is absent does nothing and
// a start-up or shutdown step whose routine is absent is skipped.
#include "rxpanel.h"

bool dialog_absent = false;

__attribute__((weak)) void freq() { dialog_absent = true; }
__attribute__((weak)) void memory() { dialog_absent = true; }
__attribute__((weak)) int mem_ch() {
    dialog_absent = true;
    return memch[0];
}
__attribute__((weak)) int note() {
    dialog_absent = true;
    return 0;
}
__attribute__((weak)) char filepoll() {
    dialog_absent = true;
    return 0;
}
__attribute__((weak)) void r8help() { dialog_absent = true; }
__attribute__((weak)) std::int16_t my_box(std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t, std::uint16_t,
                                          std::uint16_t, std::uint16_t, std::uint16_t) {
    dialog_absent = true;
    return 0;
}
__attribute__((weak)) void r8final() { dialog_absent = true; }
__attribute__((weak)) void print_title() { dialog_absent = true; }
