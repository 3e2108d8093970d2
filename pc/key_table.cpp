// The one key table: name, BIOS key word (scan code high, character low)
// and the terminal byte sequences of every key the system can meet.  The
// terminal's input decoder walks it; names are looked up both ways.
#include <array>
#include <cctype>
#include <deque>
#include <string>

#include "pc/keyboard.h"

namespace kbd {
namespace {

// A key of the typing area: scan code, character unshifted and shifted.
struct TypingKey {
    // Scan codes stay below 80h, so shifted into the high byte they leave the low byte free for
    // the character.
    std::uint8_t scan;
    char plain;
    char shifted;
};

// Each character stands in one entry only, so a search by character has a single answer. Space is
// absent: it has its own entry among the named keys, and plain() handles it apart.
constexpr std::array<TypingKey, 47> kTypingKeys = {{
    {0x02, '1', '!'},  {0x03, '2', '@'}, {0x04, '3', '#'},  {0x05, '4', '$'},  {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'}, {0x09, '8', '*'},  {0x0A, '9', '('},  {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'}, {0x10, 'q', 'Q'},  {0x11, 'w', 'W'},  {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'}, {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},  {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'}, {0x1A, '[', '{'},  {0x1B, ']', '}'},  {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},  {0x20, 'd', 'D'}, {0x21, 'f', 'F'},  {0x22, 'g', 'G'},  {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'}, {0x26, 'l', 'L'},  {0x27, ';', ':'},  {0x28, '\'', '"'},
    {0x29, '`', '~'},  {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'}, {0x2D, 'x', 'X'},  {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'}, {0x31, 'n', 'N'},  {0x32, 'm', 'M'},  {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'},
}};

// Keys with names of their own and their escape sequences (xterm in both
// cursor-key modes, VT220, the Linux console, rxvt).
struct NamedKey {
    std::string_view name;
    std::uint16_t word;
    // Unused slots stay empty views, which build() drops.
    std::array<std::string_view, 5> sequences;
};

// Esc's single byte also begins the cursor-key, function-key and Alt sequences, so matching it
// alone does not settle which key was pressed.
constexpr NamedKey kNamedKeys[] = {
    {"Esc", kEsc, {"\x1b"}},
    {"Enter", kEnter, {"\r", "\x1bOM"}},
    {"Ctrl-Enter", 0x1C0A, {"\n"}},
    {"Backspace", kBackspace, {"\x7f", "\x08"}},
    {"Tab", kTab, {"\t"}},
    {"Shift-Tab", 0x0F00, {"\x1b[Z"}},
    {"Space", kSpace, {" "}},
    {"Ctrl-Break", 0x0000, {}},  // put in the buffer by the BIOS, never typed in a terminal
    {"Up", kUp, {"\x1b[A", "\x1bOA"}},
    {"Down", kDown, {"\x1b[B", "\x1bOB"}},
    {"Right", kRight, {"\x1b[C", "\x1bOC"}},
    {"Left", kLeft, {"\x1b[D", "\x1bOD"}},
    {"Home", kHome, {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~"}},
    {"End", kEnd, {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~"}},
    {"Insert", kInsert, {"\x1b[2~"}},
    {"Delete", kDelete, {"\x1b[3~"}},
    {"PgUp", kPgUp, {"\x1b[5~"}},
    {"PgDn", kPgDn, {"\x1b[6~"}},
    {"Ctrl-Left", kCtrlLeft, {"\x1b[1;5D", "\x1b[5D", "\x1bOd"}},
    {"Ctrl-Right", kCtrlRight, {"\x1b[1;5C", "\x1b[5C", "\x1bOc"}},
    {"Ctrl-Up", 0x8D00, {"\x1b[1;5A", "\x1bOa"}},
    {"Ctrl-Down", 0x9100, {"\x1b[1;5B", "\x1bOb"}},
    {"Ctrl-Home", 0x7700, {"\x1b[1;5H", "\x1b[7^"}},
    {"Ctrl-End", 0x7500, {"\x1b[1;5F", "\x1b[8^"}},
    {"Ctrl-PgUp", 0x8400, {"\x1b[5;5~", "\x1b[5^"}},
    {"Ctrl-PgDn", 0x7600, {"\x1b[6;5~", "\x1b[6^"}},
    {"F1", 0x3B00, {"\x1bOP", "\x1b[11~", "\x1b[[A"}},
    {"F2", 0x3C00, {"\x1bOQ", "\x1b[12~", "\x1b[[B"}},
    {"F3", 0x3D00, {"\x1bOR", "\x1b[13~", "\x1b[[C"}},
    {"F4", 0x3E00, {"\x1bOS", "\x1b[14~", "\x1b[[D"}},
    {"F5", 0x3F00, {"\x1b[15~", "\x1b[[E"}},
    {"F6", 0x4000, {"\x1b[17~"}},
    {"F7", 0x4100, {"\x1b[18~"}},
    {"F8", 0x4200, {"\x1b[19~"}},
    {"F9", 0x4300, {"\x1b[20~"}},
    {"F10", 0x4400, {"\x1b[21~"}},
    {"F11", 0x8500, {"\x1b[23~"}},
    {"F12", 0x8600, {"\x1b[24~"}},
    {"Alt-Backspace", 0x0E00, {"\x1b\x7f", "\x1b\x08"}},
    {"Alt-Enter", 0x1C00, {"\x1b\r"}},
    {"Ctrl-@", 0x0300, {std::string_view("\0", 1)}},
    {"Ctrl-\\", 0x2B1C, {"\x1c"}},
    {"Ctrl-]", 0x1B1D, {"\x1d"}},
    {"Ctrl-^", 0x071E, {"\x1e"}},
    {"Ctrl-_", 0x0C1F, {"\x1f"}},
};

// Alt+key of the typing area: the top row gives 78h-83h, the rest the
// key's own scan code; always character 0.
std::uint16_t alt_word(const TypingKey& k) {
    // "1" has scan code 02h: 02h + 76h = 78h, so Alt-1 is 7800h. Unshifted, Alt-2 would come out
    // as 0300h, the word of Ctrl-@.
    if (k.scan >= 0x02 && k.scan <= 0x0D) return std::uint16_t((k.scan + 0x76) << 8);
    return std::uint16_t(k.scan << 8);
}

// Finds the key by either of its characters, so the caller must keep c itself if the case matters.
// Null for space, control characters and anything beyond ASCII.
const TypingKey* typing_key_of(char c) {
    for (const TypingKey& k : kTypingKeys)
        if (k.plain == c || k.shifted == c) return &k;
    return nullptr;
}

// The table's views point into storage, so the two must live together. Moving a Built keeps the
// strings where they are; a copy's views would still point into the original.
struct Built {
    std::deque<std::string> storage;  // stable addresses for the views
    std::vector<KeyEntry> table;

    // A deque does not move its elements on push_back. In a vector, growth would move short
    // strings, whose characters lie inside the string object, and leave earlier views dangling.
    std::string_view keep(std::string s) {
        storage.push_back(std::move(s));
        return storage.back();
    }
};

Built build() {
    Built b;
    for (const NamedKey& n : kNamedKeys) {
        // Names and sequences here view string literals, which last for the whole run, so they
        // need no keep().
        KeyEntry e{n.name, n.word, {}};
        for (std::string_view s : n.sequences)
            if (!s.empty()) e.sequences.push_back(s);
        b.table.push_back(std::move(e));
    }
    for (const TypingKey& k : kTypingKeys) {
        if (k.plain == ' ') continue;
        const bool letter = std::isalpha(static_cast<unsigned char>(k.plain)) != 0;
        // "q" has scan code 10h and character 71h, giving 1071h; its shifted form below gives
        // 1051h.
        b.table.push_back({b.keep(std::string(1, k.plain)), std::uint16_t(k.scan << 8 | std::uint8_t(k.plain)),
                           {b.keep(std::string(1, k.plain))}});
        b.table.push_back({b.keep(std::string(1, k.shifted)),
                           std::uint16_t(k.scan << 8 | std::uint8_t(k.shifted)),
                           {b.keep(std::string(1, k.shifted))}});
        const char upper = letter ? char(std::toupper(static_cast<unsigned char>(k.plain))) : k.plain;
        KeyEntry alt{b.keep(std::string("Alt-") + upper), alt_word(k), {}};
        // Four byte forms lead to the one Alt entry, so Shift makes no difference: for Alt-Q they
        // are ESC q, ESC Q, F1h and D1h.
        alt.sequences.push_back(b.keep(std::string("\x1b") + k.plain));
        alt.sequences.push_back(b.keep(std::string("\x1b") + k.shifted));
        alt.sequences.push_back(b.keep(std::string(1, char(k.plain | 0x80))));
        alt.sequences.push_back(b.keep(std::string(1, char(k.shifted | 0x80))));
        b.table.push_back(std::move(alt));
        if (letter) {
            // Relies on the table holding letters in lower case as plain: "c" gives 3, so Ctrl-C
            // becomes 2E03h.
            const std::uint8_t code = std::uint8_t(k.plain - 'a' + 1);
            // Ctrl-H, Ctrl-I, Ctrl-J and Ctrl-M arrive as Backspace, Tab,
            // Ctrl-Enter and Enter: the terminal cannot tell them apart.
            if (code == 8 || code == 9 || code == 10 || code == 13) continue;
            b.table.push_back({b.keep(std::string("Ctrl-") + upper), std::uint16_t(k.scan << 8 | code),
                               {b.keep(std::string(1, char(code)))}});
        }
    }
    return b;
}

// Built on the first call and kept until the program ends, so views and references handed out stay
// valid, and a call during static initialisation works too.
const Built& built() {
    static const Built b = build();
    return b;
}

}  // namespace

const std::vector<KeyEntry>& key_table() { return built().table; }

// Takes either case, and digits or punctuation as well; 0 when no typing key bears the character,
// space included.
std::uint16_t alt(char letter) {
    const TypingKey* k = typing_key_of(letter);
    return k ? alt_word(*k) : 0;
}

std::uint16_t plain(char c) {
    if (c == ' ') return kSpace;
    const TypingKey* k = typing_key_of(c);
    // A character without a key keeps scan code 0. The cast to 8 bits stops sign extension: E9h
    // gives 00E9h, not FFE9h.
    return k ? std::uint16_t(k->scan << 8 | std::uint8_t(c)) : std::uint16_t(std::uint8_t(c));
}

// The result 0 also stands for Ctrl-Break, whose key word is 0.
std::uint16_t key_by_name(std::string_view name) {
    const auto& t = key_table();
    // The exact pass comes first because "a" and "A" are different keys.
    for (const KeyEntry& e : t)
        if (e.name == name) return e.word;
    // Single characters never reach the case-blind pass; longer names do, so "f1" finds F1 and
    // "alt-x" finds Alt-X.
    if (name.size() > 1) {
        auto same = [](std::string_view a, std::string_view b) {
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i)
                if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                    return false;
            return true;
        };
        for (const KeyEntry& e : t)
            if (e.name.size() > 1 && same(e.name, name)) return e.word;
    }
    return 0;
}

// Gives the first entry with this word, so 0 reads as "Ctrl-Break". The view is empty when no
// entry matches, as for 00E9h from plain().
std::string_view name_of_key(std::uint16_t word) {
    for (const KeyEntry& e : key_table())
        if (e.word == word) return e.name;
    return {};
}

}  // namespace kbd
