// Building the eleven commands of one channel from the log's letters.
#include "chanload/channel_commands.h"

#include <string_view>

namespace chanload {

namespace {

// A log letter and the argument character it becomes.
struct Translation {
    char letter;
    char arg;
};

constexpr std::array<Translation, 3> kGain{{
    {'A', r8::cmd::gain_arg::kAttenuator},
    {'O', r8::cmd::gain_arg::kOff},
    {'P', r8::cmd::gain_arg::kPreamp},
}};
constexpr std::array<Translation, 6> kMode{{
    {'U', r8::cmd::mode_arg::kUsb},
    {'L', r8::cmd::mode_arg::kLsb},
    {'R', r8::cmd::mode_arg::kRtty},
    {'C', r8::cmd::mode_arg::kCw},
    {'F', r8::cmd::mode_arg::kFm},
    {'A', r8::cmd::mode_arg::kAm},
}};
constexpr std::array<Translation, 3> kBlanker{{
    {'N', r8::cmd::blanker_arg::kNarrow},
    {'O', r8::cmd::blanker_arg::kOff},
    {'W', r8::cmd::blanker_arg::kWide},
}};

// One setting command: its letter, where its argument stands in the row,
// and the translation of the log letter (none: sent as it is).
struct SettingStep {
    char letter;
    int pos;
    const Translation* table;
    int table_size;
};

template <std::size_t N>
constexpr SettingStep translated(char letter, int pos, const std::array<Translation, N>& t) {
    return {letter, pos, t.data(), static_cast<int>(N)};
}
constexpr SettingStep plain(char letter, int pos) { return {letter, pos, nullptr, 0}; }

// Steps b to j, in the order they are sent.
constexpr std::array<SettingStep, 9> kSettingSteps{{
    plain('V', db_pos::kVfo),
    plain('A', db_pos::kAntenna),
    translated('G', db_pos::kGain, kGain),
    plain('A', db_pos::kAgc),
    plain('W', db_pos::kBandwidth),
    translated('M', db_pos::kMode, kMode),
    translated('B', db_pos::kBlanker, kBlanker),
    plain('N', db_pos::kNotch),
    plain('S', db_pos::kSynchro),
}};

// A setting command; an untranslatable letter gives the command letter and
// CR with nothing between them.
r8::Command setting_command(const SettingStep& s, char value) {
    r8::Command c;
    c.push(s.letter);
    if (!s.table) {
        c.push(value);
    } else {
        for (int i = 0; i < s.table_size; ++i) {
            if (s.table[i].letter == value) {
                c.push(s.table[i].arg);
                break;
            }
        }
    }
    return c.push(r8::kCr);
}

char digit(int d) { return static_cast<char>('0' + d); }

}  // namespace

void ChannelCounter::advance() {
    if (tens == 9 && units == 9) return;
    if (++units == 10) {
        units = 0;
        ++tens;
    }
}

ChannelCommands channel_commands(const DbRow& row, const ChannelCounter& counter) {
    ChannelCommands out;
    std::string_view freq(row.data() + db_pos::kFreq, db_pos::kFreqChars);
    out[0] = r8::cmd::loader_frequency(freq);
    for (std::size_t i = 0; i < kSettingSteps.size(); ++i) {
        const SettingStep& s = kSettingSteps[i];
        out[i + 1] = setting_command(s, row[s.pos]);
    }
    out[kChannelSteps - 1] = r8::cmd::store(digit(counter.tens), digit(counter.units));
    return out;
}

}  // namespace chanload
