// The receiver's status record and its one decoder.  The record answers
// "RA" CR: 23 positions (0 channel marker, 1-2 channel, 4-8 status digits,
// 10-19 frequency field), then CR LF.  Every reader of the record (the
// panel's marks, the station log) takes its settings from decode_status().
// The settings' enumerators and what else is known of each value are in
// the settings catalogue (link/settings.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "link/settings.h"

namespace r8 {

inline constexpr int kRecordLength = 23;      // the reader takes at most this many
inline constexpr int kStatusBufferSize = 31;  // `in_dat`
inline constexpr int kMinRecordLength = 20;   // shorter lines carry no status

// How the channel digits are shown: a "*" marker (memory) in yellow, a blank
// in white, anything else not at all.
enum class ChannelShow : std::uint8_t { kNotShown, kMemory, kVfo };

// Positions of the five status digits.
inline constexpr int kDigitFirst = 4;
inline constexpr int kDigitCount = 5;

struct StatusRecord {
    char marker = ' ';                   // position 0
    std::array<char, 2> channel{' ', ' '};  // positions 1-2, as sent
    std::array<char, 10> frequency{};    // positions 10-19, as sent
    // Raw status digits (positions 4-8): the character and v = character - 48
    // (0-15 for "0"-"?"; anything else is out of every table).
    std::array<char, kDigitCount> digit_char{};
    std::array<int, kDigitCount> digit{};

    ChannelShow channel_show = ChannelShow::kNotShown;
    Mode mode = Mode::kNone;
    Bandwidth bandwidth = Bandwidth::kNone;
    Agc agc = Agc::kNone;
    Gain gain = Gain::kNone;
    Blanker blanker = Blanker::kNone;
    Vfo vfo = Vfo::kNone;
    Antenna antenna = Antenna::kNone;
    Notch notch = Notch::kNone;          // bit 1 of position 5
    Synchro synchro = Synchro::kNone;

    // The status digit of a record position (4-8): v, or -1 when out of range.
    int digit_at(int position) const;
};

// Whether a line (without or with its line end) has the record's form:
// 20 to 23 positions; 0 "*" or a blank; 1-2 digits; 4-8 status digits
// "0"-"?"; 11 a digit or a blank, 12 a digit, 13 a point, 14-18 digits;
// 10 and 19 printable (the log copies them); at 20-22, as far as the line
// goes, the unit "mHz" in either case.  Line noise rarely passes, so a line
// that fails is dropped, never shown or logged.
bool has_record_form(std::string_view line);

// Decodes a record text (what the reader took, NUL or line end ignored).
// Positions beyond the text give no indication and blank fields.  In FM the
// AGC, blanker, bandwidth, notch and synchro indications are dropped.
StatusRecord decode_status(std::string_view text);

// What the receiver tunes, in units of 10 Hz: 0.10000-29.99999 MHz.  It
// refuses any other frequency.
inline constexpr std::uint32_t kLowestFreq10Hz = 10000;
inline constexpr std::uint32_t kHighestFreq10Hz = 2999999;

// The panel's frequency text: characters 11-16, a point, characters 17-19.
std::array<char, 10> panel_frequency(const StatusRecord& r);
// The frequency a record shows (positions 11-18: a digit or a blank, a
// digit, a point, five digits) in units of 10 Hz, if it reads as one.
std::optional<std::uint32_t> record_freq_10hz(const StatusRecord& r);

// The value a record shows for a setting, as its enumerator's number (0:
// no indication; power: none, the record does not show it).
std::uint8_t value_of(const StatusRecord& r, Setting s);
// Sets a setting's field of a record to an enumerator's number.
void set_value(StatusRecord& r, Setting s, std::uint8_t value);

// The five status digits (positions 4-8) that decode to these settings, the
// encoder the simulator answers with; in FM the settings a record does not
// show are encoded all the same.  A position whose values no digit holds
// (one of them without indication) gets "0".
std::array<char, kDigitCount> status_digits(const StatusRecord& settings);

// The station log's letter of a value ("-" for no indication).
char log_letter(Setting s, std::uint8_t value);
template <typename E>
char log_letter(E e) {
    return log_letter(setting_of(e), static_cast<std::uint8_t>(e));
}
// The log's letter of what a record shows for a setting.
char log_letter(const StatusRecord& r, Setting s);
// The bandwidth's two characters either side of its point ("0" "5" for
// 0.5 kHz, "-" "-" for none).
std::array<char, 2> log_bandwidth(Bandwidth b);

}  // namespace r8
