// Windows-1252 and UTF-8 into code page 437, by tables.
#include "schedule_charset.h"

#include <array>

#include "link/cp1252.h"
#include "pc/cp437.h"

namespace rxpanel {

namespace {

// The plain letter of each of U+00C0-U+017F ("?" for the few that are no
// letter), for the accented letters code page 437 lacks.
constexpr std::string_view kLatinBase =
    "AAAAAAACEEEEIIIIDNOOOOO?OUUUUY?s"  // U+00C0
    "aaaaaaaceeeeiiiidnooooo?ouuuuy?y"  // U+00E0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"  // U+0100
    "GgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"  // U+0120
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"  // U+0140
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"; // U+0160
static_assert(kLatinBase.size() == 0x180 - 0xC0);

struct Nearest {
    char32_t cp;
    char ch;
};
// Punctuation of Windows-1252 that the code page shows only plainly.
constexpr std::array<Nearest, 10> kPunctuation{{
    {0x2018, '\''}, {0x2019, '\''}, {0x201A, '\''}, {0x201C, '"'}, {0x201D, '"'},
    {0x201E, '"'},  {0x2013, '-'},  {0x2014, '-'},  {0x2039, '<'}, {0x203A, '>'},
}};

// Code point to code page 437 for 0x80-0xFF, found once from the PC's own
// table, the one the terminal shows, so the panel shows exactly the glyph
// the name had.
struct HighTable {
    std::array<char32_t, 128> cp{};
    HighTable() {
        for (int i = 0; i < 128; ++i) cp[static_cast<std::size_t>(i)] = cp437::to_unicode(static_cast<std::uint8_t>(0x80 + i));
    }
};

const HighTable& high_table() {
    static const HighTable t;
    return t;
}

}  // namespace

std::uint8_t unicode_to_cp437(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
    if (cp < 0x20 || cp == 0x7F) return '?';
    const HighTable& t = high_table();
    for (std::size_t i = 0; i < t.cp.size(); ++i)
        if (t.cp[i] == cp) return static_cast<std::uint8_t>(0x80 + i);
    if (cp >= 0xC0 && cp < 0x180) return static_cast<std::uint8_t>(kLatinBase[cp - 0xC0]);
    for (const Nearest& n : kPunctuation)
        if (n.cp == cp) return static_cast<std::uint8_t>(n.ch);
    return '?';
}

namespace {

// Every Windows-1252 byte's code page 437 character, found once.
struct Cp1252Table {
    std::array<char, 256> cp437{};
    Cp1252Table() {
        for (int b = 0; b < 256; ++b) {
            const char32_t cp = cp1252::to_unicode(static_cast<std::uint8_t>(b));
            cp437[static_cast<std::size_t>(b)] = static_cast<char>(cp == 0 ? '?' : unicode_to_cp437(cp));
        }
    }
};

const Cp1252Table& cp1252_table() {
    static const Cp1252Table t;
    return t;
}

}  // namespace

std::size_t cp1252_to_cp437_in_place(char* text, std::size_t length) {
    const Cp1252Table& t = cp1252_table();
    for (std::size_t i = 0; i < length; ++i) text[i] = t.cp437[static_cast<unsigned char>(text[i])];
    return length;
}

std::string cp1252_to_cp437(std::string_view text) {
    std::string out(text);
    out.resize(cp1252_to_cp437_in_place(out.data(), out.size()));
    return out;
}

namespace {

// The length and value bits of a UTF-8 sequence from its lead byte; 0 for a
// byte that cannot lead one.
struct Lead {
    int length;
    char32_t bits;
    char32_t least;  // shorter forms are malformed
};

Lead utf8_lead(unsigned char b) {
    if (b < 0x80) return {1, b, 0};
    if (b >= 0xC2 && b < 0xE0) return {2, b & 0x1Fu, 0x80};
    if (b >= 0xE0 && b < 0xF0) return {3, b & 0x0Fu, 0x800};
    if (b >= 0xF0 && b < 0xF5) return {4, b & 0x07u, 0x10000};
    return {0, 0, 0};
}

}  // namespace

std::size_t utf8_to_cp437_in_place(char* text, std::size_t length) {
    std::size_t i = 0, out = 0;
    while (i < length) {
        const Lead lead = utf8_lead(static_cast<unsigned char>(text[i]));
        const auto n = static_cast<std::size_t>(lead.length);
        char32_t cp = lead.bits;
        bool ok = n > 0 && i + n <= length;
        for (std::size_t k = 1; ok && k < n; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            ok = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        ok = ok && cp >= lead.least && cp <= 0x10FFFF && (cp < 0xD800 || cp >= 0xE000);
        // One character for one or more bytes read: never ahead of them.
        text[out++] = static_cast<char>(ok ? unicode_to_cp437(cp) : '?');
        i += ok ? n : 1;
    }
    return out;
}

std::string utf8_to_cp437(std::string_view text) {
    std::string out(text);
    out.resize(utf8_to_cp437_in_place(out.data(), out.size()));
    return out;
}

}  // namespace rxpanel
