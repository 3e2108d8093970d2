// The loader's run, screen after screen.  Text-cursor positions are 1-based
// over the whole screen, as the console calls count them.
#include "chanload/loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "chanload/answer_input.h"
#include "chanload/channel_commands.h"
#include "chanload/csv_file.h"
#include "chanload/log_file.h"
#include "chanload/screens.h"
#include "chanload/setting_fields.h"
#include "chanload/verify.h"
#include "link/channel_names.h"
#include "link/check_status.h"
#include "link/commands.h"
#include "link/port_table.h"
#include "link/regular_file.h"
#include "pc/console.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "serial/cport.h"
#include "serial/line_settings.h"

namespace chanload {

namespace {

constexpr int kInputBarWidth = 32;
constexpr int kBannerColumn = 9;
constexpr int kBannerWidth = 65;
constexpr int kBoxColumn = 21;
constexpr int kClosingColumn = 16;
constexpr int kClosingWidth = 48;
constexpr int kNoteRow = 9;
constexpr int kBarRow = 15;
constexpr int kCountRow = 16;
constexpr int kNameWarningColumn = 11;
constexpr int kNameWarningRow = 17;
constexpr int kMessageRow = 18;
constexpr int kCheckBarRow = 21;
constexpr int kCheckCountRow = 22;
constexpr int kResultRow = 24;
constexpr int kStartInputColumn = 53;   // after the start-channel prompt
constexpr int kLastChannel = 99;

// The differences' own screen: a title, a page of lines, a footer.
constexpr int kListFirstRow = 3;
constexpr int kListRows = 19;
constexpr int kListWidth = 78;
constexpr int kListColumn = 2;

// ---------------------------------------------------------------- screens

// The red two-line box of an abort: nothing was read or sent.
void show_abort(Screen& scr, std::string_view first, std::string_view third = {}) {
    scr.clear();
    scr.text(kBoxColumn, 12, attr::kAlarm, first);
    scr.text(kBoxColumn, 13, attr::kAlarm, text::kAborted);
    if (!third.empty()) scr.text(kBoxColumn, 14, attr::kAlarm, third);
    scr.attribute(attr::kAfterAbort);
    scr.cursor(1, 1);
}

void show_banner(Screen& scr, std::string_view why) {
    const std::string blanks(kBannerWidth, ' ');
    scr.clear();
    scr.text(kBannerColumn, 10, attr::kAlarm, blanks);
    scr.text(kBannerColumn, 11, attr::kAlarm, why);
    scr.text(kBannerColumn, 12, attr::kAlarm, blanks);
    scr.cursor(1, 1);
    scr.normal();
}

// Three centred lines in the red banner: the file was refused as a whole.
void show_refusal(Screen& scr, const std::string& first, const std::string& second) {
    scr.clear();
    scr.text(kBannerColumn, 10, attr::kAlarm, centred(first, kBannerWidth));
    scr.text(kBannerColumn, 11, attr::kAlarm, centred(second, kBannerWidth));
    scr.text(kBannerColumn, 12, attr::kAlarm, centred("NOTHING WAS SENT TO THE RECEIVER", kBannerWidth));
    scr.cursor(1, 1);
    scr.normal();
}

// Characters of the row as the screens can show them.
std::string shown(std::string s) {
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return s;
}

// A marked row that cannot be loaded: which line, and what is wrong with it.
void show_bad_row(Screen& scr, const LogTables& t, const RowCheck& bad) {
    const DbRow& d = t.db[static_cast<std::size_t>(bad.index)];
    std::string what;
    if (bad.fault == RowFault::kTooShort) {
        what = "IT ENDS BEFORE COLUMN 53, WHERE A MARKED LINE'S SETTINGS END";
    } else if (bad.fault == RowFault::kBadSetting) {
        const SettingField& f = kSettingFields[static_cast<std::size_t>(bad.setting)];
        what = "ITS " + std::string(f.name) + " (COLUMN " + std::to_string(kFirstTaken + f.pos) + ") \"" +
               shown(std::string(1, d[static_cast<std::size_t>(f.pos)])) + "\" IS NONE OF " + letters_shown(f);
    } else if (bad.fault == RowFault::kUntunableFrequency) {
        char range[32];
        std::snprintf(range, sizeof range, "%02u.%05u-%02u.%05u", kLowestFrequency10Hz / 100000,
                      kLowestFrequency10Hz % 100000, kHighestFrequency10Hz / 100000, kHighestFrequency10Hz % 100000);
        what = "ITS FREQUENCY (COLUMN " + std::to_string(kFirstTaken + db_pos::kFreq) + ") \"" +
               std::string(d.data() + db_pos::kFreq, db_pos::kFreqChars) + "\" IS NOT IN " + range;
    } else {
        what = "ITS FREQUENCY \"" + shown(std::string(d.data() + db_pos::kFreq, db_pos::kFreqChars)) +
               "\" IS NOT LIKE \"14.23000\" OR \" 7.05000\"";
    }
    show_refusal(scr, "LINE " + std::to_string(bad.line) + " OF THE FILE CANNOT BE LOADED:", what);
}

// Lines after a Ctrl-Z are not read; the operator hears of it.
std::string ctrl_z_note(const LogTables& t) {
    if (t.lines_after_ctrl_z == 0) return {};
    const int n = t.lines_after_ctrl_z;
    return "Ctrl-Z ends the file in line " + std::to_string(t.ctrl_z_line) + ": " + std::to_string(n) +
           (n == 1 ? " more line was" : " more lines were") + " not read.";
}

// The closing screen's bars.
void closing_bar(Screen& scr, int row, int done, int total) {
    show_bar(scr, kClosingColumn, row, kClosingWidth, done, total);
}

// The progress below the closing screen's three lines: a bar and the count
// of channels whose bytes have all left the port.
void show_progress(Screen& scr, const PortOutput& out, int chosen) {
    int sent = out.channels_sent();
    closing_bar(scr, kBarRow, sent, chosen);
    std::string count = std::to_string(sent) + " of " + std::to_string(chosen) + " channels sent";
    scr.text_quiet(kClosingColumn, kCountRow, attr::kPrompt, centred(count, kClosingWidth));
}

void show_message(Screen& scr, int attribute, std::string_view first, std::string_view second = {}) {
    scr.text(kClosingColumn, kMessageRow, attribute, centred(first, kClosingWidth));
    scr.text(kClosingColumn, kMessageRow + 1, attribute, centred(second, kClosingWidth));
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
    if (r8::open_port(r8::indx.com, true) != 0) {
        // Not used: nothing leaves, and the closing screen's stall says
        // how many channels were not sent.
    }
}

// Closes the port.  The transmit side is flushed only when the loading
// gave up: after a full drain a flush could only throw away what the
// device itself still holds.
void Uninit(bool drained) {
    ComFlushRx();
    if (!drained) ComFlushTx();
    r8::close_port();
}

// Sends every marked row into consecutive channels; stops early only when
// the port cannot take bytes.  No key is looked at: a key's byte would run
// into the next command and spoil a channel.
void send_channels(const LogTables& t, ChannelCounter counter, PortOutput& out) {
    for (int i = 0; i < t.chosen; ++i) {
        if (t.own_channels) {
            const int n = t.db_channel[static_cast<std::size_t>(i)];
            counter = {n / 10, n % 10};
        }
        bool ok = true;
        for (const r8::Command& c : channel_commands(t.db[static_cast<std::size_t>(i)], counter)) {
            if (c.size() == 0) continue;
            CheckStatus();
            ok = out.put(c.text()) && ok;
        }
        CheckStatus();
        out.end_channel();
        counter.advance();
        if (!ok) return;
    }
}

// ---------------------------------------------------------------- verification

// What the verification found for one channel, as one text.
struct Finding {
    std::string head;                 // "CHANNEL 07 (LINE 13):"
    std::vector<std::string> items;   // what differs or was not verified, one text each
    bool differs = false;             // a field differs or the channel did not answer
};

std::vector<Finding> findings_of(const LogTables& t, const std::vector<ChannelAnswer>& answers) {
    std::vector<Finding> out;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        const ChannelAnswer& a = answers[i];
        char head[48];
        std::snprintf(head, sizeof head, "CHANNEL %02d (LINE %d):", a.channel, t.db_line[i]);
        Finding f{head, {}};
        if (!a.answered) {
            f.items.emplace_back("NO ANSWER");
        } else if (a.other_channel()) {
            f.items.push_back("THE RECEIVER SHOWED CHANNEL " + a.record.substr(1, 2) + " INSTEAD");
        } else {
            for (const FieldDiff& d : compare_channel(t.db[i], a.status)) f.items.push_back(describe(d));
        }
        f.differs = !f.items.empty();
        if (a.answered && !a.other_channel()) {
            if (auto unseen = not_compared(t.db[i], a.status); !unseen.empty())
                f.items.push_back(describe_not_compared(unseen));
        }
        if (!f.items.empty()) out.push_back(std::move(f));
    }
    return out;
}

// The count of channels that differ, and of those only not verified in
// full: "2 OF 5 CHANNELS DIFFER FROM THE FILE", "1 OF 5 CHANNELS COULD NOT
// BE VERIFIED", or both at once.
std::string differ_summary(const std::vector<Finding>& findings, int chosen) {
    const auto differing = std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.differs; });
    const auto unverified = static_cast<std::ptrdiff_t>(findings.size()) - differing;
    const std::string of = " OF " + std::to_string(chosen) + " CHANNELS ";
    if (unverified == 0) return std::to_string(differing) + of + "DIFFER FROM THE FILE";
    if (differing == 0) return std::to_string(unverified) + of + "COULD NOT BE VERIFIED";
    return std::to_string(differing) + of + "DIFFER, " + std::to_string(unverified) + " NOT VERIFIED";
}

// The findings laid out in lines of the list's width; an item never breaks,
// and a channel's further lines are indented.
std::vector<std::string> list_lines(const std::vector<Finding>& findings) {
    std::vector<std::string> lines;
    for (const Finding& f : findings) {
        std::string line = f.head;
        for (std::size_t i = 0; i < f.items.size(); ++i) {
            std::string item = f.items[i] + (i + 1 < f.items.size() ? ";" : "");
            if (line.size() + 1 + item.size() > static_cast<std::size_t>(kListWidth)) {
                lines.push_back(line);
                line = "    ";
            } else {
                line += ' ';
            }
            line += item;
        }
        lines.push_back(line);
    }
    return lines;
}

// The differences, a page at a time; PgDn and PgUp turn the pages, any
// other key ends.  The plain lines carry the whole list at once.
void show_differences(const LoaderIo& io, Screen& scr, const std::vector<Finding>& findings, int chosen) {
    for (const Finding& f : findings) {
        std::string all = f.head;
        for (std::size_t i = 0; i < f.items.size(); ++i) all += (i ? "; " : " ") + f.items[i];
        scr.plain_line(all);
    }
    scr.plain_line(differ_summary(findings, chosen));
    const std::vector<std::string> lines = list_lines(findings);
    const int pages = std::max(1, (static_cast<int>(lines.size()) + kListRows - 1) / kListRows);
    for (int page = 0;;) {
        scr.clear();
        const bool all_differ = std::all_of(findings.begin(), findings.end(), [](const Finding& f) { return f.differs; });
        scr.text_quiet(kListColumn, 1, attr::kAlarm,
                       centred(all_differ ? "THESE CHANNELS DO NOT HOLD WHAT THE FILE ASKED FOR"
                                          : "THESE CHANNELS COULD NOT BE VERIFIED IN FULL",
                               kListWidth));
        for (int r = 0; r < kListRows; ++r) {
            std::size_t i = static_cast<std::size_t>(page * kListRows + r);
            if (i < lines.size()) scr.text_quiet(kListColumn, kListFirstRow + r, attr::kPrompt, lines[i]);
        }
        scr.text_quiet(kListColumn, kResultRow, attr::kAlarm,
                       centred(differ_summary(findings, chosen), kListWidth));
        std::string footer = pages > 1 ? "PAGE " + std::to_string(page + 1) + " OF " + std::to_string(pages) +
                                             ": PgDn AND PgUp TURN THE PAGES, ANY OTHER KEY ENDS"
                                       : "PRESS ANY KEY TO END";
        scr.text_quiet(kListColumn, 25, attr::kPrompt, centred(footer, kListWidth));
        scr.cursor(1, 1);
        if (io.lines_in) return;
        const std::uint16_t k = kbd::read_key();
        if (k == kbd::kPgDn && page + 1 < pages) ++page;
        else if (k == kbd::kPgUp && page > 0) --page;
        else if (k != kbd::kPgDn && k != kbd::kPgUp) return;
    }
}

// ---------------------------------------------------------------- the closing screen

// The closing screen, live while the bytes leave and the channels are read
// back; the key (when one is waited for) may come at any time, and the
// program ends once everything is done.  Returns the exit code.
// `note_said`: the count screen has told of lines after a Ctrl-Z already,
// so the plain lines do not say it twice.
int close_loading(const LoaderIo& io, Screen& scr, PortOutput& out, const LogTables& t, ChannelCounter first,
                  bool note_said) {
    const int chosen = t.chosen;
    scr.clear();
    if (std::string note = ctrl_z_note(t); !note.empty()) {
        if (note_said) scr.text_quiet(1, kNoteRow, attr::kPrompt, centred(note, 80));
        else scr.text(1, kNoteRow, attr::kPrompt, centred(note, 80));
    }
    scr.text(kClosingColumn, 11, attr::kAlarmBlink, text::kLoading);
    scr.text(kClosingColumn, 12, attr::kAlarm, text::kPleaseWait);
    scr.text(kClosingColumn, 13, attr::kAlarm, text::kPressKey);
    scr.attribute(attr::kPrompt);

    const bool keyboard = io.lines_in == nullptr;
    bool key_taken = false;
    bool failure_shown = false;
    bool waiting_shown = false;
    // A key taken while work goes on only says: end when done.
    auto take_key_if_any = [&] {
        if (!keyboard || key_taken || !kbd::key_ready()) return;
        kbd::read_key();
        key_taken = true;
    };
    auto refresh = [&] {
        out.watch();
        show_progress(scr, out, chosen);
        if (!failure_shown) failure_shown = show_failure(scr, out, chosen);
    };
    refresh();
    // The acknowledgements are not read while the channels go out: they
    // may gather in the driver instead of waking the program for each.
    ComGatherRx(kProgressMs);
    while (!out.drained() && !out.stalled() && !out.port_failed()) {
        take_key_if_any();
        if ((key_taken || !keyboard) && !waiting_shown) {
            show_message(scr, attr::kPrompt, "Sending the last commands, please wait ...");
            waiting_shown = true;
        }
        pump::wait(kProgressMs);
        refresh();
    }
    ComGatherRx(0);
    refresh();
    if (waiting_shown && out.drained()) show_message(scr, attr::kNormal, "");
    show_progress(scr, out, chosen);
    scr.plain_line(std::to_string(out.channels_sent()) + " of " + std::to_string(chosen) + " channels sent");

    int rc = out.drained() ? kExitOk : kExitNotLoaded;
    bool message = failure_shown;
    std::vector<Finding> findings;
    if (out.drained() && io.verify && chosen > 0) {
        std::vector<int> channels;
        ChannelCounter c = first;
        for (int i = 0; i < chosen; ++i, c.advance())
            channels.push_back(t.own_channels ? t.db_channel[static_cast<std::size_t>(i)] : c.tens * 10 + c.units);
        auto checked = [&](int n) {
            closing_bar(scr, kCheckBarRow, n, chosen);
            scr.text_quiet(kClosingColumn, kCheckCountRow, attr::kPrompt,
                           centred(std::to_string(n) + " of " + std::to_string(chosen) + " channels checked", kClosingWidth));
            take_key_if_any();
        };
        scr.plain_line("Reading the channels back ...");
        checked(0);
        ReadOptions ro;
        ro.timeout_ms = io.record_timeout_ms;
        ro.progress = checked;
        // A channel that stays silent is asked once more before it is
        // reported: a machine too busy to run the line for two seconds
        // must not make a stored channel look lost.
        ro.attempts = 2;
        const std::vector<ChannelAnswer> answers = read_channels(out, channels, ro);
        // "F" CR leaves before the port closes.
        while (!out.drained() && !out.stalled() && !out.port_failed()) {
            pump::wait(kLineLookMs);
            out.watch();
        }
        findings = findings_of(t, answers);
        message = true;
        if (findings.empty()) {
            std::string verified = std::to_string(chosen) + " OF " + std::to_string(chosen) + " CHANNELS VERIFIED";
            scr.text(kClosingColumn, kResultRow, attr::kVerified, centred(verified, kClosingWidth));
        } else {
            rc = kExitNotLoaded;
            scr.text_quiet(kClosingColumn, kResultRow, attr::kAlarm,
                           centred(differ_summary(findings, chosen), kClosingWidth));
        }
    }

    if (!findings.empty()) {
        show_differences(io, scr, findings, chosen);
    } else if (keyboard && (!key_taken || (failure_shown && waiting_shown))) {
        // The operator reads the end (or, when the port gave up after the
        // key, why) before the program ends.
        while (!kbd::wait_key(50)) refresh();
        kbd::read_key();
    }
    // A screen that only said "loading" goes; one with a result stays for
    // the terminal to keep.
    if (!message) scr.clear();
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

// A spreadsheet's rows into the tables and its names into CHANNEL.NAM;
// false, the refusal shown, when a row or the names cannot be kept.
bool read_spreadsheet(Screen& scr, const std::string& name, LogTables& t) {
    const r8::FileText file = r8::read_regular_file(name, kCsvMaxBytes);
    if (!file.ok) {
        show_abort(scr, text::kCannotOpen);
        return false;
    }
    const CsvRead csv = read_channels_csv(file.text);
    if (csv.fault.row != 0) {
        show_refusal(scr, "ROW " + std::to_string(csv.fault.row) + " OF THE FILE CANNOT BE LOADED:",
                     fault_text(csv.fault));
        return false;
    }
    put_in_tables(csv, t);
    if (!csv.names_given) return true;
    r8::ChannelNamesRead kept = r8::read_channel_names(r8::kChannelNamesFile);
    std::string why = kept.why;
    if (kept.ok) merge_names(csv, kept.names);
    if (!kept.ok || !r8::write_channel_names(r8::kChannelNamesFile, kept.names, &why)) {
        show_refusal(scr, std::string("THE NAMES CANNOT BE KEPT IN ") + r8::kChannelNamesFile + ":", why);
        return false;
    }
    return true;
}

// One answer at the cursor: from the script (shown where the echo would
// be), or typed with echo in the room up to the end of the row.
Answer read_answer(const LoaderIo& io, Screen& scr, int room, bool warn_too_long) {
    if (io.lines_in) {
        Answer a = script_answer(io.lines_in, kScriptLineChars);
        if (a.end == AnswerEnd::kGiven) {
            std::string shown = a.text.substr(0, static_cast<std::size_t>(std::max(0, 80 - wherex())));
            cputs(shown.c_str());
        }
        return a;
    }
    bool warned = false;
    const int col = wherex(), row = wherey(), attribute = scr.current();
    auto typed = [&](int n) {
        if (!warn_too_long || (n > room) == warned) return;
        warned = n > room;
        scr.text_quiet(kNameWarningColumn, kNameWarningRow, warned ? attr::kAlarm : attr::kNormal,
                       warned ? text::kNameTooLongWarning : std::string(text::kNameTooLongWarning.size(), ' '));
        scr.attribute(attribute);
        scr.cursor(col + std::min(n, room), row);
    };
    return type_answer(room, typed);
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
    Answer name = read_answer(io, scr, kNameChars, true);
    scr.normal();
    if (name.end == AnswerEnd::kCancelled) {
        show_abort(scr, text::kNothingLoaded);
        return kExitNotLoaded;
    }
    if (name.end == AnswerEnd::kTooLong) {
        show_abort(scr, text::kNameTooLong, io.lines_in ? text::kScriptLineRoom : text::kNameRoom);
        return kExitNotLoaded;
    }
    std::FILE* f = nullptr;
    const bool sheet = is_csv_name(name.text);
    if (sheet) {
        if (!read_spreadsheet(scr, name.text, t)) return kExitNotLoaded;
    } else if (!open_log(name.text, f)) {
        show_abort(scr, text::kCannotOpen);
        return kExitNotLoaded;
    }

    // 2. Reading and selecting, and every marked row checked.
    ReadOutcome outcome = sheet ? ReadOutcome::kOk : read_log(f, t);
    if (f) std::fclose(f);
    switch (outcome) {
    case ReadOutcome::kOk: break;
    case ReadOutcome::kTooManyRows: show_banner(scr, text::kTooManyRows); return kExitNotLoaded;
    case ReadOutcome::kTooManyMarks: show_banner(scr, text::kTooManyMarks); return kExitNotLoaded;
    case ReadOutcome::kReadError: show_abort(scr, text::kCannotOpen); return kExitNotLoaded;
    }
    if (RowCheck bad = check_marked_rows(t); bad.fault != RowFault::kNone) {
        show_bad_row(scr, t, bad);
        return kExitNotLoaded;
    }
    if (t.chosen == 0) {
        show_refusal(scr, "NO LINE OF THE FILE IS MARKED WITH A \"+\" IN COLUMN 22", "THERE IS NOTHING TO LOAD");
        return kExitNotLoaded;
    }

    // 3. The start channel; with exactly 100 rows only channel 00 fits, and
    // a spreadsheet's rows name their own.
    ChannelCounter counter;
    const bool start_asked = t.chosen < kMaxChosen && !t.own_channels;
    if (start_asked) {
        scr.clear();
        scr.normal();
        char line[64];
        std::snprintf(line, sizeof line, "\n\n\n\n\n\n\n\t\tYou have chosen %3d channels.\n", t.chosen);
        scr.stream(line);
        scr.stream("\n\t\tChannel number to start loading at: ");
        scr.flush();
        const int col = wherex(), row = wherey();
        if (std::string note = ctrl_z_note(t); !note.empty()) {
            scr.text(17, 12, attr::kNormal, note);
            scr.cursor(col, row);
        }
        Answer start_answer = read_answer(io, scr, 80 - kStartInputColumn, false);
        scr.normal();
        if (start_answer.end == AnswerEnd::kCancelled) {
            show_abort(scr, text::kNothingLoaded);
            return kExitNotLoaded;
        }
        int start = start_answer.end == AnswerEnd::kTooLong ? -1 : parse_start_channel(start_answer.text);
        if (start < 0 || t.chosen + start - 1 > kLastChannel) {
            scr.clear();
            scr.stream("\n\n\n\n\n\n\t\t\tDATA OVERRUN");
            scr.stream("\n\n\n\n\n\n\n\t\t\tUNABLE TO LOAD MEMORY CHANNELS");
            scr.flush();
            return kExitNotLoaded;
        }
        scr.clear();
        counter.tens = start / 10;
        counter.units = start % 10;
    }

    // 4. The port and the power.  Keys typed so far were answers or slips;
    // none of them may reach the receiver.
    kbd::discard_keys();
    Init();
    PortOutput out(cport::chars_per_second(r8::baud, r8::kLineControl), io.stall_limit_ms);
    out.put(r8::cmd::set(r8::Power::kOn).text());

    // 5. The channels.
    send_channels(t, counter, out);

    // 6. The closing screen, with the verification.
    return close_loading(io, scr, out, t, counter, start_asked);
}

}  // namespace chanload
