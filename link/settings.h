// The receiver's settings catalogue: one row for each value of each setting,
// holding what the receiver and the programs that speak to it know of that
// value (its enumerator, its command argument, the station log's text, the
// loader's word, the rig-control name and the channel spreadsheet's word).
// The commands, the log, the loader's rows and spreadsheets, the network
// server and the simulator look values up here.
// Where the panel marks a value and how its menus name it are the panel's
// own (rxpanel/setting_screen.h), one entry for each row here.
//
// Enumerators are in the order of the panel's slots (top or left first), so
// value - 1 is the slot index; kNone means "no indication".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace r8 {

enum class Power : std::uint8_t { kNone, kOn, kOff };
enum class Mode : std::uint8_t { kNone, kAm, kFm, kCw, kRtty, kLsb, kUsb };
enum class Bandwidth : std::uint8_t { kNone, k6, k4, k2_3, k1_8, k0_5 };
enum class Agc : std::uint8_t { kNone, kOff, kSlow, kFast };
enum class Gain : std::uint8_t { kNone, kOff, kAttenuator, kPreamp };
enum class Blanker : std::uint8_t { kNone, kOff, kNarrow, kWide };
enum class Vfo : std::uint8_t { kNone, kA, kB };
enum class Antenna : std::uint8_t { kNone, k1, k2, kThird };
enum class Notch : std::uint8_t { kNone, kOff, kOn };
enum class Synchro : std::uint8_t { kNone, kOn, kOff };

// The settings, power first, then in the order the status record holds them.
enum class Setting : std::uint8_t {
    kPower,
    kMode,
    kBandwidth,
    kAgc,
    kGain,
    kBlanker,
    kVfo,
    kAntenna,
    kNotch,
    kSynchro
};
inline constexpr std::size_t kSettingCount = 10;

// What a setting is as a whole: its command letter ("M" for "M1" CR; AGC
// and antenna share "A" and tell their values apart by argument), and
// whether a record in FM still shows it.
struct SettingKind {
    Setting setting;
    char letter;
    bool shown_in_fm;
};
inline constexpr std::array<SettingKind, kSettingCount> kSettingKinds{{
    {Setting::kPower, 'P', true},
    {Setting::kMode, 'M', true},
    {Setting::kBandwidth, 'W', false},
    {Setting::kAgc, 'A', false},
    {Setting::kGain, 'G', true},
    {Setting::kBlanker, 'B', false},
    {Setting::kVfo, 'V', true},
    {Setting::kAntenna, 'A', true},
    {Setting::kNotch, 'N', false},
    {Setting::kSynchro, 'S', false},
}};

// One value of one setting.
struct SettingValue {
    Setting setting;
    std::uint8_t value;            // the enumerator of the setting's type
    char arg;                      // the setting command's argument character
    std::string_view log;          // as the station log writes it ("U", "2.3"); empty: not logged
    std::string_view loader_word;  // how the loader's screens name it; empty: never loaded
    std::string_view net_name;     // the rig-control protocol's name for it; empty: none
    std::string_view sheet_word;   // the channel spreadsheet's word, as the panel's frame spells it; empty: none
};

constexpr Setting setting_of(Power) { return Setting::kPower; }
constexpr Setting setting_of(Mode) { return Setting::kMode; }
constexpr Setting setting_of(Bandwidth) { return Setting::kBandwidth; }
constexpr Setting setting_of(Agc) { return Setting::kAgc; }
constexpr Setting setting_of(Gain) { return Setting::kGain; }
constexpr Setting setting_of(Blanker) { return Setting::kBlanker; }
constexpr Setting setting_of(Vfo) { return Setting::kVfo; }
constexpr Setting setting_of(Antenna) { return Setting::kAntenna; }
constexpr Setting setting_of(Notch) { return Setting::kNotch; }
constexpr Setting setting_of(Synchro) { return Setting::kSynchro; }

namespace catalogue_row {
template <typename E>
constexpr SettingValue row(E e, char arg, std::string_view log, std::string_view loader_word,
                           std::string_view net_name, std::string_view sheet_word) {
    return {setting_of(e), static_cast<std::uint8_t>(e), arg, log, loader_word, net_name, sheet_word};
}
}  // namespace catalogue_row

// Within a setting, the rows stand in the order the loader's screens list
// the log's letters.
// clang-format off
inline constexpr auto kSettingValues = [] {
    using catalogue_row::row;
    return std::array{
        //  enumerator         arg  log    loader word   network name  sheet word
        row(Power::kOn,        'O', "",    "",           "",           ""),
        row(Power::kOff,       'F', "",    "",           "",           ""),
        row(Mode::kUsb,        '1', "U",   "USB",        "USB",        "USB"),
        row(Mode::kLsb,        '2', "L",   "LSB",        "LSB",        "LSB"),
        row(Mode::kRtty,       '3', "R",   "RTTY",       "RTTY",       "RTTY"),
        row(Mode::kCw,         '4', "C",   "CW",         "CW",         "CW"),
        row(Mode::kFm,         '5', "F",   "FM",         "FM",         "FM"),
        row(Mode::kAm,         '6', "A",   "AM",         "AM",         "AM"),
        row(Bandwidth::k6,     '6', "6.0", "6 KHZ",      "",           "6"),
        row(Bandwidth::k4,     '4', "4.0", "4 KHZ",      "",           "4"),
        row(Bandwidth::k2_3,   '2', "2.3", "2.3 KHZ",    "",           "2.3"),
        row(Bandwidth::k1_8,   '1', "1.8", "1.8 KHZ",    "",           "1.8"),
        row(Bandwidth::k0_5,   '0', "0.5", "0.5 KHZ",    "",           "0.5"),
        row(Agc::kOff,         'O', "O",   "OFF",        "OFF",        "off"),
        row(Agc::kSlow,        'S', "S",   "SLOW",       "SLOW",       "slow"),
        row(Agc::kFast,        'F', "F",   "FAST",       "FAST",       "fast"),
        row(Gain::kAttenuator, '-', "A",   "ATTENUATOR", "ATT",        "attn"),
        row(Gain::kOff,        '0', "O",   "OFF",        "",           "off"),
        row(Gain::kPreamp,     '+', "P",   "PREAMP",     "PREAMP",     "preamp"),
        row(Blanker::kNarrow,  'N', "N",   "NARROW",     "",           "narrow"),
        row(Blanker::kOff,     'F', "O",   "OFF",        "",           "off"),
        row(Blanker::kWide,    'W', "W",   "WIDE",       "",           "wide"),
        row(Vfo::kA,           'A', "A",   "A",          "VFOA",       "a"),
        row(Vfo::kB,           'B', "B",   "B",          "VFOB",       "b"),
        row(Antenna::k1,       '1', "1",   "1",          "",           "1"),
        row(Antenna::k2,       '2', "2",   "2",          "",           "2"),
        row(Antenna::kThird,   'C', "C",   "C",          "",           "C"),
        row(Notch::kOn,        'O', "O",   "ON",         "",           "on"),
        row(Notch::kOff,       'F', "F",   "OFF",        "",           "off"),
        row(Synchro::kOn,      'O', "O",   "ON",         "",           "On"),
        row(Synchro::kOff,     'F', "F",   "OFF",        "",           "Off"),
    };
}();
// clang-format on

// The setting as a whole.
constexpr const SettingKind& kind_of(Setting s) { return kSettingKinds[static_cast<std::size_t>(s)]; }

// The index of a setting's value's row; kSettingValues.size() for kNone and
// for a number no enumerator has.  Constant expressions use the index: a
// sanitizing build cannot compare pointers into the table at compile time.
constexpr std::size_t value_index(Setting s, std::uint8_t value) {
    std::size_t i = 0;
    while (i < kSettingValues.size() && !(kSettingValues[i].setting == s && kSettingValues[i].value == value)) ++i;
    return i;
}
template <typename E>
constexpr std::size_t value_index(E e) {
    return value_index(setting_of(e), static_cast<std::uint8_t>(e));
}

// The row of a setting's value; null for kNone and for a number no
// enumerator has.
constexpr const SettingValue* find_value(Setting s, std::uint8_t value) {
    const std::size_t i = value_index(s, value);
    return i < kSettingValues.size() ? &kSettingValues[i] : nullptr;
}
template <typename E>
constexpr const SettingValue* find_value(E e) {
    return find_value(setting_of(e), static_cast<std::uint8_t>(e));
}

// The value a setting command sets, by its letter and argument character
// ("A" "S": AGC slow); null for none.
constexpr const SettingValue* find_command(char letter, char arg) {
    for (const SettingValue& v : kSettingValues)
        if (kind_of(v.setting).letter == letter && v.arg == arg) return &v;
    return nullptr;
}

// How many values a setting has (its enumerators but kNone).
constexpr std::size_t value_count(Setting s) {
    std::size_t n = 0;
    for (const SettingValue& v : kSettingValues) n += v.setting == s;
    return n;
}

// The command argument of a value (it must have a row).
template <typename E>
constexpr char arg_of(E e) {
    return kSettingValues.at(value_index(e)).arg;
}
// The rig-control name of a value; empty when it has none.
template <typename E>
constexpr std::string_view net_name(E e) {
    const std::size_t i = value_index(e);
    return i < kSettingValues.size() ? kSettingValues[i].net_name : std::string_view{};
}

}  // namespace r8
