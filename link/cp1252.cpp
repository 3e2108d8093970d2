// Windows-1252 to and from UTF-8.
#include "link/cp1252.h"

namespace cp1252 {

namespace {

// The code point of the sequence at text[i], i moved past it; none when
// it is malformed.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    int more = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (b < 0x80) {
        cp = b;
    } else if (b >= 0xC2 && b < 0xE0) {
        // C0 and C1 are left out of this range because they could only begin overlong forms of
        // code points below 0x80.
        more = 1;
        cp = b & 0x1F;
        least = 0x80;
    } else if (b >= 0xE0 && b < 0xF0) {
        more = 2;
        cp = b & 0x0F;
        least = 0x800;
    } else if (b >= 0xF0 && b < 0xF5) {
        more = 3;
        cp = b & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // The last continuation byte is at i + more, so a sequence cut off by the end of the text is
    // refused before the loop reads past it.
    if (i + static_cast<std::size_t>(more) >= text.size()) return std::nullopt;
    for (int k = 1; k <= more; ++k) {
        const auto c = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, below its least 0x800, and F4
    // 90 80 80 gives 0x110000.
    if (cp < least || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) return std::nullopt;
    i += static_cast<std::size_t>(more) + 1;
    return cp;
}

}  // namespace

std::string to_utf8(std::string_view text) {
    std::string out;
    for (const char c : text) {
        char32_t cp = to_unicode(static_cast<std::uint8_t>(c));
        // to_unicode gives 0 for an undefined byte as well as for a real NUL, which must stay NUL.
        if (cp == 0 && c != '\0') cp = 0xFFFD;
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            // Three bytes are enough, as no value here is above 0xFFFD; byte 0x80 is U+20AC and
            // becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

bool is_utf8(std::string_view text) {
    // decode_utf8 moves i on by at least one byte when it succeeds, and a failure returns, so the
    // loop ends.
    for (std::size_t i = 0; i < text.size();)
        if (!decode_utf8(text, i)) return false;
    return true;
}

std::optional<std::string> from_utf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::optional<char32_t> cp = decode_utf8(text, i);
        // A malformed sequence and a character without a byte both give -1; U+0000 gives 0 and is
        // kept. U+FFFD has no byte, so what to_utf8 writes for an undefined byte does not convert
        // back.
        const int byte = cp ? from_unicode(*cp) : -1;
        if (byte < 0) return std::nullopt;
        out += static_cast<char>(byte);
    }
    return out;
}

}  // namespace cp1252
