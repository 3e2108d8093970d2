// Code page 437: the character ROM's glyphs and their nearest ASCII.
#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

// The table spot-checks single characters, including codes below 20h, which must give their drawn
// glyphs and not control characters. The loop after it then checks that no two codes share a
// glyph.
TEST(Glyphs, CodePage437AsItsStandardUnicodeGlyphs) {
    struct Case {
        std::uint8_t ch;
        char32_t cp;
    };
    const Case cases[] = {
        {0x01, 0x263A}, {0x04, 0x2666}, {0x07, 0x2022}, {0x10, 0x25BA}, {0x18, 0x2191}, {0x19, 0x2193},
        {0x1A, 0x2192}, {0x1B, 0x2190}, {0x1E, 0x25B2}, {0x41, 'A'},    {0x7F, 0x2302}, {0x80, 0x00C7},
        {0xB0, 0x2591}, {0xB3, 0x2502}, {0xBA, 0x2551}, {0xC4, 0x2500}, {0xC9, 0x2554}, {0xCD, 0x2550},
        {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xF9, 0x2219}, {0xFA, 0x00B7}, {0xFE, 0x25A0}, {0xFF, 0x00A0},
    };
    for (const Case& c : cases) EXPECT_EQ(cp437::to_unicode(c.ch), c.cp) << int(c.ch);
    // Every character from 01h on has a glyph of its own.
    std::set<char32_t> seen;
    for (int i = 1; i < 256; ++i)
        if (i != 0x20) {
            // insert reports false in second when the code point is already in the set, so a
            // duplicate fails and prints the later of the two codes. The blank at 20h is left out,
            // and FFh still passes because it maps to the no-break space.
            EXPECT_TRUE(seen.insert(cp437::to_unicode(std::uint8_t(i))).second) << i;
        }
}

TEST(Glyphs, AsciiFallbackIsPrintable) {
    for (int i = 0; i < 256; ++i) {
        char c = cp437::to_ascii(std::uint8_t(i));
        // The upper bound leaves out 7Fh, the delete character. A result with the high bit set
        // fails too, whether plain char is signed or not.
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << i;
    }
    EXPECT_EQ(cp437::to_ascii(0xC4), '-');
    EXPECT_EQ(cp437::to_ascii(0xB3), '|');
    EXPECT_EQ(cp437::to_ascii(0xDA), '+');
    EXPECT_EQ(cp437::to_ascii(0x82), 'e');
}

TEST(Glyphs, Utf8OfOneToThreeBytes) {
    std::string s;
    cp437::append_utf8(s, U'A');
    // 82h is U+00E9 and takes two bytes, C3 A9; C4h is U+2500 and takes three, E2 94 80. All three
    // calls share one string, so the test also shows that appending keeps what is there.
    cp437::append_utf8(s, cp437::to_unicode(0x82));
    cp437::append_utf8(s, cp437::to_unicode(0xC4));
    EXPECT_EQ(s, "A\xC3\xA9\xE2\x94\x80");
}

}  // namespace
