// The point in the frequency entry, on the field's own positions: the
// mask "dd.ddd.dd " has seven entry positions.
#include "freq_point.h"

#include <array>
#include <string>
#include <vector>

#include "pc/keyboard.h"

using namespace winlib;

namespace rxpanel {

namespace {

constexpr int kKeypadPoint = 0x532E;  // the keypad's point with Num Lock on
constexpr std::size_t kMegahertzDigits = 2;

bool blank(char c) { return c == '\0' || c == ' '; }
bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const int* frequency_point_keys() {
    static const std::array<int, 3> keys{kbd::plain('.'), kKeypadPoint, 0};
    return keys.data();
}

int frequency_point(FIELD* f, int* key) {
    std::vector<int> entry;  // the field's entry positions, in order
    for (int i = 0; i < f->len; ++i)
        if (f->frame[i] != kPosFixed) entry.push_back(i);
    std::size_t typed = 0;
    while (typed < entry.size() && digit(f->literal[entry[typed]])) ++typed;
    bool rest_blank = true;
    for (std::size_t i = typed; i < entry.size(); ++i) rest_blank = rest_blank && blank(f->literal[entry[i]]);
    const bool right_after = typed < entry.size() && f->ccol == entry[typed];
    if (typed == 0 || typed > kMegahertzDigits || !rest_blank || !right_after) {
        if (f->p_uerr != nullptr) f->p_uerr(f, key);
        return 1;
    }
    std::string digits;
    if (typed == 1) digits += '0';
    for (std::size_t i = 0; i < typed; ++i) digits += f->literal[entry[i]];
    digits.resize(entry.size(), '0');
    init_field(f, digits.c_str());
    f_cursor(f, entry[kMegahertzDigits], 0);
    return 1;
}

}  // namespace rxpanel
