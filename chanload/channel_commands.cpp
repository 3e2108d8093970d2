// Building the eleven commands of one channel from the log's letters.
#include "chanload/channel_commands.h"

#include <string_view>

#include "chanload/setting_fields.h"
#include "link/commands.h"

namespace chanload {

namespace {

static_assert(kSettingFieldCount == kChannelSteps - 2, "steps b to j are the settings");

// A setting command; none for a field without indication (or, never in a
// checked row, a letter the field does not know).
r8::Command setting_command(const SettingField& f, char value) {
    const r8::SettingValue* v = find_letter(f, value);
    if (!v) return {};
    return r8::cmd::setting(*v);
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
    for (std::size_t i = 0; i < kSettingFields.size(); ++i) {
        const SettingField& f = kSettingFields[i];
        out[i + 1] = setting_command(f, row[static_cast<std::size_t>(f.pos)]);
    }
    out[kChannelSteps - 1] = r8::cmd::store(digit(counter.tens), digit(counter.units));
    return out;
}

}  // namespace chanload
