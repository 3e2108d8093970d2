// The loader's run, screen after screen.  Text-cursor positions are 1-based
// over the whole screen, as the console calls count them.
#include "chanload/loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "chanload/channel_commands.h"
#include "chanload/log_file.h"
#include "chanload/screens.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pc/pc.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "serial/line_settings.h"

namespace chanload {

namespace {

constexpr int kInputBarWidth = 32;
constexpr int kBannerWidth = 65;
constexpr int kClosingColumn = 16;
constexpr int kClosingWidth = 48;
constexpr int kBarRow = 15;
constexpr int kCountRow = 16;
constexpr int kMessageRow = 18;
constexpr int kStartInputColumn = 53;   // after the start-channel prompt
constexpr int kLastChannel = 99;
constexpr char kBarDone = static_cast<char>(0xDB);
constexpr char kBarToDo = static_cast<char>(0xB0);

// ---------------------------------------------------------------- input

// One line of a script, at most kScriptLineChars characters (the rest of a
// longer line is skipped), without its line end.
std::string script_line(std::FILE* in) {
    std::string s;
    int c;
    while ((c = std::fgetc(in)) != EOF && c != '\n') {
        if (s.size() < static_cast<std::size_t>(kScriptLineChars)) s += static_cast<char>(c);
    }
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

// Reads one answer at the cursor: from the script (shown where the echo
// would be), or typed with echo, at most max_chars.
std::string read_answer(const LoaderIo& io, int max_chars) {
    if (io.lines_in) {
        std::string s = script_line(io.lines_in);
        std::string shown = s.substr(0, static_cast<std::size_t>(std::max(0, 80 - wherex())));
        cputs(shown.c_str());
        return s;
    }
    std::string buf(static_cast<std::size_t>(max_chars) + 1, '\0');
    int n = cgets_bounded(buf.data(), max_chars + 1);
    buf.resize(static_cast<std::size_t>(std::clamp(n, 0, max_chars)));
    return buf;
}

// Takes the waiting key's whole key word (BIOS function 0).
std::uint16_t take_key() {
    Regs r;
    r.ah() = 0x00;
    int16(r);
    return r.ax;
}

// ---------------------------------------------------------------- screens

void show_cannot_open(Screen& scr) {
    scr.clear();
    scr.text(21, 12, attr::kAlarm, text::kCannotOpen);
    scr.text(21, 13, attr::kAlarm, text::kAborted);
    scr.attribute(attr::kAfterAbort);
    scr.cursor(1, 1);
}

void show_banner(Screen& scr, std::string_view why) {
    const std::string blanks(kBannerWidth, ' ');
    scr.clear();
    scr.text(9, 10, attr::kAlarm, blanks);
    scr.text(9, 11, attr::kAlarm, why);
    scr.text(9, 12, attr::kAlarm, blanks);
    scr.cursor(1, 1);
    scr.normal();
}

std::string padded(std::string s, std::size_t width) {
    if (s.size() > width) s.resize(width);
    std::size_t left = (width - s.size()) / 2;
    return std::string(left, ' ') + s + std::string(width - s.size() - left, ' ');
}

// The progress below the closing screen's three lines: a bar and the count
// of channels whose bytes have all left the port.
void show_progress(Screen& scr, const PortOutput& out, int chosen) {
    int sent = out.channels_sent();
    int done = chosen == 0 ? kClosingWidth : sent * kClosingWidth / chosen;
    std::string bar(static_cast<std::size_t>(done), kBarDone);
    bar.append(static_cast<std::size_t>(kClosingWidth - done), kBarToDo);
    scr.text_quiet(kClosingColumn, kBarRow, attr::kPrompt, bar);
    std::string count = std::to_string(sent) + " of " + std::to_string(chosen) + " channels sent";
    scr.text_quiet(kClosingColumn, kCountRow, attr::kPrompt, padded(count, kClosingWidth));
}

void show_message(Screen& scr, int attribute, std::string_view first, std::string_view second = {}) {
    scr.text(kClosingColumn, kMessageRow, attribute, padded(std::string(first), kClosingWidth));
    scr.text(kClosingColumn, kMessageRow + 1, attribute, padded(std::string(second), kClosingWidth));
}

// Says how many channels did not go out, and why.  True when it said so.
bool show_failure(Screen& scr, const PortOutput& out, int chosen) {
    if (!out.stalled() && !out.port_failed()) return false;
    int missing = chosen - out.channels_sent();
    std::string why = out.port_failed() ? "THE SERIAL PORT COULD NOT BE USED"
                                        : "THE PORT TOOK NO BYTES FOR " +
                                              std::to_string((out.stall_limit_ms() + 999) / 1000) + " SECONDS";
    std::string what = chosen == 0 ? "THE POWER-ON COMMAND WAS NOT SENT"
                                   : std::to_string(missing) + " OF " + std::to_string(chosen) +
                                         " CHANNELS WERE NOT SENT";
    show_message(scr, attr::kAlarm, why, what);
    return true;
}

// ---------------------------------------------------------------- the port

// Opens the port named by r8init.in1 (COM1 when it is missing or names no
// port), with flow control.
void Init() {
    r8::indx.com = r8::read_port_index();
    r8::open_port(r8::indx.com, true);
}

// Closes the port.  The transmit side is flushed only when the loading
// gave up: after a full drain a flush could only throw away what the
// device itself still holds.
void Uninit(bool drained) {
    ComFlushRx();
    if (!drained) ComFlushTx();
    ComClose();
}

// Key pass-through: a received byte waiting is dropped, and only then a
// key waiting goes to the receiver as its character.
void pass_through(PortOutput& out) {
    if (ComLenRx() == 0) return;
    ComGetc();
    if (kbd::key_waiting()) out.put(static_cast<char>(take_key() & 0xFF));
}

// Sends every marked row into consecutive channels; stops early only when
// the port cannot take bytes.
void send_channels(const LogTables& t, ChannelCounter counter, PortOutput& out) {
    for (int i = 0; i < t.chosen; ++i) {
        pass_through(out);
        bool ok = true;
        for (const r8::Command& c : channel_commands(t.db[i], counter)) {
            CheckStatus();
            ok = out.put(c.text()) && ok;
        }
        CheckStatus();
        out.end_channel();
        counter.advance();
        if (!ok) return;
    }
}

// The closing screen, live while the bytes leave; the key (when one is
// waited for) is followed by the rest of the queue leaving, then the port
// closes.
int close_loading(const LoaderIo& io, Screen& scr, PortOutput& out, int chosen) {
    scr.clear();
    scr.text(kClosingColumn, 11, attr::kAlarmBlink, text::kLoading);
    scr.text(kClosingColumn, 12, attr::kAlarm, text::kPleaseWait);
    scr.text(kClosingColumn, 13, attr::kAlarm, text::kPressKey);
    scr.attribute(attr::kPrompt);

    bool failure_shown = false;
    auto refresh = [&] {
        out.watch();
        show_progress(scr, out, chosen);
        if (!failure_shown) failure_shown = show_failure(scr, out, chosen);
    };
    refresh();
    if (!io.lines_in) {
        while (!kbhit()) refresh();
        take_key();
    }
    bool failure_before_key = failure_shown;
    if (!out.drained() && !failure_shown) {
        show_message(scr, attr::kPrompt, "Sending the last commands, please wait ...");
        while (!out.drained() && !out.stalled() && !out.port_failed()) {
            pump::wait();
            refresh();
        }
        refresh();
        if (out.drained()) show_message(scr, attr::kNormal, "");
    }
    show_progress(scr, out, chosen);
    scr.plain_line(std::to_string(out.channels_sent()) + " of " + std::to_string(chosen) + " channels sent");
    if (failure_shown && !failure_before_key && !io.lines_in) {
        // The port gave up after the key: the operator reads why first.
        while (!kbhit()) refresh();
        take_key();
    }
    int rc = out.drained() ? kExitOk : kExitNotSent;
    scr.clear();
    Uninit(out.drained());
    return rc;
}

bool open_log(const std::string& name, std::FILE*& f) {
    f = std::fopen(name.c_str(), "r");
    if (!f) return false;
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        f = nullptr;
        return false;
    }
    return true;
}

}  // namespace

int parse_start_channel(std::string_view typed) {
    constexpr long kBound = 100000;
    std::size_t i = 0;
    while (i < typed.size() && (typed[i] == ' ' || typed[i] == '\t')) ++i;
    bool negative = false;
    if (i < typed.size() && (typed[i] == '+' || typed[i] == '-')) negative = typed[i++] == '-';
    long v = 0;
    for (; i < typed.size() && typed[i] >= '0' && typed[i] <= '9'; ++i) {
        v = std::min(kBound, v * 10 + (typed[i] - '0'));
    }
    return static_cast<int>(negative ? -v : v);
}

int run_loader(const LoaderIo& io) {
    Screen scr(io.plain_out);
    auto tables = std::make_unique<LogTables>();
    LogTables& t = *tables;

    // 1. The file.
    scr.clear();
    scr.text(11, 12, attr::kPrompt, text::kAskFile);
    scr.text(11, 13, attr::kPrompt, text::kAskFileLimit);
    scr.text(11, 14, attr::kPrompt, text::kAskFileExample);
    scr.text_quiet(kNameFirstColumn, 15, attr::kInputBar, std::string(kInputBarWidth, ' '));
    scr.cursor(kNameFirstColumn, 15);
    std::string name = read_answer(io, kNameChars);
    scr.normal();
    std::FILE* f = nullptr;
    if (!open_log(name, f)) {
        show_cannot_open(scr);
        return kExitOk;
    }

    // 2. Reading and selecting.
    ReadOutcome outcome = read_log(f, t);
    std::fclose(f);
    switch (outcome) {
    case ReadOutcome::kOk: break;
    case ReadOutcome::kTooManyRows: show_banner(scr, text::kTooManyRows); return kExitOk;
    case ReadOutcome::kTooManyMarks: show_banner(scr, text::kTooManyMarks); return kExitOk;
    case ReadOutcome::kReadError: show_cannot_open(scr); return kExitOk;
    }

    // 3. The start channel; with exactly 100 rows only channel 00 fits.
    ChannelCounter counter;
    if (t.chosen < kMaxChosen) {
        scr.clear();
        scr.normal();
        char line[64];
        std::snprintf(line, sizeof line, "\n\n\n\n\n\n\n\t\tYou have chosen %3d channels.\n", t.chosen);
        scr.stream(line);
        scr.stream("\n\t\tChannel number to start loading at: ");
        scr.flush();
        int start = parse_start_channel(read_answer(io, 80 - kStartInputColumn));
        scr.normal();
        if (start < 0 || t.chosen + start - 1 > kLastChannel) {
            scr.clear();
            scr.stream("\n\n\n\n\n\n\t\t\tDATA OVERRUN");
            scr.stream("\n\n\n\n\n\n\n\t\t\tUNABLE TO LOAD MEMORY CHANNELS");
            scr.flush();
            return kExitOk;
        }
        scr.clear();
        counter.tens = start / 10;
        counter.units = start % 10;
    }

    // 4. The port and the power.
    Init();
    PortOutput out(cport::chars_per_second(r8::baud, r8::mode), io.stall_limit_ms);
    out.put(r8::cmd::power(r8::cmd::power_arg::kOn).text());

    // 5. The channels.
    send_channels(t, counter, out);

    // 6. The closing screen.
    return close_loading(io, scr, out, t.chosen);
}

}  // namespace chanload
