// The nine settings of a marked row, in the order their commands go out:
// where each stands in the row, the letters the log writes for it, the
// argument each letter becomes and the word the screens show for it.  The
// check of a row, the commands of a channel and the comparison of a channel
// with its row all walk this one table, so a letter is loadable exactly
// when it has a command and can be compared.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "chanload/log_file.h"
#include "link/status_record.h"

namespace chanload {

// The log's "no indication" (a field the record did not show, as in FM):
// no command is sent for it and it is not compared.
inline constexpr char kNoIndication = '-';

// A log letter, the argument of its command, and its word on the screens.
struct SettingLetter {
    char letter = '\0';   // '\0' ends a field's letters
    char arg = '\0';
    std::string_view word;
};

struct SettingField {
    std::string_view name;   // "MODE", as the screens say
    int pos;                 // in the selection-table row
    char command;            // the setting command's letter
    std::array<SettingLetter, 6> letters;
    bool dropped_in_fm;      // an FM record does not show it
    // The log letter of what a record shows for the field.
    char (*letter_of)(const r8::StatusRecord&);
};

inline constexpr int kSettingFieldCount = 9;
extern const std::array<SettingField, kSettingFieldCount> kSettingFields;

// The field's entry for a letter; null for kNoIndication and for a letter
// the field does not know (lower case, a byte over 0x7F, anything else).
const SettingLetter* find_letter(const SettingField& f, char letter);

// The field's letters as the screens list them: "U L R C F A -".
std::string letters_shown(const SettingField& f);

// The first setting of the row (in table order) whose letter is neither a
// known one nor kNoIndication; -1 when every setting is loadable.
int bad_setting(const DbRow& row);

}  // namespace chanload
