// The field-by-field comparison of a channel with its row.
#include "chanload/verify.h"

#include <array>
#include <string_view>

#include "chanload/setting_fields.h"
#include "link/status_record.h"

namespace chanload {

namespace {

// The word of a letter; empty when the field has no such letter.
std::string_view word_of(const SettingField& f, char letter) {
    const r8::SettingValue* v = find_letter(f, letter);
    return v ? v->loader_word : std::string_view{};
}

// The eight frequency characters with a leading blank as "0", as sent.
std::string frequency_sent(std::string_view eight) {
    std::string s(eight);
    // " 7.05000" becomes "07.05000"; "14.23000" stays as it is.
    if (!s.empty() && s[0] == ' ') s[0] = '0';
    return s;
}

// Calls fn for each field whose letter in the row has a word, and skips letters without one, such
// as "-". Both callers go through here, so they agree on which fields count as sent. The outer
// loop sets the order, whatever the order of kSettingFields.
template <typename Fn>
void for_each_sent_setting(const DbRow& row, Fn fn) {
    // In the order the record holds the settings.
    for (const r8::SettingKind& k : r8::kSettingKinds)
        for (const SettingField& f : kSettingFields) {
            if (f.setting != k.setting) continue;
            const std::string_view wanted = word_of(f, row[static_cast<std::size_t>(f.pos)]);
            if (!wanted.empty()) fn(f, wanted);
        }
}

}  // namespace

std::vector<FieldDiff> compare_channel(const DbRow& row, const r8::StatusRecord& r) {
    std::vector<FieldDiff> out;
    const std::string_view wanted_freq(row.data() + db_pos::kFreq, db_pos::kFreqChars);
    // The eight characters to compare start at the second one of the record's frequency.
    const std::string_view found_freq(r.frequency.data() + 1, db_pos::kFreqChars);
    // Both sides get the zero, so a blank on one side and "0" on the other is no difference. The
    // texts reported keep their own form.
    if (frequency_sent(wanted_freq) != frequency_sent(found_freq))
        out.push_back({"FREQUENCY", std::string(found_freq), std::string(wanted_freq)});
    // The record's mode decides, not the row's: a USB row whose channel is found in FM reports the
    // mode but none of the dropped fields.
    const bool fm = r.mode == r8::Mode::kFm;
    for_each_sent_setting(row, [&](const SettingField& f, std::string_view wanted) {
        if (fm && f.dropped_in_fm()) return;
        // The record's value goes back to a log letter and through the same table as the row's, so
        // words are compared with words.
        const std::string_view found = word_of(f, r8::log_letter(r, f.setting));
        if (found == wanted) return;
        // A status digit outside the tables yields no word and is reported as "NONE".
        out.push_back({std::string(f.name), found.empty() ? "NONE" : std::string(found), std::string(wanted)});
    });
    return out;
}

// Collects just the fields that compare_channel passes over because of FM, so a change to the FM
// rule there has to be made here too.
std::vector<std::string_view> not_compared(const DbRow& row, const r8::StatusRecord& r) {
    std::vector<std::string_view> out;
    if (r.mode != r8::Mode::kFm) return out;
    for_each_sent_setting(row, [&](const SettingField& f, std::string_view) {
        if (f.dropped_in_fm()) out.push_back(f.name);
    });
    return out;
}

std::string describe(const FieldDiff& d) {
    // Drops the blank of a frequency below 10 MHz: " 7.05100" is shown as "7.05100".
    auto trimmed = [](std::string s) {
        while (!s.empty() && s.front() == ' ') s.erase(s.begin());
        return s;
    };
    return d.field + ": " + trimmed(d.found) + " INSTEAD OF " + trimmed(d.wanted);
}

std::string describe_not_compared(const std::vector<std::string_view>& fields) {
    std::string s = "NOT SHOWN IN FM, NOT VERIFIED:";
    for (std::size_t i = 0; i < fields.size(); ++i) s += (i ? ", " : " ") + std::string(fields[i]);
    return s;
}

}  // namespace chanload
