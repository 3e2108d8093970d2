// Fuzz harness for reading a marked log file and checking its marked rows:
// any file reads without fault, and every row the check passes is on a
// frequency the receiver tunes and becomes commands it knows, each setting
// "<letter><argument>" CR or nothing, never a byte of the row that has no
// command.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "tests/fuzz_require.h"
#include "chanload/channel_commands.h"
#include "chanload/log_file.h"
#include "chanload/setting_fields.h"

namespace {

void require(bool ok, const char* what, std::string_view input) { fuzz::require(ok, "marked log", what, input); }

bool known_command(const chanload::SettingField& f, const r8::Command& c) {
    if (c.size() == 0) return true;
    if (c.size() != 3 || c.text()[0] != f.command() || c.text()[2] != '\r') return false;
    return std::ranges::any_of(r8::kSettingValues, [&](const r8::SettingValue& v) {
        return v.setting == f.setting && !v.log.empty() && v.arg == c.text()[1];
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::FILE* f = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f) return 0;
    auto t = std::make_unique<chanload::LogTables>();
    const chanload::ReadOutcome outcome = chanload::read_log(f, *t);
    std::fclose(f);
    require(t->rows <= chanload::kMaxRows && t->chosen <= chanload::kMaxChosen, "more rows than the tables hold", in);
    if (outcome != chanload::ReadOutcome::kOk) return 0;

    const chanload::RowCheck check = chanload::check_marked_rows(*t);
    // Only rows before the first refused one are known fit.
    const int fit = check.fault == chanload::RowFault::kNone ? t->chosen : check.index;
    if (check.fault == chanload::RowFault::kBadSetting) {
        require(check.setting >= 0 && check.setting < chanload::kSettingFieldCount, "a refused setting out of the table",
                in);
        const chanload::SettingField& s = chanload::kSettingFields[static_cast<std::size_t>(check.setting)];
        const char c = t->db[static_cast<std::size_t>(check.index)][static_cast<std::size_t>(s.pos)];
        require(c != chanload::kNoIndication && !chanload::find_letter(s, c), "a loadable letter refused", in);
    }
    for (int i = 0; i < fit; ++i) {
        const chanload::ChannelCommands cmds = chanload::channel_commands(t->db[static_cast<std::size_t>(i)], {});
        const std::uint32_t tuned = chanload::log_frequency_10hz(t->db[static_cast<std::size_t>(i)].data() +
                                                                chanload::db_pos::kFreq);
        require(tuned >= chanload::kLowestFrequency10Hz && tuned <= chanload::kHighestFrequency10Hz,
                "a frequency the receiver cannot tune let through", in);
        const std::string_view freq = cmds[0].text();
        // "F" and the eight characters, without a CR, as the loader sends it.
        require(freq.size() == 9 && freq[0] == 'F', "a frequency command of another form", in);
        for (std::size_t k = 1; k < 9; ++k)
            require((freq[k] >= '0' && freq[k] <= '9') || (k == 3 && freq[k] == '.'), "a frequency byte not sent as such",
                    in);
        for (std::size_t k = 0; k < chanload::kSettingFields.size(); ++k)
            require(known_command(chanload::kSettingFields[k], cmds[k + 1]), "a setting command the receiver lacks", in);
    }
    return 0;
}
