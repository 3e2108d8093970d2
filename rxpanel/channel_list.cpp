// F5's list of the memory channels.  The box covers most of the panel, so
// records that come while it is open are kept, and the receiver's state as
// it was before the reading is drawn as it closes.
//
// Coordinates: screen positions for the box; window positions (the frame
// included) inside it.
#include "channel_list.h"
#include "list_box.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "key_pass_through.h"
#include "panel.h"
#include "record_follow.h"
#include "record_wait.h"
#include "status_poll.h"
#include "link/commands.h"
#include "net/shared_line.h"
#include "pc/keyboard.h"
#include "pump/pump.h"
#include "winlib/winlib.h"

using namespace winlib;

namespace rxpanel {

namespace {

using list_box::kFirstItemRow;
using list_box::kItemRows;
using list_box::kStateRow;
using list_box::kTextCol;
constexpr int kNoteRow = kFirstItemRow + kItemRows;  // the list's last row

constexpr const char* kTitle = " MEMORY CHANNELS ";
// The recalled channel's name in memory mode: "CHANNEL dd: " and 16
// characters on the MEMO row, right of the memo's 30 cells.
constexpr int kNameCol = 46, kNameRow = 12;
constexpr std::size_t kNameCells = 28;
constexpr const char* kHead = "Ch  Frequency  Mode  Width  Name";
constexpr const char* kKeys =
    " \x18\x19 PgUp PgDn - 2 digits: channel - ENTER recalls - N name - S store - R read ";

// How long the oldest open request may go without a record before it is
// asked again: a record takes about 30 ms on the line.
constexpr int kAnswerMs = 500;
// Requests of one channel in all, as chanload --backup asks.
constexpr int kAttempts = 3;
// Requests sent ahead of the answers, so the line stays busy both ways.
constexpr std::size_t kAhead = 4;
// How long the record taken before the reading may take.
constexpr int kBeforeMs = 2000;

enum class ListAction { kRecall, kName, kStore, kRead, kClose };
struct ActionKey {
    std::uint16_t key;  // a plain key's character (upper case), or an extended key word
    ListAction action;
};
constexpr std::array<ActionKey, 5> kActionKeys{{
    {kbd::kEnter, ListAction::kRecall}, {'N', ListAction::kName}, {'S', ListAction::kStore},
    {'R', ListAction::kRead}, {kbd::kEsc, ListAction::kClose},
}};

char digit(int d) { return static_cast<char>('0' + d); }

bool names_channel(const r8::StatusRecord& s, int channel) {
    return s.marker == '*' && s.channel[0] == digit(channel / 10) && s.channel[1] == digit(channel % 10);
}

std::string_view word_of(r8::Setting s, std::uint8_t value, bool log) {
    const r8::SettingValue* v = value != 0 ? r8::find_value(s, value) : nullptr;
    if (v == nullptr) return "-";
    return log ? v->log : v->loader_word;
}

// The record's eight frequency characters, " d.ddddd" or "dd.ddddd".
std::string frequency_chars(const r8::StatusRecord& s) { return std::string(s.frequency.data() + 1, 8); }

// The name as the PC shows it: Windows-1252 beyond ASCII as "?".
std::string shown_name(const std::string& name) {
    std::string out = name;
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    return out;
}

struct ListView {
    ChannelListState& list;
    r8::ChannelNames& names;
    std::string note = {};   // the last row: CHANNEL.NAM's bad lines, or why it failed
    std::string state = {};  // the state row
    int top = 0;
    std::string typed = {};  // the first digit of a channel typed
};

std::string padded(std::string s) {
    s.resize(kChannelRowWidth, ' ');
    return s;
}

void draw_state(WINDOW* w, const std::string& text) {
    w_prints(w, kTextCol, kStateRow, yellow, blue, padded(text).c_str());
}

void draw_list(WINDOW* w, ListView& v) {
    v.top = list_box::top_showing(v.top, v.list.selected);
    std::string state = v.state;
    if (!v.typed.empty()) state = "Channel: " + v.typed + "_";
    draw_state(w, state);
    for (int i = 0; i < kItemRows; ++i) {
        const int ch = v.top + i;
        const std::string text = channel_row_text(ch, v.list.rows[static_cast<std::size_t>(ch)],
                                                  v.names.name[static_cast<std::size_t>(ch)]);
        const bool chosen = ch == v.list.selected;
        w_prints(w, kTextCol, kFirstItemRow + i, chosen ? black : white, chosen ? white : blue, text.c_str());
    }
    w_prints(w, kTextCol, kNoteRow, yellow, blue, padded(v.note).c_str());
}

void read_names(ListView& v) {
    const r8::ChannelNamesRead got = r8::read_channel_names(r8::kChannelNamesFile);
    v.names = got.names;
    v.list.names_read = true;
    v.note.clear();
    if (!got.ok) {
        v.note = std::string("CHANNEL.NAM NOT READ: ") + got.why;
    } else if (got.names.bad_lines > 0) {
        v.note = "CHANNEL.NAM: " + std::to_string(got.names.bad_lines) +
                 (got.names.bad_lines == 1 ? " BAD LINE SKIPPED" : " BAD LINES SKIPPED");
    }
}

// The receiver's state now, asked for again when line noise spoiled the
// answer.
std::optional<r8::TakenRecord> record_now(Panel& panel) {
    r8::rx_flush();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        r8::send(r8::cmd::kStatusRequest);
        r8::TakenRecord got;
        const WaitFor wait{.until_ms = pump::now_ms() + kBeforeMs / kAttempts,
                           .wanted = [](const r8::TakenRecord&) { return true; },
                           .draw = false};
        for (;;) {
            const Waited w = wait_drawing(panel, wait, &got);
            if (w == Waited::kRecord) return got;
            if (w == Waited::kTime) break;
            kbd::read_key();  // typed while the receiver is asked: not for the list
        }
    }
    return std::nullopt;
}

// Recalls and reads every channel, a few requests ahead of the answers; a
// channel whose record does not come is asked again after the others.
// Esc stops the reading (the channels not read keep what they showed).
void read_every_channel(Panel& panel, WINDOW* w, ChannelListState& list) {
    std::deque<int> pending;
    for (int ch = 0; ch < kListChannels; ++ch) pending.push_back(ch);
    std::array<int, kListChannels> asked{};
    std::deque<int> open;
    int settled = 0;
    auto progress = [&] {
        char text[64];
        std::snprintf(text, sizeof text, "READING CHANNELS: %d OF %d - ESC STOPS", settled, kListChannels);
        draw_state(w, text);
    };
    auto give_up_or_again = [&](int ch) {
        if (asked[static_cast<std::size_t>(ch)] < kAttempts) {
            pending.push_back(ch);
            return;
        }
        list.rows[static_cast<std::size_t>(ch)] = ChannelRow{};
        ++settled;
    };
    progress();
    std::int64_t since = pump::now_ms();
    bool stopped = false;
    while (!stopped && (!pending.empty() || !open.empty())) {
        while (open.size() < kAhead && !pending.empty()) {
            const int ch = pending.front();
            pending.pop_front();
            ++asked[static_cast<std::size_t>(ch)];
            r8::send(r8::cmd::recall(digit(ch / 10), digit(ch % 10)));
            r8::send(r8::cmd::kStatusRequest);
            if (open.empty()) since = pump::now_ms();
            open.push_back(ch);
        }
        r8::TakenRecord got;
        const WaitFor wait{.until_ms = since + kAnswerMs,
                           .wanted = [&](const r8::TakenRecord& r) {
                               return std::any_of(open.begin(), open.end(),
                                                  [&](int ch) { return names_channel(r.status, ch); });
                           },
                           .draw = false};
        switch (wait_drawing(panel, wait, &got)) {
            case Waited::kKey:
                if (kbd::read_key() == kbd::kEsc) stopped = true;
                break;
            case Waited::kRecord: {
                // The open requests before the one it answers went unanswered.
                while (!names_channel(got.status, open.front())) {
                    give_up_or_again(open.front());
                    open.pop_front();
                }
                const int ch = open.front();
                open.pop_front();
                list.rows[static_cast<std::size_t>(ch)] = ChannelRow{.answered = true, .status = got.status};
                ++settled;
                since = pump::now_ms();
                progress();
                break;
            }
            case Waited::kTime:
                give_up_or_again(open.front());
                open.pop_front();
                since = pump::now_ms();
                progress();
                break;
        }
    }
    if (!stopped) list.read = true;
}

void send_all(const std::vector<r8::Command>& commands) {
    for (const r8::Command& c : commands) r8::send(c);
}

std::vector<r8::Command> restore_list(const r8::StatusRecord& before) {
    std::vector<r8::Command> out;
    if (before.marker == '*') {
        out.push_back(r8::cmd::recall(before.channel[0], before.channel[1]));
        return out;
    }
    out.push_back(r8::cmd::kLeaveMemory);
    // The VFO first: choosing one tunes its own frequency.
    if (const std::uint8_t vfo = r8::value_of(before, r8::Setting::kVfo); vfo != 0)
        out.push_back(r8::cmd::setting(*r8::find_value(r8::Setting::kVfo, vfo)));
    std::string f = frequency_chars(before);
    if (f[0] == ' ') f[0] = '0';
    out.push_back(r8::cmd::frequency(f));
    for (const r8::SettingKind& k : r8::kSettingKinds) {
        if (k.setting == r8::Setting::kPower || k.setting == r8::Setting::kVfo) continue;
        const std::uint8_t value = r8::value_of(before, k.setting);
        if (value != 0) out.push_back(r8::cmd::setting(*r8::find_value(k.setting, value)));
    }
    return out;
}

// Reads the list and puts the receiver back; the record taken before, or
// none when the receiver did not answer (nothing is read then).
std::optional<r8::TakenRecord> read_and_put_back(Panel& panel, WINDOW* w, ListView& v);
std::optional<r8::TakenRecord> read_and_restore(Panel& panel, WINDOW* w, ListView& v) {
    // The reading's own waits take its records, not the dialog's guard.
    kbd::WaitHook following = kbd::set_wait_hook({});
    const std::optional<r8::TakenRecord> before = read_and_put_back(panel, w, v);
    kbd::set_wait_hook(std::move(following));
    return before;
}

std::optional<r8::TakenRecord> read_and_put_back(Panel& panel, WINDOW* w, ListView& v) {
    draw_state(w, "ASKING THE RECEIVER");
    const std::optional<r8::TakenRecord> before = record_now(panel);
    if (!before) {
        v.state = "NO STATUS FROM THE RECEIVER - R TRIES AGAIN";
        return std::nullopt;
    }
    read_every_channel(panel, w, v.list);
    send_all(restore_list(before->status));
    v.state = v.list.read ? "100 CHANNELS READ" : "READING STOPPED";
    return before;
}

// The name field on the state row: printable ASCII, up to 16 characters;
// Enter keeps it (an empty name takes the channel's away), Esc leaves it.
std::optional<std::string> edit_name(WINDOW* w, int ch, std::string name) {
    char label[32];
    std::snprintf(label, sizeof label, "Name of channel %02d: ", ch);
    for (;;) {
        draw_state(w, label + name + "_");
        const std::uint16_t key = kbd::read_key();
        if (key == kbd::kEsc) return std::nullopt;
        if (key == kbd::kEnter) return name;
        if (key == kbd::kBackspace) {
            if (!name.empty()) name.pop_back();
            continue;
        }
        const char c = static_cast<char>(key & 0xFF);
        if (!kbd::is_extended(key) && c >= 0x20 && c <= 0x7E && name.size() < r8::kChannelNameChars) name += c;
    }
}

void name_channel(WINDOW* w, ListView& v) {
    const int ch = v.list.selected;
    std::string& slot = v.names.name[static_cast<std::size_t>(ch)];
    const std::optional<std::string> typed = edit_name(w, ch, slot);
    if (!typed) return;
    const std::string old = slot;
    slot = *typed;
    std::string why;
    if (!r8::write_channel_names(r8::kChannelNamesFile, v.names, &why)) {
        slot = old;
        v.note = "CHANNEL.NAM NOT WRITTEN: " + why;
    }
}

bool yes_to(WINDOW* w, const std::string& question) {
    draw_state(w, question + " (Y/N)");
    for (;;) {
        const std::uint16_t key = kbd::read_key();
        const char c = static_cast<char>(key & 0xFF);
        if (!kbd::is_extended(key) && (c == 'Y' || c == 'y')) return true;
        if (key == kbd::kEsc || (!kbd::is_extended(key) && (c == 'N' || c == 'n'))) return false;
    }
}

// The receiver's setup now (as the record before the reading showed it)
// stands in the channel once stored.
ChannelRow stored_row(const r8::StatusRecord& setup, char tens, char units) {
    ChannelRow row{.answered = true, .status = setup};
    row.status.marker = '*';
    row.status.channel = {tens, units};
    return row;
}

void store_selected(Panel& panel, WINDOW* w, ListView& v, const std::optional<r8::TakenRecord>& setup) {
    const int ch = v.list.selected;
    char question[64];
    std::snprintf(question, sizeof question, "STORE THE RECEIVER'S SETUP INTO CHANNEL %02d?", ch);
    if (!yes_to(w, question)) return;
    r8::send(r8::cmd::store(digit(ch / 10), digit(ch % 10)));
    if (setup) v.list.rows[static_cast<std::size_t>(ch)] = stored_row(setup->status, digit(ch / 10), digit(ch % 10));
    else if (panel.last.seq != 0)
        v.list.rows[static_cast<std::size_t>(ch)] = stored_row(panel.last.status, digit(ch / 10), digit(ch % 10));
    else v.list.rows[static_cast<std::size_t>(ch)] = ChannelRow{};
    char done[48];
    std::snprintf(done, sizeof done, "STORED INTO CHANNEL %02d", ch);
    v.state = done;
}

bool take_move(ListView& v, std::uint16_t key) {
    const auto to = list_box::moved(key, v.list.selected, kListChannels);
    if (!to) return false;
    v.typed.clear();
    v.list.selected = *to;
    return true;
}

// Two digits typed go to that channel.
bool take_digit(ListView& v, std::uint16_t key) {
    const char c = static_cast<char>(key & 0xFF);
    if (kbd::is_extended(key) || c < '0' || c > '9') return false;
    if (v.typed.empty()) {
        v.typed = c;
        return true;
    }
    v.list.selected = (v.typed[0] - '0') * 10 + (c - '0');
    v.typed.clear();
    return true;
}

const ActionKey* find_action(std::uint16_t key) {
    const char c = static_cast<char>(key & 0xFF);
    const std::uint16_t plain =
        kbd::is_extended(key) || key == kbd::kEnter || key == kbd::kEsc
            ? key
            : static_cast<std::uint16_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const ActionKey& a : kActionKeys)
        if (a.key == plain) return &a;
    return nullptr;
}

}  // namespace

std::string channel_row_text(int channel, const ChannelRow& row, const std::string& name) {
    char buf[128];
    if (!row.answered) {
        std::snprintf(buf, sizeof buf, "%02d  %-24s%s", channel, "(not read)", shown_name(name).c_str());
    } else {
        std::snprintf(buf, sizeof buf, "%02d  %s   %-4.4s  %-5.5s  %s", channel, frequency_chars(row.status).c_str(),
                      std::string(word_of(r8::Setting::kMode, r8::value_of(row.status, r8::Setting::kMode), false))
                          .c_str(),
                      std::string(word_of(r8::Setting::kBandwidth,
                                          r8::value_of(row.status, r8::Setting::kBandwidth), true))
                          .c_str(),
                      shown_name(name).c_str());
    }
    return padded(buf);
}

std::string restore_commands(const r8::StatusRecord& before) {
    std::string out;
    for (const r8::Command& c : restore_list(before)) out += c.text();
    return out;
}

void note_channel_stored(Panel& panel, char tens, char units) {
    if (!panel.channels.read || tens < '0' || tens > '9' || units < '0' || units > '9') return;
    ChannelRow& row = panel.channels.rows[static_cast<std::size_t>((tens - '0') * 10 + (units - '0'))];
    row = panel.last.seq != 0 ? stored_row(panel.last.status, tens, units) : ChannelRow{};
}

void draw_channel_name(Panel& panel, const r8::StatusRecord& r) {
    std::string text;
    if (r.channel_show == r8::ChannelShow::kMemory && r.channel[0] >= '0' && r.channel[0] <= '9' &&
        r.channel[1] >= '0' && r.channel[1] <= '9') {
        ChannelListState& list = panel.channels;
        if (!list.names_read) {
            list.names = r8::read_channel_names(r8::kChannelNamesFile).names;
            list.names_read = true;
        }
        const std::string& name = list.names.name[static_cast<std::size_t>((r.channel[0] - '0') * 10 + r.channel[1] - '0')];
        if (!name.empty()) text = std::string("CHANNEL ") + r.channel[0] + r.channel[1] + ": " + shown_name(name);
    }
    text.resize(kNameCells, ' ');
    prints(kNameCol, kNameRow, yellow, blue, text.c_str());
}

void channel_list(Panel& panel) {
    std::optional<r8::TakenRecord> before;
    bool recall = false;
    // A program on the shared line has stored channels since they were
    // read: the kept list is no longer the receiver's.
    if (panel.channels.read && panel.channels.stores_seen != net::shared_line_counts().stores)
        panel.channels.read = false;
    {
        list_box::Box box(kTitle, kHead, kKeys);
        if (!box.made()) return;
        WINDOW* w = box.window();
        ListView view{.list = panel.channels, .names = panel.channels.names};
        read_names(view);
        view.state = panel.channels.read ? "100 CHANNELS, AS READ BEFORE" : "";
        draw_list(w, view);
        if (!box.show()) return;
        const FollowRecords follow(panel, FollowRecords::Covers::kWholePanel);
        if (!panel.channels.read) {
            panel.channels.stores_seen = net::shared_line_counts().stores;
            before = read_and_restore(panel, w, view);
            draw_list(w, view);
        }
        for (bool open = true; open;) {
            const std::uint16_t key = kbd::read_key();
            if (take_move(view, key) || take_digit(view, key)) {
                draw_list(w, view);
                continue;
            }
            const ActionKey* a = find_action(key);
            if (a == nullptr) continue;
            view.typed.clear();
            switch (a->action) {
                case ListAction::kRecall:
                    open = false;
                    recall = true;
                    break;
                case ListAction::kName: name_channel(w, view); break;
                case ListAction::kStore: store_selected(panel, w, view, before); break;
                case ListAction::kRead:
                    if (const auto b = read_and_restore(panel, w, view)) before = b;
                    break;
                case ListAction::kClose: open = false; break;
            }
            draw_list(w, view);
        }
        box.hide();
    }
    // From the record before the reading (the receiver is back there), else
    // from the last record.
    list_box::redraw_panel(panel, before ? *before : panel.last);
    if (recall) {
        const int ch = panel.channels.selected;
        key_pass_through();
        send_and_poll(panel, r8::cmd::recall(digit(ch / 10), digit(ch % 10)));
    }
}

}  // namespace rxpanel
