// The one table of a row's settings, and the look-ups over it.
#include "chanload/setting_fields.h"

namespace chanload {

using r8::Setting;

// Ties each setting to its position in a row and looks its letters up in the catalogue
// r8::kSettingValues. bad_setting() walks the table and asks find_letter() about each position, so
// the order of the entries decides which of two bad fields is reported.
const std::array<SettingField, kSettingFieldCount> kSettingFields{{
    {"VFO", db_pos::kVfo, Setting::kVfo},
    {"ANTENNA", db_pos::kAntenna, Setting::kAntenna},
    {"PREAMP/ATT", db_pos::kGain, Setting::kGain},
    {"AGC", db_pos::kAgc, Setting::kAgc},
    {"BANDWIDTH", db_pos::kBandwidth, Setting::kBandwidth},
    {"MODE", db_pos::kMode, Setting::kMode},
    {"BLANKER", db_pos::kBlanker, Setting::kBlanker},
    {"NOTCH", db_pos::kNotch, Setting::kNotch},
    {"SYNCHRO", db_pos::kSynchro, Setting::kSynchro},
}};

const r8::SettingValue* find_letter(const SettingField& f, char letter) {
    if (letter == '\0') return nullptr;
    // Values with an empty log text have no letter and must be skipped before log[0] is read.
    for (const r8::SettingValue& v : r8::kSettingValues)
        if (v.setting == f.setting && !v.log.empty() && v.log[0] == letter) return &v;
    return nullptr;
}

std::string letters_shown(const SettingField& f) {
    std::string s;
    for (const r8::SettingValue& v : r8::kSettingValues) {
        if (v.setting != f.setting || v.log.empty()) continue;
        s += v.log[0];
        s += ' ';
    }
    return s + kNoIndication;
}

int bad_setting(const DbRow& row) {
    for (int i = 0; i < kSettingFieldCount; ++i) {
        const SettingField& f = kSettingFields[static_cast<std::size_t>(i)];
        const char c = row[static_cast<std::size_t>(f.pos)];
        // The dash has to pass here first, because find_letter() returns null for it as well.
        if (c != kNoIndication && !find_letter(f, c)) return i;
    }
    return -1;
}

}  // namespace chanload
