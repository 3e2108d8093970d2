// Reading the answers to the loader's two prompts: typed at the keyboard
// with echo, or taken line by line from a script.  Nothing is ever cut: an
// answer longer than its room is refused as a whole.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace chanload {

enum class AnswerEnd {
    kGiven,       // Enter, or a script line
    kCancelled,   // Esc or Ctrl-C; a script that ended before the answer
    kTooLong,     // more characters than the room allows
};

struct Answer {
    std::string text;   // UTF-8, as the operator typed it
    AnswerEnd end = AnswerEnd::kGiven;
};

// Typed at the text cursor: at most room characters are echoed; more may
// be typed (and rubbed out again) but make the answer too long.  typed is
// told the number of characters after every change.  Characters beyond
// ASCII arrive in code page 437 and are given back in UTF-8.
Answer type_answer(int room, const std::function<void(int typed)>& typed = {});

// One script line without its line end (CR LF or LF); longer than
// max_chars is too long, end of input before any character is a cancel.
Answer script_answer(std::FILE* in, int max_chars);

}  // namespace chanload
