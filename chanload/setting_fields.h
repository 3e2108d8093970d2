// The nine settings of a marked row, in the order their commands go out,
// and where each stands in the row.  The check of a row, the commands of a
// channel and the comparison of a channel with its row all walk this one
// table and the catalogue's values, so a letter is loadable exactly when it
// has a command and can be compared.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "chanload/log_file.h"
#include "link/settings.h"

namespace chanload {

// The log's "no indication" (a field the record did not show, as in FM):
// no command is sent for it and it is not compared.
inline constexpr char kNoIndication = '-';

// Where a setting stands in the row and how the screens name it; its
// letters, arguments and words are the catalogue's (link/settings.h).
struct SettingField {
    std::string_view name;   // "MODE", as the screens say
    int pos;                 // in the selection-table row
    r8::Setting setting;

    char command() const { return r8::kind_of(setting).letter; }
    // An FM record does not show it.
    bool dropped_in_fm() const { return !r8::kind_of(setting).shown_in_fm; }
};

inline constexpr int kSettingFieldCount = 9;
extern const std::array<SettingField, kSettingFieldCount> kSettingFields;

// The field's value for a log letter; null for kNoIndication and for a
// letter the field does not know (lower case, a byte over 0x7F, anything
// else).
const r8::SettingValue* find_letter(const SettingField& f, char letter);

// The field's letters as the screens list them: "U L R C F A -".
std::string letters_shown(const SettingField& f);

// The first setting of the row (in table order) whose letter is neither a
// known one nor kNoIndication; -1 when every setting is loadable.
int bad_setting(const DbRow& row);

}  // namespace chanload
