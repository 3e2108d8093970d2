// Windows-1252, the code page of the text files a user edits on the PC
// (schedules, CHANNEL.NAM): its characters as Unicode code points and as
// UTF-8, and back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp1252 {

// 0x80-0x9F; 0 where the code page leaves the byte undefined.  The rest of
// the code page is Latin-1, the first 256 code points.
inline constexpr std::array<char32_t, 32> kHigh{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The code point of a byte; 0 for the five bytes the code page leaves undefined.
constexpr char32_t to_unicode(std::uint8_t byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : static_cast<char32_t>(byte);
}

// The byte of a code point; -1 when the code page lacks it.
constexpr int from_unicode(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] != 0 && kHigh[i] == cp) return static_cast<int>(0x80 + i);
    return -1;
}

// Windows-1252 text as UTF-8; an undefined byte becomes U+FFFD.
std::string to_utf8(std::string_view text);

// The text is well-formed UTF-8 (no overlong form, no surrogate).
bool is_utf8(std::string_view text);

// UTF-8 text in Windows-1252; none when it is not well-formed UTF-8 (an
// overlong form, a surrogate) or holds a character the code page lacks.
std::optional<std::string> from_utf8(std::string_view text);

}  // namespace cp1252
