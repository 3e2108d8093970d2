// Decoding tables of the status digits, indexed by v = 0-15, and the decoder
// that walks them.
#include "link/status_record.h"

#include <type_traits>

namespace r8 {

namespace {

// Positions count from 0 at the marker, and digit_at() takes these record positions, not indexes
// into the digit array. The frequency field starts at 10, so frequency[i] is position 10 + i.
constexpr int kMarkerPos = 0;
constexpr int kChannelPos = 1;
constexpr int kFrequencyPos = 10;
constexpr int kAgcBlankerPos = 4;
constexpr int kGainNotchPos = 5;
constexpr int kGroupAntennaPos = 6;
constexpr int kBandwidthPos = 7;
constexpr int kVfoSynchroPos = 8;

using A = Agc;
using B = Blanker;
using G = Gain;
using N = Notch;
using W = Bandwidth;
using V = Vfo;
using S = Synchro;

// Position 4: AGC in bits 0-1, blanker in bits 2-3, decoded together.
struct AgcBlanker { Agc agc; Blanker blanker; };
// Character '6' is v = 6, binary 0110: low bits 2 give fast, high bits 1 give narrow. Low bits of
// 1 or high bits of 2 blank both settings, even when the other half alone would be readable.
constexpr std::array<AgcBlanker, 16> kAgcBlanker{{
    {A::kOff, B::kOff},     {A::kNone, B::kNone},   {A::kFast, B::kOff},    {A::kSlow, B::kOff},
    {A::kOff, B::kNarrow},  {A::kNone, B::kNone},   {A::kFast, B::kNarrow}, {A::kSlow, B::kNarrow},
    {A::kNone, B::kNone},   {A::kNone, B::kNone},   {A::kNone, B::kNone},   {A::kNone, B::kNone},
    {A::kOff, B::kWide},    {A::kNone, B::kNone},   {A::kFast, B::kWide},   {A::kSlow, B::kWide},
}};

// Position 5: preamplifier/attenuator in bits 2-3, notch on when bit 1 is set.
struct GainNotch { Gain gain; Notch notch; };
// Bit 0 makes no difference, so v = 6 and v = 7 both read as attenuator with notch on.
constexpr std::array<GainNotch, 16> kGainNotch{{
    {G::kOff, N::kOff},          {G::kOff, N::kOff},          {G::kOff, N::kOn},          {G::kOff, N::kOn},
    {G::kAttenuator, N::kOff},   {G::kAttenuator, N::kOff},   {G::kAttenuator, N::kOn},   {G::kAttenuator, N::kOn},
    {G::kPreamp, N::kOff},       {G::kPreamp, N::kOff},       {G::kPreamp, N::kOn},       {G::kPreamp, N::kOn},
    {G::kNone, N::kNone},        {G::kNone, N::kNone},        {G::kNone, N::kNone},       {G::kNone, N::kNone},
}};

// Position 6: mode group in bits 0-1 (0 sideband, 1 RTTY/CW, 2 FM/AM; -1
// none), antenna in bits 2-3.
struct GroupAntenna { int group; Antenna antenna; };
// The antenna bits do not follow the enumerator order: 1 is kThird and 2 is k2. So v = 9 gives
// group 1 with antenna 2.
constexpr std::array<GroupAntenna, 16> kGroupAntenna{{
    {0, Antenna::k1},     {1, Antenna::k1},     {2, Antenna::k1},     {-1, Antenna::kNone},
    {0, Antenna::kThird}, {1, Antenna::kThird}, {2, Antenna::kThird}, {-1, Antenna::kNone},
    {0, Antenna::k2},     {1, Antenna::k2},     {2, Antenna::k2},     {-1, Antenna::kNone},
    {-1, Antenna::kNone}, {-1, Antenna::kNone}, {-1, Antenna::kNone}, {-1, Antenna::kNone},
}};

// Position 7: bandwidth in bits 0-2, mode sub-bit in bit 3 (-1 none).
struct BandwidthSub { Bandwidth bandwidth; int sub; };
// v = 10 (character ':') is 2.3 kHz with sub-bit 1, which makes USB when position 6 gave group 0.
constexpr std::array<BandwidthSub, 16> kBandwidthSub{{
    {W::k0_5, 0}, {W::k1_8, 0}, {W::k2_3, 0}, {W::k4, 0},
    {W::k6, 0},   {W::kNone, -1}, {W::kNone, -1}, {W::kNone, -1},
    {W::k0_5, 1}, {W::k1_8, 1}, {W::k2_3, 1}, {W::k4, 1},
    {W::k6, 1},   {W::kNone, -1}, {W::kNone, -1}, {W::kNone, -1},
}};

// Mode from the group of position 6 and the sub-bit of position 7.
constexpr std::array<std::array<Mode, 2>, 3> kMode{{
    {Mode::kLsb, Mode::kUsb},
    {Mode::kRtty, Mode::kCw},
    {Mode::kFm, Mode::kAm},
}};

// Position 8: VFO in bit 3 (1 = A), synchro in bit 2 (1 = on); odd values
// give neither.
struct VfoSynchro { Vfo vfo; Synchro synchro; };
constexpr VfoSynchro kNoVfo{V::kNone, S::kNone};
// Bit 1 is ignored: v = 8 and v = 10 both read as VFO A with synchro off.
constexpr std::array<VfoSynchro, 16> kVfoSynchro{{
    {V::kB, S::kOff}, kNoVfo, {V::kB, S::kOff}, kNoVfo,
    {V::kB, S::kOn},  kNoVfo, {V::kB, S::kOn},  kNoVfo,
    {V::kA, S::kOff}, kNoVfo, {V::kA, S::kOff}, kNoVfo,
    {V::kA, S::kOn},  kNoVfo, {V::kA, S::kOn},  kNoVfo,
}};

// Calls fn with the record's field of a setting (power has none).
template <typename Record, typename Fn>
void with_field(Record& r, Setting s, Fn fn) {
    // The fields differ in type, so fn must accept each of the enumerations, which is why callers
    // pass generic lambdas. For power fn is never called, so a caller's result must already hold
    // its "no indication" value.
    switch (s) {
        case Setting::kPower: return;
        case Setting::kMode: return fn(r.mode);
        case Setting::kBandwidth: return fn(r.bandwidth);
        case Setting::kAgc: return fn(r.agc);
        case Setting::kGain: return fn(r.gain);
        case Setting::kBlanker: return fn(r.blanker);
        case Setting::kVfo: return fn(r.vfo);
        case Setting::kAntenna: return fn(r.antenna);
        case Setting::kNotch: return fn(r.notch);
        case Setting::kSynchro: return fn(r.synchro);
    }
}

// The caller picks what a short text yields. A missing status digit becomes NUL, which digit_at()
// rejects, while a missing channel or frequency character becomes a blank.
char at(std::string_view text, int pos, char missing) {
    return pos < static_cast<int>(text.size()) ? text[pos] : missing;
}

// The text of a line: up to its first NUL or line end.
std::string_view line_text(std::string_view text) {
    // The explicit length 3 is needed because the set begins with a NUL; built as a plain C string
    // it would be empty and match nothing.
    if (auto end = text.find_first_of(std::string_view("\0\r\n", 3)); end != std::string_view::npos)
        return text.substr(0, end);
    return text;
}

// What each position of a record may hold.
enum class Form : std::uint8_t { kAny, kMarker, kDigit, kDigitOrBlank, kStatusDigit, kPoint, kPrintable, kUnit };
constexpr std::array<Form, kRecordLength> kRecordForm{{
    Form::kMarker,      Form::kDigit,       Form::kDigit,       Form::kAny,           // 0-3
    Form::kStatusDigit, Form::kStatusDigit, Form::kStatusDigit, Form::kStatusDigit,   // 4-7
    Form::kStatusDigit, Form::kAny,         Form::kPrintable,   Form::kDigitOrBlank,  // 8-11
    Form::kDigit,       Form::kPoint,       Form::kDigit,       Form::kDigit,         // 12-15
    Form::kDigit,       Form::kDigit,       Form::kDigit,       Form::kPrintable,     // 16-19
    Form::kUnit,        Form::kUnit,        Form::kUnit,                              // 20-22
}};
constexpr std::string_view kUnit = "MHZ";  // compared without case
constexpr int kUnitPos = 20;

// pos matters only for kUnit, where it picks the letter to compare; kUnit entries must therefore
// stay at positions 20-22 or the index leaves the string.
bool fits(Form f, char ch, int pos) {
    const auto c = static_cast<unsigned char>(ch);
    const bool digit = c >= '0' && c <= '9';
    switch (f) {
        case Form::kAny: return true;
        case Form::kMarker: return c == '*' || c == ' ';
        case Form::kDigit: return digit;
        case Form::kDigitOrBlank: return digit || c == ' ';
        // '0' to '?' are 16 consecutive ASCII codes, so ':' stands for 10 and '?' for 15.
        case Form::kStatusDigit: return c >= '0' && c <= '?';
        case Form::kPoint: return c == '.';
        case Form::kPrintable: return c >= 0x20 && c < 0x7F;
        // Clearing bit 0x20 folds ASCII lower case to upper: 'm' (0x6D) becomes 'M' (0x4D).
        case Form::kUnit: return (c & ~0x20u) == static_cast<unsigned char>(kUnit[pos - kUnitPos]);
    }
    return false;
}

}  // namespace

// Every table lookup in decode_status() goes through this range check, since digit keeps whatever
// the subtraction gave: -48 for a missing character, 17 for 'A'.
int StatusRecord::digit_at(int position) const {
    int i = position - kDigitFirst;
    if (i < 0 || i >= kDigitCount) return -1;
    int v = digit[i];
    return v >= 0 && v <= 15 ? v : -1;
}

bool has_record_form(std::string_view line) {
    const std::string_view text = line_text(line);
    const int n = static_cast<int>(text.size());
    // This check also bounds the loop's index into kRecordForm. An empty line fails here.
    if (n < kMinRecordLength || n > kRecordLength) return false;
    for (int i = 0; i < n; ++i)
        if (!fits(kRecordForm[static_cast<std::size_t>(i)], text[static_cast<std::size_t>(i)], i)) return false;
    return true;
}

// Does not check the form: each position is decoded on its own, and an unreadable one leaves its
// settings at kNone.
StatusRecord decode_status(std::string_view text) {
    // The text stops at a NUL or at its line end.
    text = line_text(text);

    StatusRecord r;
    r.marker = at(text, kMarkerPos, '\0');
    r.channel = {at(text, kChannelPos, ' '), at(text, kChannelPos + 1, ' ')};
    for (int i = 0; i < 10; ++i) r.frequency[i] = at(text, kFrequencyPos + i, ' ');
    for (int i = 0; i < kDigitCount; ++i) {
        r.digit_char[i] = at(text, kDigitFirst + i, '\0');
        // Going through unsigned char keeps bytes above 0x7F positive, so they land above 15.
        r.digit[i] = static_cast<unsigned char>(r.digit_char[i]) - '0';
    }

    r.channel_show = r.marker == '*'   ? ChannelShow::kMemory
                     : r.marker == ' ' ? ChannelShow::kVfo
                                       : ChannelShow::kNotShown;

    if (int v = r.digit_at(kAgcBlankerPos); v >= 0) {
        r.agc = kAgcBlanker[v].agc;
        r.blanker = kAgcBlanker[v].blanker;
    }
    if (int v = r.digit_at(kGainNotchPos); v >= 0) {
        r.gain = kGainNotch[v].gain;
        r.notch = kGainNotch[v].notch;
    }
    // The mode needs two digits, so both halves are kept until positions 6 and 7 are read. '0'
    // then '8' gives group 0, sub-bit 1: USB. If either stays -1 there is no mode.
    int group = -1;
    if (int v = r.digit_at(kGroupAntennaPos); v >= 0) {
        group = kGroupAntenna[v].group;
        r.antenna = kGroupAntenna[v].antenna;
    }
    int sub = -1;
    if (int v = r.digit_at(kBandwidthPos); v >= 0) {
        r.bandwidth = kBandwidthSub[v].bandwidth;
        sub = kBandwidthSub[v].sub;
    }
    if (group >= 0 && sub >= 0) r.mode = kMode[group][sub];
    if (int v = r.digit_at(kVfoSynchroPos); v >= 0) {
        r.vfo = kVfoSynchro[v].vfo;
        r.synchro = kVfoSynchro[v].synchro;
    }

    // This must follow all the digit decoding, as it clears fields set above. The raw digits stay
    // as received.
    if (r.mode == Mode::kFm)
        for (const SettingKind& k : kSettingKinds)
            if (!k.shown_in_fm) with_field(r, k.setting, [](auto& e) { e = {}; });  // kNone
    return r;
}

std::array<char, 10> panel_frequency(const StatusRecord& r) {
    // Record characters 11-16 are frequency[1..6], 17-19 are frequency[7..9].
    const auto& f = r.frequency;
    // A field of "  7.20500 " (frequency[0] first) gives " 7.205.00 ". The ten characters carry no
    // NUL.
    return {f[1], f[2], f[3], f[4], f[5], f[6], '.', f[7], f[8], f[9]};
}

std::uint8_t value_of(const StatusRecord& r, Setting s) {
    std::uint8_t value = 0;
    with_field(r, s, [&value](const auto& e) { value = static_cast<std::uint8_t>(e); });
    return value;
}

// The number is cast without a range check, and digit and digit_char are not updated;
// status_digits() works from the enumerators instead.
void set_value(StatusRecord& r, Setting s, std::uint8_t value) {
    with_field(r, s, [value](auto& e) { e = static_cast<std::remove_reference_t<decltype(e)>>(value); });
}

char log_letter(Setting s, std::uint8_t value) {
    const SettingValue* v = find_value(s, value);
    // Only the first character is used, so 2.3 kHz would give '2'; log_bandwidth() gives both
    // digits. Power has no log text and gives '-'.
    return v && !v->log.empty() ? v->log[0] : '-';
}

char log_letter(const StatusRecord& r, Setting s) { return log_letter(s, value_of(r, s)); }

std::array<char, 2> log_bandwidth(Bandwidth b) {
    // The log writes a bandwidth as "d.d".
    const SettingValue* v = find_value(b);
    // The length check guards the indexes 0 and 2.
    if (!v || v->log.size() != 3) return {'-', '-'};
    return {v->log[0], v->log[2]};
}

std::array<char, kDigitCount> status_digits(const StatusRecord& s) {
    // Each digit is the first value of its position's table that decodes
    // to what is wanted.
    auto first = [](const auto& table, auto wanted) {
        // Searching upwards makes the lowest v win: attenuator with notch on gives '6', not '7'.
        for (std::size_t v = 0; v < table.size(); ++v)
            if (wanted(table[v])) return static_cast<char>('0' + v);
        return '0';
    };
    // With no mode nothing matches and both stay 0, the pair for LSB, so antenna and bandwidth can
    // still be encoded. USB with antenna 2 and 2.3 kHz gives '8' and ':'.
    int group = 0, sub = 0;
    for (int g = 0; g < 3; ++g)
        for (int b = 0; b < 2; ++b)
            if (kMode[g][b] == s.mode) group = g, sub = b;
    return {
        first(kAgcBlanker, [&](const AgcBlanker& e) { return e.agc == s.agc && e.blanker == s.blanker; }),
        first(kGainNotch, [&](const GainNotch& e) { return e.gain == s.gain && e.notch == s.notch; }),
        first(kGroupAntenna, [&](const GroupAntenna& e) { return e.group == group && e.antenna == s.antenna; }),
        first(kBandwidthSub, [&](const BandwidthSub& e) { return e.bandwidth == s.bandwidth && e.sub == sub; }),
        first(kVfoSynchro, [&](const VfoSynchro& e) { return e.vfo == s.vfo && e.synchro == s.synchro; }),
    };
}

std::optional<std::uint32_t> record_freq_10hz(const StatusRecord& r) {
    const auto& t = r.frequency;
    std::uint32_t v = 0;
    // " 7.20500" gives 720500, that is 7.205 MHz. At most seven digits are gathered, so the value
    // cannot overflow 32 bits.
    for (int i = 1; i <= 8; ++i) {
        const char c = t[static_cast<std::size_t>(i)];
        if (i == 3) {
            if (c != '.') return std::nullopt;
            continue;
        }
        // Only the leading digit may be blank; a blank further on yields no frequency.
        if (i == 1 && c == ' ') continue;
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return v;
}

}  // namespace r8
