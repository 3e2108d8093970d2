// The one table of a row's settings, and the look-ups over it.
#include "chanload/setting_fields.h"

#include "link/commands.h"

namespace chanload {

namespace {

namespace arg = r8::cmd;

char vfo_of(const r8::StatusRecord& r) { return r8::log_letter(r.vfo); }
char antenna_of(const r8::StatusRecord& r) { return r8::log_letter(r.antenna); }
char gain_of(const r8::StatusRecord& r) { return r8::log_letter(r.gain); }
char agc_of(const r8::StatusRecord& r) { return r8::log_letter(r.agc); }
char bandwidth_of(const r8::StatusRecord& r) { return r8::log_bandwidth(r.bandwidth)[0]; }
char mode_of(const r8::StatusRecord& r) { return r8::log_letter(r.mode); }
char blanker_of(const r8::StatusRecord& r) { return r8::log_letter(r.blanker); }
char notch_of(const r8::StatusRecord& r) { return r8::log_letter(r.notch); }
char synchro_of(const r8::StatusRecord& r) { return r8::log_letter(r.synchro); }

}  // namespace

const std::array<SettingField, kSettingFieldCount> kSettingFields{{
    {"VFO", db_pos::kVfo, 'V', {{{'A', arg::vfo_arg::kA, "A"}, {'B', arg::vfo_arg::kB, "B"}}}, false, vfo_of},
    {"ANTENNA", db_pos::kAntenna, 'A',
     {{{'1', arg::antenna_arg::k1, "1"}, {'2', arg::antenna_arg::k2, "2"}, {'C', arg::antenna_arg::kThird, "C"}}},
     false, antenna_of},
    {"PREAMP/ATT", db_pos::kGain, 'G',
     {{{'A', arg::gain_arg::kAttenuator, "ATTENUATOR"},
       {'O', arg::gain_arg::kOff, "OFF"},
       {'P', arg::gain_arg::kPreamp, "PREAMP"}}},
     false, gain_of},
    {"AGC", db_pos::kAgc, 'A',
     {{{'O', arg::agc_arg::kOff, "OFF"}, {'S', arg::agc_arg::kSlow, "SLOW"}, {'F', arg::agc_arg::kFast, "FAST"}}},
     true, agc_of},
    {"BANDWIDTH", db_pos::kBandwidth, 'W',
     {{{'6', arg::bandwidth_arg::k6, "6 KHZ"},
       {'4', arg::bandwidth_arg::k4, "4 KHZ"},
       {'2', arg::bandwidth_arg::k2_3, "2.3 KHZ"},
       {'1', arg::bandwidth_arg::k1_8, "1.8 KHZ"},
       {'0', arg::bandwidth_arg::k0_5, "0.5 KHZ"}}},
     true, bandwidth_of},
    {"MODE", db_pos::kMode, 'M',
     {{{'U', arg::mode_arg::kUsb, "USB"},
       {'L', arg::mode_arg::kLsb, "LSB"},
       {'R', arg::mode_arg::kRtty, "RTTY"},
       {'C', arg::mode_arg::kCw, "CW"},
       {'F', arg::mode_arg::kFm, "FM"},
       {'A', arg::mode_arg::kAm, "AM"}}},
     false, mode_of},
    {"BLANKER", db_pos::kBlanker, 'B',
     {{{'N', arg::blanker_arg::kNarrow, "NARROW"},
       {'O', arg::blanker_arg::kOff, "OFF"},
       {'W', arg::blanker_arg::kWide, "WIDE"}}},
     true, blanker_of},
    {"NOTCH", db_pos::kNotch, 'N', {{{'O', arg::notch_arg::kOn, "ON"}, {'F', arg::notch_arg::kOff, "OFF"}}}, true,
     notch_of},
    {"SYNCHRO", db_pos::kSynchro, 'S', {{{'O', arg::synchro_arg::kOn, "ON"}, {'F', arg::synchro_arg::kOff, "OFF"}}},
     true, synchro_of},
}};

const SettingLetter* find_letter(const SettingField& f, char letter) {
    if (letter == '\0') return nullptr;
    for (const SettingLetter& l : f.letters)
        if (l.letter == letter) return &l;
    return nullptr;
}

std::string letters_shown(const SettingField& f) {
    std::string s;
    for (const SettingLetter& l : f.letters) {
        if (l.letter == '\0') break;
        s += l.letter;
        s += ' ';
    }
    return s + kNoIndication;
}

int bad_setting(const DbRow& row) {
    for (int i = 0; i < kSettingFieldCount; ++i) {
        const SettingField& f = kSettingFields[static_cast<std::size_t>(i)];
        const char c = row[static_cast<std::size_t>(f.pos)];
        if (c != kNoIndication && !find_letter(f, c)) return i;
    }
    return -1;
}

}  // namespace chanload
