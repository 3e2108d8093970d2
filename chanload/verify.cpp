// The field-by-field comparison of a channel with its row.
#include "chanload/verify.h"

#include <array>
#include <string_view>

namespace chanload {

namespace {

// A log letter of one field and the word the screens show for it.
struct Word {
    char letter;
    std::string_view word;
};

// One compared field: where its letter stands in the row, the letter the
// log writes for the record's value, and the words of its letters.
struct Field {
    std::string_view name;
    int pos;
    char (*letter_of)(const r8::StatusRecord&);
    bool dropped_in_fm;
    std::array<Word, 6> words;
};

constexpr std::array<Field, 9> kFields{{
    {"MODE", db_pos::kMode, [](const r8::StatusRecord& r) { return r8::log_letter(r.mode); }, false,
     {{{'U', "USB"}, {'L', "LSB"}, {'R', "RTTY"}, {'C', "CW"}, {'F', "FM"}, {'A', "AM"}}}},
    {"BANDWIDTH", db_pos::kBandwidth, [](const r8::StatusRecord& r) { return r8::log_bandwidth(r.bandwidth)[0]; },
     true, {{{'6', "6 KHZ"}, {'4', "4 KHZ"}, {'2', "2.3 KHZ"}, {'1', "1.8 KHZ"}, {'0', "0.5 KHZ"}}}},
    {"AGC", db_pos::kAgc, [](const r8::StatusRecord& r) { return r8::log_letter(r.agc); }, true,
     {{{'O', "OFF"}, {'S', "SLOW"}, {'F', "FAST"}}}},
    {"PREAMP/ATT", db_pos::kGain, [](const r8::StatusRecord& r) { return r8::log_letter(r.gain); }, false,
     {{{'O', "OFF"}, {'A', "ATTENUATOR"}, {'P', "PREAMP"}}}},
    {"BLANKER", db_pos::kBlanker, [](const r8::StatusRecord& r) { return r8::log_letter(r.blanker); }, true,
     {{{'O', "OFF"}, {'N', "NARROW"}, {'W', "WIDE"}}}},
    {"VFO", db_pos::kVfo, [](const r8::StatusRecord& r) { return r8::log_letter(r.vfo); }, false,
     {{{'A', "A"}, {'B', "B"}}}},
    {"ANTENNA", db_pos::kAntenna, [](const r8::StatusRecord& r) { return r8::log_letter(r.antenna); }, false,
     {{{'1', "1"}, {'2', "2"}, {'C', "C"}}}},
    {"NOTCH", db_pos::kNotch, [](const r8::StatusRecord& r) { return r8::log_letter(r.notch); }, true,
     {{{'O', "ON"}, {'F', "OFF"}}}},
    {"SYNCHRO", db_pos::kSynchro, [](const r8::StatusRecord& r) { return r8::log_letter(r.synchro); }, true,
     {{{'O', "ON"}, {'F', "OFF"}}}},
}};

// The word of a letter; empty when the log never writes it for the field.
std::string_view word_of(const Field& f, char letter) {
    for (const Word& w : f.words)
        if (w.letter != '\0' && w.letter == letter) return w.word;
    return {};
}

// The eight frequency characters with a leading blank as "0", as sent.
std::string frequency_sent(std::string_view eight) {
    std::string s(eight);
    if (!s.empty() && s[0] == ' ') s[0] = '0';
    return s;
}

}  // namespace

std::vector<FieldDiff> compare_channel(const DbRow& row, const r8::StatusRecord& r) {
    std::vector<FieldDiff> out;
    const std::string_view wanted_freq(row.data() + db_pos::kFreq, db_pos::kFreqChars);
    const std::string_view found_freq(r.frequency.data() + 1, db_pos::kFreqChars);
    if (frequency_sent(wanted_freq) != frequency_sent(found_freq))
        out.push_back({"FREQUENCY", std::string(found_freq), std::string(wanted_freq)});
    const bool fm = r.mode == r8::Mode::kFm;
    for (const Field& f : kFields) {
        const std::string_view wanted = word_of(f, row[static_cast<std::size_t>(f.pos)]);
        if (wanted.empty()) continue;
        if (fm && f.dropped_in_fm) continue;
        const std::string_view found = word_of(f, f.letter_of(r));
        if (found == wanted) continue;
        out.push_back({std::string(f.name), found.empty() ? "NONE" : std::string(found), std::string(wanted)});
    }
    return out;
}

std::string describe(const FieldDiff& d) {
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.front() == ' ') s.erase(s.begin());
        return s;
    };
    return d.field + ": " + trimmed(d.found) + " INSTEAD OF " + trimmed(d.wanted);
}

}  // namespace chanload
