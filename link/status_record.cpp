// Decoding tables of the status digits, indexed by v = 0-15, and the decoder
// that walks them.
#include "link/status_record.h"

namespace r8 {

namespace {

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
constexpr std::array<AgcBlanker, 16> kAgcBlanker{{
    {A::kOff, B::kOff},     {A::kNone, B::kNone},   {A::kFast, B::kOff},    {A::kSlow, B::kOff},
    {A::kOff, B::kNarrow},  {A::kNone, B::kNone},   {A::kFast, B::kNarrow}, {A::kSlow, B::kNarrow},
    {A::kNone, B::kNone},   {A::kNone, B::kNone},   {A::kNone, B::kNone},   {A::kNone, B::kNone},
    {A::kOff, B::kWide},    {A::kNone, B::kNone},   {A::kFast, B::kWide},   {A::kSlow, B::kWide},
}};

// Position 5: preamplifier/attenuator in bits 2-3, notch on when bit 1 is set.
struct GainNotch { Gain gain; Notch notch; };
constexpr std::array<GainNotch, 16> kGainNotch{{
    {G::kOff, N::kOff},          {G::kOff, N::kOff},          {G::kOff, N::kOn},          {G::kOff, N::kOn},
    {G::kAttenuator, N::kOff},   {G::kAttenuator, N::kOff},   {G::kAttenuator, N::kOn},   {G::kAttenuator, N::kOn},
    {G::kPreamp, N::kOff},       {G::kPreamp, N::kOff},       {G::kPreamp, N::kOn},       {G::kPreamp, N::kOn},
    {G::kNone, N::kNone},        {G::kNone, N::kNone},        {G::kNone, N::kNone},       {G::kNone, N::kNone},
}};

// Position 6: mode group in bits 0-1 (0 sideband, 1 RTTY/CW, 2 FM/AM; -1
// none), antenna in bits 2-3.
struct GroupAntenna { int group; Antenna antenna; };
constexpr std::array<GroupAntenna, 16> kGroupAntenna{{
    {0, Antenna::k1},     {1, Antenna::k1},     {2, Antenna::k1},     {-1, Antenna::kNone},
    {0, Antenna::kThird}, {1, Antenna::kThird}, {2, Antenna::kThird}, {-1, Antenna::kNone},
    {0, Antenna::k2},     {1, Antenna::k2},     {2, Antenna::k2},     {-1, Antenna::kNone},
    {-1, Antenna::kNone}, {-1, Antenna::kNone}, {-1, Antenna::kNone}, {-1, Antenna::kNone},
}};

// Position 7: bandwidth in bits 0-2, mode sub-bit in bit 3 (-1 none).
struct BandwidthSub { Bandwidth bandwidth; int sub; };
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
constexpr std::array<VfoSynchro, 16> kVfoSynchro{{
    {V::kB, S::kOff}, kNoVfo, {V::kB, S::kOff}, kNoVfo,
    {V::kB, S::kOn},  kNoVfo, {V::kB, S::kOn},  kNoVfo,
    {V::kA, S::kOff}, kNoVfo, {V::kA, S::kOff}, kNoVfo,
    {V::kA, S::kOn},  kNoVfo, {V::kA, S::kOn},  kNoVfo,
}};

// Log letters, indexed by enumerator; index 0 is "no indication".
constexpr std::string_view kModeLetters = "-AFCRLU";
constexpr std::string_view kAgcLetters = "-OSF";
constexpr std::string_view kGainLetters = "-OAP";
constexpr std::string_view kBlankerLetters = "-ONW";
constexpr std::string_view kVfoLetters = "-AB";
constexpr std::string_view kAntennaLetters = "-12C";
constexpr std::string_view kNotchLetters = "-FO";
constexpr std::string_view kSynchroLetters = "-OF";
constexpr std::array<std::array<char, 2>, 6> kBandwidthChars{{
    {'-', '-'}, {'6', '0'}, {'4', '0'}, {'2', '3'}, {'1', '8'}, {'0', '5'},
}};

template <typename E>
char letter(std::string_view table, E e) {
    auto i = static_cast<std::size_t>(e);
    return i < table.size() ? table[i] : '-';
}

char at(std::string_view text, int pos, char missing) {
    return pos < static_cast<int>(text.size()) ? text[pos] : missing;
}

// The text of a line: up to its first NUL or line end.
std::string_view line_text(std::string_view text) {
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

bool fits(Form f, char ch, int pos) {
    const auto c = static_cast<unsigned char>(ch);
    const bool digit = c >= '0' && c <= '9';
    switch (f) {
        case Form::kAny: return true;
        case Form::kMarker: return c == '*' || c == ' ';
        case Form::kDigit: return digit;
        case Form::kDigitOrBlank: return digit || c == ' ';
        case Form::kStatusDigit: return c >= '0' && c <= '?';
        case Form::kPoint: return c == '.';
        case Form::kPrintable: return c >= 0x20 && c < 0x7F;
        case Form::kUnit: return (c & ~0x20u) == static_cast<unsigned char>(kUnit[pos - kUnitPos]);
    }
    return false;
}

}  // namespace

int StatusRecord::digit_at(int position) const {
    int i = position - kDigitFirst;
    if (i < 0 || i >= kDigitCount) return -1;
    int v = digit[i];
    return v >= 0 && v <= 15 ? v : -1;
}

bool has_record_form(std::string_view line) {
    const std::string_view text = line_text(line);
    const int n = static_cast<int>(text.size());
    if (n < kMinRecordLength || n > kRecordLength) return false;
    for (int i = 0; i < n; ++i)
        if (!fits(kRecordForm[static_cast<std::size_t>(i)], text[static_cast<std::size_t>(i)], i)) return false;
    return true;
}

StatusRecord decode_status(std::string_view text) {
    // The text stops at a NUL or at its line end.
    text = line_text(text);

    StatusRecord r;
    r.marker = at(text, kMarkerPos, '\0');
    r.channel = {at(text, kChannelPos, ' '), at(text, kChannelPos + 1, ' ')};
    for (int i = 0; i < 10; ++i) r.frequency[i] = at(text, kFrequencyPos + i, ' ');
    for (int i = 0; i < kDigitCount; ++i) {
        r.digit_char[i] = at(text, kDigitFirst + i, '\0');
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

    if (r.mode == Mode::kFm) {
        r.agc = Agc::kNone;
        r.blanker = Blanker::kNone;
        r.bandwidth = Bandwidth::kNone;
        r.notch = Notch::kNone;
        r.synchro = Synchro::kNone;
    }
    return r;
}

std::array<char, 10> panel_frequency(const StatusRecord& r) {
    // Record characters 11-16 are frequency[1..6], 17-19 are frequency[7..9].
    const auto& f = r.frequency;
    return {f[1], f[2], f[3], f[4], f[5], f[6], '.', f[7], f[8], f[9]};
}

char log_letter(Mode m) { return letter(kModeLetters, m); }
char log_letter(Agc a) { return letter(kAgcLetters, a); }
char log_letter(Gain g) { return letter(kGainLetters, g); }
char log_letter(Blanker b) { return letter(kBlankerLetters, b); }
char log_letter(Vfo v) { return letter(kVfoLetters, v); }
char log_letter(Antenna a) { return letter(kAntennaLetters, a); }
char log_letter(Notch n) { return letter(kNotchLetters, n); }
char log_letter(Synchro s) { return letter(kSynchroLetters, s); }

std::array<char, 2> log_bandwidth(Bandwidth b) {
    auto i = static_cast<std::size_t>(b);
    return i < kBandwidthChars.size() ? kBandwidthChars[i] : kBandwidthChars[0];
}

std::optional<std::uint32_t> record_freq_10hz(const StatusRecord& r) {
    const auto& t = r.frequency;
    std::uint32_t v = 0;
    for (int i = 1; i <= 8; ++i) {
        const char c = t[static_cast<std::size_t>(i)];
        if (i == 3) {
            if (c != '.') return std::nullopt;
            continue;
        }
        if (i == 1 && c == ' ') continue;
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return v;
}

}  // namespace r8
