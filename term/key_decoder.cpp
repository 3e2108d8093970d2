// The pure decoder of terminal input into BIOS key words.  Bytes go in
// through feed(), the passing of time through elapsed(); a sequence that is
// only a prefix so far is held until it completes or the Esc timeout
// passes, then parsed again as expired (a lone ESC becomes Esc).
#include <algorithm>
#include <string>
#include <utility>

#include "pc/cp437.h"
#include "term/key_decoder.h"

namespace kbd {
namespace {

using SeqMap = std::vector<std::pair<std::string_view, std::uint16_t>>;

const SeqMap& sequences() {
    static const SeqMap m = [] {
        SeqMap v;
        for (const KeyEntry& e : key_table())
            for (std::string_view s : e.sequences) v.emplace_back(s, e.word);
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end(), [](auto& a, auto& b) { return a.first == b.first; }), v.end());
        return v;
    }();
    return m;
}

const std::uint16_t* exact(std::string_view s) {
    const SeqMap& m = sequences();
    auto it = std::lower_bound(m.begin(), m.end(), s, [](auto& e, std::string_view k) { return e.first < k; });
    return (it != m.end() && it->first == s) ? &it->second : nullptr;
}

bool strict_prefix_of_some(std::string_view s) {
    const SeqMap& m = sequences();
    auto it = std::upper_bound(m.begin(), m.end(), s, [](std::string_view k, auto& e) { return k < e.first; });
    return it != m.end() && it->first.size() > s.size() && it->first.substr(0, s.size()) == s;
}

constexpr std::size_t kMaxHeld = 32;

// Code page 437 character of a Unicode code point; -1 when it has none.
int cp437_of(char32_t cp) {
    if (cp < 0x80) return int(cp);
    for (int i = 0x80; i < 0x100; ++i)
        if (cp437::to_unicode(std::uint8_t(i)) == cp) return i;
    return -1;
}

}  // namespace

void Decoder::feed(std::uint8_t byte) {
    held_.push_back(byte);
    held_ms_ = 0;
    parse(false);
}

void Decoder::elapsed(int ms) {
    if (held_.empty()) return;
    held_ms_ += ms;
    if (held_ms_ >= kEscTimeoutMs) parse(true);
}

bool Decoder::pending() const { return !held_.empty(); }

std::vector<std::uint16_t> Decoder::take() {
    std::vector<std::uint16_t> r;
    r.swap(out_);
    return r;
}

int Decoder::insert_presses_taken() { return std::exchange(inserts_, 0); }

void Decoder::parse(bool expired) {
    auto emit = [this](std::uint16_t w) {
        out_.push_back(w);
        if (w == kInsert) ++inserts_;
    };
    while (!held_.empty()) {
        std::string_view h(reinterpret_cast<const char*>(held_.data()), held_.size());
        std::size_t used = 0;
        const std::uint8_t b = held_[0];
        if (utf8_ && b >= 0x80) {
            // One UTF-8 character: its code page 437 equivalent, scan code 0.
            std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (len == 1) {
                used = 1;  // a stray continuation byte
            } else if (held_.size() < len) {
                if (!expired) return;
                used = held_.size();
            } else {
                char32_t cp = b & (0x3F >> (len - 1));
                bool ok = true;
                for (std::size_t i = 1; i < len; ++i) {
                    if ((held_[i] & 0xC0) != 0x80) ok = false;
                    cp = cp << 6 | (held_[i] & 0x3F);
                }
                used = ok ? len : 1;
                // xterm's 8-bit meta input in a UTF-8 locale: Alt+x arrives
                // as U+00F8, the key with bit 7 set, encoded.  Only when the
                // operator asks for it: otherwise "ø" is a Nordic letter.
                const std::uint16_t* meta = nullptr;
                if (meta_alt_ && ok && cp >= 0x80 && cp <= 0xFF) {
                    const char byte = char(cp);
                    meta = exact(std::string_view(&byte, 1));
                    if (meta && (*meta & 0xFF) != 0) meta = nullptr;
                }
                int c = ok ? cp437_of(cp) : -1;
                if (meta) emit(*meta);
                else if (c >= 0) emit(std::uint16_t(c));
            }
        } else {
            // What could still grow into a longer sequence waits.
            if (!expired && h.size() < kMaxHeld && strict_prefix_of_some(h)) return;
            // Inside a control sequence, its ESC [ or ESC O is no Alt key.
            const bool control_seq = b == 0x1B && h.size() > 2 && (h[1] == '[' || h[1] == 'O');
            // The longest table sequence at the head.
            for (std::size_t n = std::min(h.size(), kMaxHeld); n > (control_seq ? 2 : 0); --n) {
                if (const std::uint16_t* w = exact(h.substr(0, n))) {
                    emit(*w);
                    used = n;
                    break;
                }
            }
            if (used == 0) {
                if (b == 0x1B && h.size() >= 2 && (h[1] == '[' || h[1] == 'O')) {
                    // An unknown control sequence: drop it whole, or wait for
                    // its final byte.
                    std::size_t i = 2;
                    if (h[1] == '[')
                        while (i < h.size() && std::uint8_t(h[i]) >= 0x20 && std::uint8_t(h[i]) <= 0x3F) ++i;
                    if (i < h.size()) {
                        used = i + 1;
                    } else if (!expired && h.size() < kMaxHeld) {
                        return;
                    } else {
                        used = h.size();
                    }
                } else if (b == 0x1B) {
                    emit(kEsc);  // ESC before something that is no Alt key
                    used = 1;
                } else {
                    used = 1;  // a byte no key sends
                }
            }
        }
        held_.erase(held_.begin(), held_.begin() + std::ptrdiff_t(used));
    }
}

}  // namespace kbd
