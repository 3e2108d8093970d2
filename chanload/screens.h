// The loader's screens.  Every text goes into the screen device at its
// text-cursor position (1-based, over the whole screen) with its attribute;
// when standard output is not a terminal, each text is also written there
// as a plain line, so scripts can read what the operator would see.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace chanload {

// Attributes of the loader's screens.
namespace attr {
inline constexpr int kPrompt = 0x1E;      // yellow on blue
inline constexpr int kInputBar = 0xF0;    // black on light grey, blink bit set
inline constexpr int kAlarm = 0x4F;       // bright white on red
inline constexpr int kAlarmBlink = 0xCF;  // bright white on red, blinking
inline constexpr int kAfterAbort = 0x1F;  // bright white on blue
inline constexpr int kVerified = 0x2F;    // bright white on green
inline constexpr int kNormal = 0x07;      // what the console shows as standard output
}  // namespace attr

class Screen {
  public:
    // plain: where the plain lines go (null: nowhere).
    explicit Screen(std::FILE* plain) : plain_(plain) {}

    void clear();
    // Writes text at (col, row) in the attribute; the cursor ends after it.
    void text(int col, int row, int attribute, std::string_view s);
    // The same on the device only (bars, progress that changes in place).
    void text_quiet(int col, int row, int attribute, std::string_view s);
    // Writes text as a console's standard output does, from the cursor: LF
    // goes to column 1 of the next row, a tab to the next multiple of 8.
    void stream(std::string_view s);
    void cursor(int col, int row);
    void attribute(int a);
    void normal();
    // The attribute of the next text.
    int current() const { return current_; }
    // A plain line only (scripts), nothing on the device.
    void plain_line(std::string_view s);
    // Ends the console stream's current plain line (before reading input).
    void flush();

  private:
    std::FILE* plain_;
    std::string pending_;   // plain text of the console stream's current line
    int current_ = attr::kNormal;
};

// A progress bar of `width` cells at (col, row), done of total filled
// (all of it when total is 0); on the device only.
void show_bar(Screen& scr, int col, int row, int width, int done, int total);

// s centred in `width` cells, cut to them when longer; an odd space over
// goes to the right.
std::string centred(std::string_view s, std::size_t width);

// The fixed texts, exactly as the operator sees them.
namespace text {
inline constexpr std::string_view kAskFile = "ENTER THE NAME AND PATH OF THE FILE YOU WANT TO LOAD: ";
inline constexpr std::string_view kAskFileLimit = "       (Do not exceed 31 charecters total)  ";
inline constexpr std::string_view kAskFileExample = "       --Example:  C:\\DRAKE\\R8MEMORY.DAT--  ";
inline constexpr std::string_view kCannotOpen = "    Cannot open the file       ";
inline constexpr std::string_view kAborted = "  PROGRAM ABORTED NORMALLY     ";
inline constexpr std::string_view kTooManyRows =
    " PROGRAM TERMINATED DUE TO INPUT FILE HAVING MORE THAN 500 LINES ";
inline constexpr std::string_view kTooManyMarks =
    " PROGRAM TERMINATED: MORE THAN 100 LINES ARE MARKED WITH A PLUS  ";
inline constexpr std::string_view kNameTooLong = "  The file name is too long    ";
inline constexpr std::string_view kNameRoom = "  (at most 60 characters fit)  ";
inline constexpr std::string_view kScriptLineRoom = "  (at most 4095 characters)    ";
inline constexpr std::string_view kNothingLoaded = "    Nothing was loaded         ";
inline constexpr std::string_view kNameTooLongWarning = "THE NAME IS LONGER THAN 60 CHARACTERS: IT WILL NOT BE OPENED";
inline constexpr std::string_view kLoading = "        THE MEMORY CHANNELS ARE BEING LOADED    ";
inline constexpr std::string_view kPleaseWait = "    Please wait until the radio stops updating  ";
inline constexpr std::string_view kPressKey = "          then PRESS ANY KEY TO CONTINUE.       ";
}  // namespace text

}  // namespace chanload
