// The keyboard's line entry and the script's line reader.
#include "chanload/answer_input.h"

#include <cstdint>
#include <vector>

#include "pc/console.h"
#include "pc/cp437.h"
#include "pc/keyboard.h"

namespace chanload {

namespace {

constexpr std::uint8_t kCtrlC = 0x03;
constexpr std::uint8_t kBackspaceChar = 0x08;
constexpr std::uint8_t kEnterChar = 0x0D;
constexpr std::uint8_t kEscChar = 0x1B;
constexpr std::uint8_t kDel = 0x7F;
// 0xE0 is also a printable code page 437 character, so type_answer drops it only when the scan
// code is not 0; with scan code 0 it is kept as text.
constexpr std::uint8_t kGreyKey = 0xE0;   // character of the enhanced keyboard's grey keys

// The UTF-8 of one typed code page 437 character.
std::string utf8_of(std::uint8_t ch) {
    std::string s;
    cp437::append_utf8(s, ch < 0x80 ? static_cast<char32_t>(ch) : cp437::to_unicode(ch));
    return s;
}

}  // namespace

// Each typed character is kept as its own UTF-8 string, so Backspace takes off one whole character
// and chars.size() counts screen columns, not bytes.
Answer type_answer(int room, const std::function<void(int typed)>& typed) {
    const int first_col = wherex();
    const int row = wherey();
    std::vector<std::string> chars;   // one UTF-8 sequence per typed character
    for (;;) {
        const std::uint16_t word = kbd::read_key();
        const auto ch = static_cast<std::uint8_t>(word & 0xFF);
        const int scan = word >> 8;
        if (ch == kEnterChar) break;
        if (ch == kEscChar || ch == kCtrlC) return {{}, AnswerEnd::kCancelled};
        if (ch == kBackspaceChar) {
            if (chars.empty()) continue;
            chars.pop_back();
            const int n = static_cast<int>(chars.size());
            // Only the first room characters were echoed. With room 5 and seven typed, rubbing out
            // one leaves n = 6 and nothing to erase; at n = 4 the fifth cell is blanked.
            if (n < room) {
                gotoxy(first_col + n, row);
                putch(' ');
                gotoxy(first_col + n, row);
            }
            if (typed) typed(n);
            continue;
        }
        // Keys without a character, control characters: not part of a line.
        if (ch == 0 || (ch == kGreyKey && scan != 0) || ch < 0x20 || ch == kDel) continue;
        const int n = static_cast<int>(chars.size());
        if (n < room) {
            gotoxy(first_col + n, row);
            putch(ch);
        }
        chars.push_back(utf8_of(ch));
        if (typed) typed(n + 1);
    }
    Answer a;
    for (const std::string& c : chars) a.text += c;
    // Judged only at Enter, so a line that was too long and then rubbed out to fit is accepted.
    if (static_cast<int>(chars.size()) > room) a.end = AnswerEnd::kTooLong;
    return a;
}

// max_chars counts bytes here, where type_answer counts characters.
Answer script_answer(std::FILE* in, int max_chars) {
    Answer a;
    int c;
    bool any = false, long_line = false;
    while ((c = std::fgetc(in)) != EOF) {
        any = true;
        if (c == '\n') break;
        // One byte more than max_chars is kept to leave room for a CR: with 4, "ABCD" CR LF stores
        // five bytes and is cut back to four below. An overlong line is still read to its LF, so
        // the next call starts on the next line.
        if (static_cast<int>(a.text.size()) < max_chars + 1) a.text += static_cast<char>(c);
        else long_line = true;
    }
    // An empty line is not a cancel: its LF sets any, and the answer is given with empty text.
    if (!any) return {{}, AnswerEnd::kCancelled};
    if (!a.text.empty() && a.text.back() == '\r') a.text.pop_back();
    if (long_line || static_cast<int>(a.text.size()) > max_chars) a.end = AnswerEnd::kTooLong;
    return a;
}

}  // namespace chanload
