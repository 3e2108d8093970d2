// The rigctld text protocol over this receiver: the command table, the
// receiver's modes, passbands, levels and functions as tables in Hamlib's
// names and bits, the line parser and the answer formatter.  Pure: no I/O,
// no clock.
#include "net/rigctl_protocol.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace net {
namespace {

// parse_line searches this table from the top, by long_name after a backslash or by short_name for
// a single byte, so the first match wins. The byte is compared unsigned, which lets codes such as
// 0x88 match. args is the exact number of words the command takes, and key1 and key2 label its
// values in the extended form.
constexpr CommandSpec kCommands[] = {
    {.short_name = 'f', .long_name = "get_freq", .op = Op::kGetFreq, .args = 0, .key1 = "Frequency", .key2 = {}},
    {.short_name = 'F', .long_name = "set_freq", .op = Op::kSetFreq, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 'm', .long_name = "get_mode", .op = Op::kGetMode, .args = 0, .key1 = "Mode", .key2 = "Passband"},
    {.short_name = 'M', .long_name = "set_mode", .op = Op::kSetMode, .args = 2, .key1 = {}, .key2 = {}},
    {.short_name = 'v', .long_name = "get_vfo", .op = Op::kGetVfo, .args = 0, .key1 = "VFO", .key2 = {}},
    {.short_name = 'V', .long_name = "set_vfo", .op = Op::kSetVfo, .args = 1, .key1 = {}, .key2 = {}},
    // rigctld answers a level or a function without a key in the extended form.
    {.short_name = 'l', .long_name = "get_level", .op = Op::kGetLevel, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 'L', .long_name = "set_level", .op = Op::kSetLevel, .args = 2, .key1 = {}, .key2 = {}},
    {.short_name = 'u', .long_name = "get_func", .op = Op::kGetFunc, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 'U', .long_name = "set_func", .op = Op::kSetFunc, .args = 2, .key1 = {}, .key2 = {}},
    {.short_name = 'e', .long_name = "get_mem", .op = Op::kGetMem, .args = 0, .key1 = "Memory#", .key2 = {}},
    {.short_name = 'E', .long_name = "set_mem", .op = Op::kSetMem, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 0x88, .long_name = "get_powerstat", .op = Op::kGetPower, .args = 0, .key1 = "Power Status", .key2 = {}},
    {.short_name = 0x87, .long_name = "set_powerstat", .op = Op::kSetPower, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 0x8b, .long_name = "get_dcd", .op = Op::kGetDcd, .args = 0, .key1 = "DCD", .key2 = {}},
    {.short_name = '_', .long_name = "get_info", .op = Op::kGetInfo, .args = 0, .key1 = "Info", .key2 = {}},
    {.short_name = 0, .long_name = "dump_state", .op = Op::kDumpState, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = '1', .long_name = "dump_caps", .op = Op::kDumpCaps, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 0, .long_name = "chk_vfo", .op = Op::kChkVfo, .args = 0, .key1 = "ChkVFO", .key2 = {}},
    // The network client asks before every mode change; the mode is never locked here.
    {.short_name = 0, .long_name = "get_lock_mode", .op = Op::kGetLockMode, .args = 0, .key1 = "Locked", .key2 = {}},
    {.short_name = 'q', .long_name = "quit", .op = Op::kQuit, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 'Q', .long_name = "quit", .op = Op::kQuit, .args = 0, .key1 = {}, .key2 = {}},
    // A receiver has no transmitter, so no PTT, split, XIT or keyer; no RIT either.
    {.short_name = 'T', .long_name = "set_ptt", .op = Op::kNotAvailable, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 't', .long_name = "get_ptt", .op = Op::kNotAvailable, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 'S', .long_name = "set_split_vfo", .op = Op::kNotAvailable, .args = 2, .key1 = {}, .key2 = {}},
    {.short_name = 's', .long_name = "get_split_vfo", .op = Op::kNotAvailable, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 'I', .long_name = "set_split_freq", .op = Op::kNotAvailable, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 'i', .long_name = "get_split_freq", .op = Op::kNotAvailable, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 'X', .long_name = "set_split_mode", .op = Op::kNotAvailable, .args = 2, .key1 = {}, .key2 = {}},
    {.short_name = 'x', .long_name = "get_split_mode", .op = Op::kNotAvailable, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 'Z', .long_name = "set_xit", .op = Op::kNotAvailable, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 'z', .long_name = "get_xit", .op = Op::kNotAvailable, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 'J', .long_name = "set_rit", .op = Op::kNotAvailable, .args = 1, .key1 = {}, .key2 = {}},
    {.short_name = 'j', .long_name = "get_rit", .op = Op::kNotAvailable, .args = 0, .key1 = {}, .key2 = {}},
    {.short_name = 'b', .long_name = "send_morse", .op = Op::kNotAvailable, .args = 1, .key1 = {}, .key2 = {}},
};

// Hamlib's mode bits, in their order, and the passband Hamlib's "0"
// (normal) stands for; the names and arguments are the catalogue's.  FM has
// no passband of its own.
struct ModeEntry {
    r8::Mode mode;
    std::string_view name;
    char arg;
    unsigned bit;
    // 0 marks a mode without a passband: set_mode then sends no bandwidth, and the dump lists no
    // filter for it.
    int normal_hz;
};
// Name and argument come from the settings catalogue, so a row here adds just the Hamlib bit and
// the normal passband.
constexpr ModeEntry mode_entry(r8::Mode m, unsigned bit, int normal_hz) {
    return {m, r8::net_name(m), r8::arg_of(m), bit, normal_hz};
}
constexpr ModeEntry kModes[] = {
    mode_entry(r8::Mode::kAm, 0x01, 6000),   mode_entry(r8::Mode::kCw, 0x02, 500),
    mode_entry(r8::Mode::kUsb, 0x04, 2300),  mode_entry(r8::Mode::kLsb, 0x08, 2300),
    mode_entry(r8::Mode::kRtty, 0x10, 1800), mode_entry(r8::Mode::kFm, 0x20, 0),
};
// This is the union of the bits in kModes, 0x01 to 0x20, written by hand: a new mode row needs its
// bit added here, and in kFilterModes if it has a passband.
constexpr unsigned kAllModes = 0x3f;
constexpr unsigned kFilterModes = 0x1f;  // every mode but FM

// One selectable bandwidth, tying the value a record shows to its width in Hz and to the argument
// that sets it.
struct PassbandEntry {
    r8::Bandwidth bandwidth;
    int hz;
    char arg;
};
constexpr PassbandEntry passband(r8::Bandwidth b, int hz) { return {b, hz, r8::arg_of(b)}; }
// The widest stands first and the order must stay so: nearest_bandwidth keeps the earlier row on a
// tie, and the state dump lists the filters in this order.
constexpr PassbandEntry kPassbands[] = {
    passband(r8::Bandwidth::k6, 6000),   passband(r8::Bandwidth::k4, 4000),  passband(r8::Bandwidth::k2_3, 2300),
    passband(r8::Bandwidth::k1_8, 1800), passband(r8::Bandwidth::k0_5, 500),
};

// A level a client can name. The name is matched exactly, and the bit is the level's place in the
// masks that dump_state sends.
struct LevelEntry {
    Level level;
    std::string_view name;
    std::uint64_t bit;
    // False makes set_level refuse the level, and leaves it out of the set mask and of the names
    // listed for setting.
    bool settable;
};
// The get mask built from these rows is 0x40020003. The set mask is 0x20003, since STRENGTH can
// only be read.
constexpr LevelEntry kLevels[] = {
    {Level::kPreamp, r8::net_name(r8::Gain::kPreamp), 1ull << 0, true},
    {Level::kAtt, r8::net_name(r8::Gain::kAttenuator), 1ull << 1, true},
    {Level::kAgc, "AGC", 1ull << 17, true},
    {Level::kStrength, "STRENGTH", 1ull << 30, false},
};

// An on/off function; unlike a level it has no settable flag, so the same mask serves for reading
// and setting.
struct FuncEntry {
    Func func;
    std::string_view name;
    std::uint64_t bit;
};
// Together the two bits make the mask 0x2002 in dump_state.
constexpr FuncEntry kFuncs[] = {
    {Func::kNb, "NB", 1ull << 1},
    {Func::kMn, "MN", 1ull << 13},
};

// The names set_vfo accepts. Memory mode counts as a third VFO here, though the receiver's record
// tells it by a marker and not by its VFO field.
struct VfoEntry {
    VfoChoice vfo;
    std::string_view name;
};
constexpr VfoEntry kVfos[] = {
    {VfoChoice::kA, r8::net_name(r8::Vfo::kA)}, {VfoChoice::kB, r8::net_name(r8::Vfo::kB)}, {VfoChoice::kMem, "MEM"}};
constexpr unsigned kVfoBits = 0x10000003;  // VFO A, VFO B, memory

// Hamlib's AGC values: the receiver's AGC a value names (none: a value
// with no AGC of its own here) and the one it sets.
struct AgcEntry {
    // The number a client sends or gets for the AGC level.
    int value;
    // Used for reading: a record showing this AGC is answered with the row's value.
    r8::Agc agc;
    // Used for setting, and for checking that the set took effect. Value 1 sends fast, so a later
    // get_level answers 2, not 1.
    r8::Agc sent;
};
constexpr AgcEntry kAgcs[] = {
    {0, r8::Agc::kOff, r8::Agc::kOff},
    {1, r8::Agc::kNone, r8::Agc::kFast},  // superfast: the fastest there is
    {2, r8::Agc::kFast, r8::Agc::kFast},
    {3, r8::Agc::kSlow, r8::Agc::kSlow},
};

// "0=OFF 2=FAST 3=SLOW": the values that name an AGC of this receiver.
std::string agc_levels() {
    std::string s;
    // The row for value 1 has no AGC of its own and is left out, so clients are not offered it,
    // though set_level still accepts it.
    for (const AgcEntry& e : kAgcs)
        if (e.agc != r8::Agc::kNone)
            (s += s.empty() ? "" : " ") += std::to_string(e.value) + "=" + std::string(r8::net_name(e.agc));
    return s;
}

// The attenuator and preamp are plain switches. These amounts are what a get answers while one is
// on; a set with any value above 0 switches it on, whatever the amount.
constexpr int kAttenuatorDb = 10;
constexpr int kPreampDb = 10;
// A record tells only whether a signal is present, so STRENGTH has just these two values and
// nothing between them.
constexpr int kStrengthSignal = 0;     // S9, in dB over S9
constexpr int kStrengthNoSignal = -54; // S0
constexpr std::uint32_t kMin10Hz = r8::kLowestFreq10Hz;
constexpr std::uint32_t kMax10Hz = r8::kHighestFreq10Hz;
// Channels run from 0 to 99, because a record shows two digits and the recall command takes two.
constexpr int kChannels = 100;
constexpr std::size_t kEchoMax = 64;          // what the extended header repeats of a line
constexpr std::size_t kInfoMax = 200;         // what "\\get_info" gives of its source's text
constexpr int kClientTimeoutMs = 1500;        // above our own 1 s wait for the receiver

constexpr std::string_view kModel = "9002";   // the nearest model Hamlib lists (Drake R-8A)

// Returns the first row that satisfies the predicate, or nullptr. The table is taken by reference,
// so the pointer stays valid as long as the table does, which for the constant tables here is the
// whole run.
template <typename T, std::size_t N, typename Pred>
const T* find_in(const T (&table)[N], Pred p) {
    for (const T& e : table)
        if (p(e)) return &e;
    return nullptr;
}

// CR is not a blank here, which is why parse_line has to strip a trailing one itself.
bool is_space(char c) { return c == ' ' || c == '\t'; }

// The words are views into the given text and must not outlive it. Runs of blanks count as one
// gap, so "USB   2300" gives two words.
std::vector<std::string_view> split(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_space(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !is_space(s[j])) ++j;
        // After trailing blanks i is already at the end and j equals i; without this test an empty
        // word would be added and the argument count would be wrong.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Printable and short, so an answer never carries a client's junk back.
std::string tame(std::string_view s) {
    // The limit cuts the input first, and each byte outside printable ASCII then gives one "?", so
    // the result has at most 64 characters.
    std::string out;
    for (char c : s.substr(0, std::min(s.size(), kEchoMax))) {
        const auto b = static_cast<unsigned char>(c);
        out += b >= 0x20 && b < 0x7f ? c : '?';
    }
    return out;
}

// One line of printable text, however long the source's was.
std::string tame_line(std::string_view s) {
    // A line end within the text would break the one-line answer in two, so it becomes a blank
    // like every other unprintable byte.
    std::string out;
    for (char c : s.substr(0, std::min(s.size(), kInfoMax))) {
        const auto b = static_cast<unsigned char>(c);
        out += b >= 0x20 && b < 0x7f ? c : ' ';
    }
    return out;
}

// Takes the whole word or fails. from_chars accepts no leading "+", so that is dropped first.
bool parse_double(std::string_view s, double& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // The end check refuses "7.1MHz", where reading stops at the M. from_chars also accepts "inf"
    // and "nan", which isfinite turns away.
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Decimal whole numbers only: "2300.0" fails because reading stops at the point, and a number too
// large for a long fails through ec.
bool parse_int(std::string_view s, long& out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

// The receiver's bandwidth argument nearest to a passband (ties: the wider).
char nearest_bandwidth(long hz) {
    // Starts from the widest and moves on only for a strictly smaller distance. 2700 Hz gives 2300
    // (400 away against 1300 from 4000); 5000 Hz lies 1000 from both 6000 and 4000 and stays at
    // 6000.
    const PassbandEntry* best = &kPassbands[0];
    for (const PassbandEntry& p : kPassbands)
        if (std::labs(hz - p.hz) < std::labs(hz - best->hz)) best = &p;
    return best->arg;
}

// Turns the words into the request's typed fields, or sets r.error. parse_line calls it after
// checking the number of words against the table, and the indexing of a relies on that.
void decode_args(Request& r, const std::vector<std::string_view>& a) {
    long n = 0;
    switch (r.spec->op) {
        case Op::kSetFreq: {
            double hz = 0;
            // The upper bound comes before the conversion, so the rounded value fits 32 bits: 1e9
            // Hz is at most 100000000 steps of 10 Hz.
            if (!parse_double(a[0], hz) || hz < 0 || hz > 1e9) { r.error = rprt::kInvalid; return; }
            // Rounds to the receiver's 10 Hz step: 7123456 Hz becomes 712346, which is 7.12346
            // MHz. The range is checked after the rounding.
            const auto f = static_cast<std::uint32_t>(std::llround(hz / 10.0));
            if (f < kMin10Hz || f > kMax10Hz) { r.error = rprt::kInvalid; return; }
            r.freq_10hz = f;
            return;
        }
        case Op::kSetMode: {
            const ModeEntry* m = find_in(kModes, [&](const ModeEntry& e) { return e.name == a[0]; });
            // 0 asks for the mode's normal passband and -1 for no change of passband; anything
            // lower is an error.
            if (!m || !parse_int(a[1], n) || n < -1) { r.error = rprt::kInvalid; return; }
            r.mode_arg = m->arg;
            // "USB 0" becomes 2300 Hz. "USB -1" stays negative and gives bandwidth argument 0,
            // meaning no bandwidth command; FM gives 0 whatever the client asked, since its
            // normal_hz is 0.
            const long hz = n == 0 ? m->normal_hz : n;
            r.bandwidth_arg = hz > 0 && m->normal_hz > 0 ? nearest_bandwidth(hz) : 0;
            return;
        }
        case Op::kSetVfo: {
            const VfoEntry* v = find_in(kVfos, [&](const VfoEntry& e) { return e.name == a[0]; });
            if (!v) { r.error = rprt::kInvalid; return; }
            r.vfo = v->vfo;
            return;
        }
        case Op::kGetLevel:
        case Op::kSetLevel: {
            const LevelEntry* l = find_in(kLevels, [&](const LevelEntry& e) { return e.name == a[0]; });
            // An unknown name is answered as not available, while a bad number for a known name is
            // answered as invalid.
            if (!l) { r.error = rprt::kNotAvailable; return; }
            r.level = l->level;
            // get_level has one word, so a[1] below exists only for set_level.
            if (r.spec->op == Op::kGetLevel) return;
            if (!l->settable) { r.error = rprt::kNotAvailable; return; }
            if (!parse_double(a[1], r.value) || r.value < 0) { r.error = rprt::kInvalid; return; }
            // An AGC number must equal a row of the table exactly: 1 passes although it names no
            // AGC of its own, while 2.5 and 5 are invalid.
            if (l->level == Level::kAgc &&
                !find_in(kAgcs, [&](const AgcEntry& e) { return e.value == r.value; }))
                r.error = rprt::kInvalid;
            return;
        }
        case Op::kGetFunc:
        case Op::kSetFunc: {
            const FuncEntry* f = find_in(kFuncs, [&](const FuncEntry& e) { return e.name == a[0]; });
            if (!f) { r.error = rprt::kNotAvailable; return; }
            r.func = f->func;
            if (r.spec->op == Op::kSetFunc) {
                if (!parse_int(a[1], n)) { r.error = rprt::kInvalid; return; }
                // Any number other than 0 means on and is stored as 1.
                r.value = n != 0;
            }
            return;
        }
        case Op::kSetMem:
            if (!parse_int(a[0], n) || n < 0 || n >= kChannels) { r.error = rprt::kInvalid; return; }
            r.channel = static_cast<int>(n);
            return;
        case Op::kSetPower:
            if (!parse_int(a[0], n) || n < 0 || n > 2) { r.error = rprt::kInvalid; return; }
            r.power_on = n == 1;  // 2 is standby: the receiver's "off" keeps listening for "PO"
            return;
        default:
            return;
    }
}

// The commands where a first word "?" asks for the list of names. For others "?" is an ordinary
// argument, so "V ?" fails as an unknown VFO.
bool takes_query(Op op) {
    return op == Op::kSetMode || op == Op::kGetLevel || op == Op::kSetLevel || op == Op::kGetFunc ||
           op == Op::kSetFunc;
}

// The commands that change the receiver. They are answered with an RPRT line, and an op listed
// neither here nor in is_get does not use the serial line at all.
bool is_set(Op op) {
    switch (op) {
        case Op::kSetFreq: case Op::kSetMode: case Op::kSetVfo: case Op::kSetLevel:
        case Op::kSetFunc: case Op::kSetMem: case Op::kSetPower:
            return true;
        default:
            return false;
    }
}

// The commands answered from a status record. An op added here also needs a case in values_from,
// whose default answers not available.
bool is_get(Op op) {
    switch (op) {
        case Op::kGetFreq: case Op::kGetMode: case Op::kGetVfo: case Op::kGetLevel:
        case Op::kGetFunc: case Op::kGetMem: case Op::kGetPower: case Op::kGetDcd:
            return true;
        default:
            return false;
    }
}

// The answer as it is built: records in the default or the extended form.
class Answer {
  public:
    // Keeps a reference to the request, which must outlive this object. The echo header is written
    // at once, so the values that follow need no knowledge of it.
    explicit Answer(const Request& r) : r_(r) {
        // Only a command it knows is echoed: to an unknown one (Hamlib's
        // client probes with some at open) the answer is the RPRT line
        // alone, else the client takes the echo for the answer.
        if (extended() && r.spec) {
            // "+\set_mode USB 2300" gives the header "set_mode: USB 2300" on a line of its own;
            // with ";" as the prefix, a ";" ends the header instead of the line end.
            out_ = r.name + ":";
            if (!r.echo.empty()) out_ += " " + r.echo;
            out_ += r.separator;
        }
    }
    bool extended() const { return r_.separator != 0; }
    // Adds one value. The key shows in the extended form only, and an empty key, as levels and
    // functions have, leaves the bare value there too.
    void value(std::string_view key, const std::string& text) {
        if (extended() && !key.empty()) (out_ += key) += ": ";
        out_ += text;
        out_ += extended() ? r_.separator : '\n';
    }
    // For text that brings its own line ends, as the two dumps do; no key or separator is added.
    void block(std::string_view text) { out_ += text; }
    // The end of the answer: "RPRT n" always in the extended form, in the
    // default form for sets and errors.
    std::string end(int result, bool report) {
        // A successful get in the default form ends without RPRT, so its value lines are the whole
        // answer.
        if (extended() || report || result != rprt::kOk) out_ += "RPRT " + std::to_string(result) + "\n";
        // Hands the text over by moving it out, so this must be the last call on the object.
        return std::move(out_);
    }

  private:
    const Request& r_;
    std::string out_;
};

// Each name is followed by a blank, the last one too: the functions give "NB MN ".
template <typename T, std::size_t N>
std::string names_of(const T (&table)[N]) {
    std::string s;
    for (const T& e : table) (s += e.name) += ' ';
    return s;
}

// Joins the bits of a table into one mask for dump_state.
template <typename T, std::size_t N>
std::uint64_t bits_of(const T (&table)[N], bool settable_only) {
    std::uint64_t b = 0;
    for (const T& e : table) {
        // Tables whose rows have no settable member compile without this test, and settable_only
        // then has no effect on them.
        if constexpr (requires { e.settable; })
            if (settable_only && !e.settable) continue;
        b |= e.bit;
    }
    return b;
}

std::string hex(std::uint64_t v) {
    // The longest result is "0x" with 16 digits and the closing NUL, 19 bytes.
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%llx", static_cast<unsigned long long>(v));
    return buf;
}

// Hamlib's network client reads the lines down to the parameter masks by position, so none of them
// may be added, dropped or moved. After them come key=value lines, which "done" ends.
std::string build_dump_state() {
    std::string s;
    auto line = [&s](const std::string& l) { (s += l) += '\n'; };
    line("1");                     // protocol version
    line(std::string(kModel));
    line("0");                     // ITU region (not used)
    // The limits are written out here and again in build_dump_caps, while decode_args checks
    // against kMin10Hz and kMax10Hz; a change of range touches all three places.
    line("100000.000000 30000000.000000 " + hex(kAllModes) + " -1 -1 " + hex(kVfoBits) + " 0x7");
    line("0 0 0 0 0 0 0");         // end of the receive ranges
    line("0 0 0 0 0 0 0");         // no transmit ranges
    line(hex(kAllModes) + " 10");  // tuning step: 10 Hz
    // A row of zeros closes a list: this one ends the tuning steps, the next "0 0" the filters.
    line("0 0");
    // Filters: each mode's normal passband first (Hamlib takes the first
    // listed as normal), then every passband for every mode that has one.
    for (const ModeEntry& m : kModes)
        if (m.normal_hz > 0) line(hex(m.bit) + " " + std::to_string(m.normal_hz));
    for (const PassbandEntry& p : kPassbands) line(hex(kFilterModes) + " " + std::to_string(p.hz));
    line("0 0");
    line("0");                     // max RIT
    line("0");                     // max XIT
    line("0");                     // max IF shift
    line("0");                     // announces
    line(std::to_string(kPreampDb) + " ");
    line(std::to_string(kAttenuatorDb) + " ");
    line(hex(bits_of(kFuncs, false)));   // get functions
    line(hex(bits_of(kFuncs, false)));   // set functions
    line(hex(bits_of(kLevels, false)));  // get levels
    line(hex(bits_of(kLevels, true)));   // set levels
    line("0");                     // get parameters
    line("0");                     // set parameters
    line("vfo_ops=0x0");
    line("ptt_type=0x0");
    // Frequency "targetable": a client reading VFO B's frequency at open then
    // asks without switching the panel's receiver to VFO B and back.
    line("targetable_vfo=0x1");
    line("has_set_vfo=1");
    line("has_get_vfo=1");
    line("has_set_freq=1");
    line("has_get_freq=1");
    line("has_set_conf=0");
    line("has_get_conf=0");
    line("has_power2mW=0");
    line("has_mW2power=0");
    line("timeout=" + std::to_string(kClientTimeoutMs));
    line("rig_model=" + std::string(kModel));
    line("rigctld_version=KORVANE rxpanel");
    line("agc_levels=" + agc_levels());
    line("done");
    return s;
}

// The same tables as in the state dump, set out for a person to read, so the names listed here are
// those the parser accepts.
std::string build_dump_caps() {
    std::string s;
    auto line = [&s](const std::string& l) { (s += l) += '\n'; };
    line("Caps dump for model: " + std::string(kModel));
    line("Model name:\tR8");
    line("Mfg name:\tDrake");
    line("Backend version:\tKORVANE rxpanel");
    line("Rig type:\tReceiver");
    line("PTT type:\tNone");
    line("Port type:\tNetwork link");
    line("Preamp: " + std::to_string(kPreampDb) + "dB");
    line("Attenuator: " + std::to_string(kAttenuatorDb) + "dB");
    line("AGC levels: " + agc_levels());
    line("Get functions: " + names_of(kFuncs));
    line("Set functions: " + names_of(kFuncs));
    // Both lists are filled in one pass, because names_of has no way to leave out the levels that
    // cannot be set.
    std::string get_levels, set_levels;
    for (const LevelEntry& l : kLevels) {
        (get_levels += l.name) += ' ';
        if (l.settable) (set_levels += l.name) += ' ';
    }
    line("Get level: " + get_levels);
    line("Set level: " + set_levels);
    line("Mode list: " + names_of(kModes));
    line("VFO list: " + names_of(kVfos));
    // The channel range is plain text and does not follow kChannels by itself.
    line("Memories:\n\t0..99:   \tMEM");
    line("RX ranges:\n\t100000 Hz - 30000000 Hz");
    line("TX ranges: none");
    std::string widths;
    for (const PassbandEntry& p : kPassbands) widths += std::to_string(p.hz) + " ";
    line("Filters (Hz): " + widths);
    line("Can set Frequency:\tY\nCan get Frequency:\tY\nCan set Mode:\tY\nCan get Mode:\tY");
    line("Can set VFO:\tY\nCan get VFO:\tY\nCan set PTT:\tN\nCan get PTT:\tN");
    line("Can set Power Stat:\tY\nCan get Power Stat:\tY\nCan set Mem:\tY\nCan get Mem:\tY");
    line("Can set Func:\tY\nCan get Func:\tY\nCan set Level:\tY\nCan get Level:\tY");
    return s;
}

// Built on the first call and kept, which works because the text depends on constant tables alone;
// the reference stays valid for the rest of the run.
const std::string& dump_caps_text() {
    static const std::string text = build_dump_caps();
    return text;
}

// Record position 19: "#" (or "*") while a signal is present.
bool signal_present(const r8::StatusRecord& rec) {
    // The frequency field starts at record position 10, so index 9 is position 19, just after the
    // last digit.
    const char c = rec.frequency[9];
    return c == '#' || c == '*';
}

// The value a get answers from a record, or an error.
struct Values {
    // second is filled for get_mode alone, which answers a mode and a passband; format_answer
    // writes it only when it is not empty.
    int error = rprt::kOk;
    std::string first, second;
};

// Expects a request whose spec is set and which parsed without error. A field the record does not
// show is answered as not available, not with a made-up value.
Values values_from(const Request& r, const r8::StatusRecord& rec) {
    auto none = [] { return Values{rprt::kNotAvailable, {}, {}}; };
    auto one = [](long v) { return Values{rprt::kOk, std::to_string(v), {}}; };
    switch (r.spec->op) {
        case Op::kGetFreq: {
            const std::int64_t hz = record_frequency_hz(rec);
            return hz < 0 ? none() : one(static_cast<long>(hz));
        }
        case Op::kGetMode: {
            const ModeEntry* m = find_in(kModes, [&](const ModeEntry& e) { return e.mode == rec.mode; });
            if (!m) return none();
            const PassbandEntry* p =
                find_in(kPassbands, [&](const PassbandEntry& e) { return e.bandwidth == rec.bandwidth; });
            // A record without a bandwidth, as in FM, still answers its mode, with 0 as the
            // passband.
            return {rprt::kOk, std::string(m->name), std::to_string(p ? p->hz : 0)};
        }
        case Op::kGetVfo:
            // The memory marker is looked at before the VFO field, so a record starting "*12"
            // answers MEM whatever VFO it holds.
            if (rec.marker == '*') return {rprt::kOk, "MEM", {}};
            if (rec.vfo == r8::Vfo::kNone) return none();
            return {rprt::kOk, std::string(r8::net_name(rec.vfo)), {}};
        case Op::kGetLevel:
            switch (r.level) {
                case Level::kPreamp:
                    // Preamp and attenuator share one switch: while the attenuator is on, PREAMP
                    // answers 0 and ATT answers 10. A record with no gain shown is an error for
                    // both.
                    return rec.gain == r8::Gain::kNone ? none() : one(rec.gain == r8::Gain::kPreamp ? kPreampDb : 0);
                case Level::kAtt:
                    return rec.gain == r8::Gain::kNone ? none()
                                                       : one(rec.gain == r8::Gain::kAttenuator ? kAttenuatorDb : 0);
                case Level::kAgc: {
                    const AgcEntry* a = find_in(kAgcs, [&](const AgcEntry& e) {
                        // Without the second test a record showing no AGC would match the row for
                        // value 1 and be answered as superfast.
                        return e.agc == rec.agc && e.agc != r8::Agc::kNone;
                    });
                    return a ? one(a->value) : none();
                }
                case Level::kStrength:
                    return one(signal_present(rec) ? kStrengthSignal : kStrengthNoSignal);
            }
            return none();
        case Op::kGetFunc:
            // Every blanker setting other than off counts as on, as a client knows just on and
            // off.
            if (r.func == Func::kNb)
                return rec.blanker == r8::Blanker::kNone ? none() : one(rec.blanker != r8::Blanker::kOff);
            return rec.notch == r8::Notch::kNone ? none() : one(rec.notch == r8::Notch::kOn);
        case Op::kGetMem: {
            // The channel positions may hold something other than digits; both must be digits
            // before they are turned into a number.
            const char t = rec.channel[0], u = rec.channel[1];
            if (t < '0' || t > '9' || u < '0' || u > '9') return none();
            return one((t - '0') * 10 + (u - '0'));
        }
        case Op::kGetPower:
            return one(1);  // it answered
        case Op::kGetDcd:
            return one(signal_present(rec) ? 1 : 0);
        default:
            return none();
    }
}

}  // namespace

// Gives the frequency in Hz, or -1 when the field is not a whole frequency, so callers must test
// the sign before using it.
std::int64_t record_frequency_hz(const r8::StatusRecord& rec) {
    // Positions 11-18: "dd.ddddd", a blank for a leading zero.
    std::int64_t v = 0;
    for (int i = 1; i <= 8; ++i) {
        const char c = rec.frequency[static_cast<std::size_t>(i)];
        if (i == 3) {
            if (c != '.') return -1;
            continue;
        }
        // Only the tens of MHz may be blank; a blank in another place makes the field unreadable.
        if (i == 1 && c == ' ') continue;
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    // The last digit shown counts 10 Hz: "7.12345" collects 712345 and gives 7123450 Hz.
    return v * 10;
}

const std::string& dump_state_text() {
    static const std::string text = build_dump_state();
    return text;
}

// Takes one line without its LF and reports failure through r.error. Names and echo are copied and
// spec points into the constant table, so the request stays usable after the line's buffer is
// gone.
Request parse_line(std::string_view line) {
    Request r;
    // A client may end its lines with CR LF; a CR left here would stick to the last word and spoil
    // a name or number.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
    if (line.empty()) {
        r.empty = true;
        return r;
    }
    if (std::string_view("+;|,").find(line.front()) != std::string_view::npos) {
        // "+" puts each part of the answer on its own line; the other prefixes are themselves the
        // separator.
        r.separator = line.front() == '+' ? '\n' : line.front();
        line.remove_prefix(1);
        while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
    }
    std::string_view rest;
    if (!line.empty() && line.front() == '\\') {
        std::size_t end = 1;
        while (end < line.size() && !is_space(line[end])) ++end;
        // A lone backslash gives an empty name, which matches no row and ends as not implemented.
        const std::string_view name = line.substr(1, end - 1);
        rest = line.substr(end);
        r.spec = find_in(kCommands, [&](const CommandSpec& c) { return c.long_name == name; });
        r.name = tame(name);
    } else if (!line.empty()) {
        const auto c = static_cast<unsigned char>(line.front());
        // The arguments start right after the letter, so "F15005000" and "F 15005000" mean the
        // same.
        rest = line.substr(1);
        // 0 marks the long-only entries in the table: a NUL is no short form.
        if (c != 0) r.spec = find_in(kCommands, [&](const CommandSpec& s) { return s.short_name == c; });
        r.name = r.spec ? std::string(r.spec->long_name) : tame(line.substr(0, 1));
    }
    const std::vector<std::string_view> args = split(rest);
    // The words are joined again with single blanks, so the echo does not repeat the client's own
    // spacing.
    for (std::string_view a : args) (r.echo += r.echo.empty() ? "" : " ") += a;
    r.echo = tame(r.echo);
    if (!r.spec) {
        r.error = rprt::kNotImplemented;
        return r;
    }
    // Tested before the number of words, so "T" without its argument is still answered as not
    // available and not as invalid.
    if (r.spec->op == Op::kNotAvailable) {
        r.error = rprt::kNotAvailable;
        return r;
    }
    // This too comes before the count: "L ?" has one word where set_level takes two.
    if (!args.empty() && args[0] == "?" && takes_query(r.spec->op)) {
        r.query = true;
        return r;
    }
    if (static_cast<int>(args.size()) != r.spec->args) {
        r.error = rprt::kInvalid;
        return r;
    }
    decode_args(r, args);
    return r;
}

// The gate to the receiver: empty lines, errors, name lists, dumps and quit are answered without
// the serial line, and plan_commands gives them no commands.
bool uses_line(const Request& r) {
    return r.spec && !r.empty && !r.query && r.error == rprt::kOk && (is_set(r.spec->op) || is_get(r.spec->op));
}

// Tells whether the request needs the receiver's present state: every get does, and set_vfo has to
// know whether memory mode is on and which channel is shown.
bool needs_record(const Request& r) {
    if (!uses_line(r)) return false;
    if (is_get(r.spec->op) || r.spec->op == Op::kSetVfo) return true;
    // Turning one side of the three-way gain switch off must not turn the other off.
    return r.spec->op == Op::kSetLevel && (r.level == Level::kAtt || r.level == Level::kPreamp) && r.value == 0;
}

bool closes(const Request& r) { return r.spec && r.spec->op == Op::kQuit; }

// Lists the commands in the order they must go out. rec may be null. An empty list without an
// error means nothing has to be sent, for instance when memory mode is already on; p.error is set
// when the request cannot be carried out.
Plan plan_commands(const Request& r, const r8::StatusRecord* rec) {
    Plan p;
    if (!uses_line(r)) return p;
    auto& c = p.commands;
    namespace cmd = r8::cmd;
    switch (r.spec->op) {
        case Op::kSetFreq: {
            // Both parts are padded with zeros to a fixed width: 1500500 becomes "15.00500" and
            // 712345 becomes "07.12345".
            char text[16];
            std::snprintf(text, sizeof text, "%02u.%05u", static_cast<unsigned>(r.freq_10hz / 100000),
                          static_cast<unsigned>(r.freq_10hz % 100000));
            c.push_back(cmd::frequency(text));
            break;
        }
        case Op::kSetMode:
            c.push_back(cmd::mode(r.mode_arg));
            if (r.bandwidth_arg) c.push_back(cmd::bandwidth(r.bandwidth_arg));
            break;
        case Op::kSetVfo: {
            const bool in_memory = rec && rec->marker == '*';
            if (r.vfo == VfoChoice::kMem) {
                if (in_memory) break;
                // Blanks stand in for a missing record, so the digit test below refuses that case
                // together with an unreadable channel.
                const char t = rec ? rec->channel[0] : ' ', u = rec ? rec->channel[1] : ' ';
                if (t < '0' || t > '9' || u < '0' || u > '9') {
                    p.error = rprt::kNotAvailable;
                    break;
                }
                c.push_back(cmd::recall(t, u));  // memory mode on the channel it shows
                break;
            }
            // From memory mode two commands go out, first the one that leaves it and then the VFO;
            // record_shows accepts the result once the marker is gone and the VFO is right.
            if (in_memory) c.push_back(cmd::kLeaveMemory);
            c.push_back(cmd::set(r.vfo == VfoChoice::kA ? r8::Vfo::kA : r8::Vfo::kB));
            break;
        }
        case Op::kSetLevel:
            switch (r.level) {
                case Level::kAtt:
                case Level::kPreamp: {
                    const bool att = r.level == Level::kAtt;
                    if (r.value > 0) {
                        c.push_back(cmd::set(att ? r8::Gain::kAttenuator : r8::Gain::kPreamp));
                    } else if (rec && rec->gain == (att ? r8::Gain::kAttenuator : r8::Gain::kPreamp)) {
                        // Sent only when the record shows this very side on. "L ATT 0" while the
                        // preamp is on, or with no record, sends nothing.
                        c.push_back(cmd::set(r8::Gain::kOff));
                    }
                    break;
                }
                case Level::kAgc: {
                    const AgcEntry* a = find_in(kAgcs, [&](const AgcEntry& e) { return e.value == r.value; });
                    if (a) c.push_back(cmd::set(a->sent));
                    break;
                }
                case Level::kStrength:
                    break;
            }
            break;
        case Op::kSetFunc:
            // Switching NB on picks the narrow blanker, whatever blanker setting was there before.
            if (r.func == Func::kNb)
                c.push_back(cmd::set(r.value != 0 ? r8::Blanker::kNarrow : r8::Blanker::kOff));
            else
                c.push_back(cmd::set(r.value != 0 ? r8::Notch::kOn : r8::Notch::kOff));
            break;
        case Op::kSetMem:
            // decode_args has kept the channel within 0 to 99, so both results are digits: 7 gives
            // "0" and "7".
            c.push_back(cmd::recall(static_cast<char>('0' + r.channel / 10), static_cast<char>('0' + r.channel % 10)));
            break;
        case Op::kSetPower: c.push_back(cmd::set(r.power_on ? r8::Power::kOn : r8::Power::kOff)); break;
        default:
            break;
    }
    return p;
}

// Tells whether a record agrees with what the set asked for. Where the record cannot show the
// setting the answer is true, so a missing field does not count as a failed set.
bool record_shows(const Request& set, const r8::StatusRecord& rec) {
    if (!set.spec) return true;
    switch (set.spec->op) {
        case Op::kSetFreq:
            // An exact comparison works because both sides are whole multiples of 10 Hz; an
            // unreadable frequency is -1 and matches nothing.
            return record_frequency_hz(rec) == static_cast<std::int64_t>(set.freq_10hz) * 10;
        case Op::kSetMode: {
            const ModeEntry* m = find_in(kModes, [&](const ModeEntry& e) { return e.arg == set.mode_arg; });
            if (!m || rec.mode != m->mode) return false;
            // A bandwidth argument of 0 means none was sent, and then the mode alone decides.
            const PassbandEntry* p =
                find_in(kPassbands, [&](const PassbandEntry& e) { return e.arg == set.bandwidth_arg; });
            // FM shows no passband.
            return !p || rec.bandwidth == r8::Bandwidth::kNone || rec.bandwidth == p->bandwidth;
        }
        case Op::kSetVfo:
            if (set.vfo == VfoChoice::kMem) return rec.marker == '*';
            // The VFO letter is not enough: while the marker shows memory mode, the set has not
            // been carried out.
            return rec.marker != '*' && rec.vfo == (set.vfo == VfoChoice::kA ? r8::Vfo::kA : r8::Vfo::kB);
        case Op::kSetLevel:
            switch (set.level) {
                case Level::kAtt:
                case Level::kPreamp: {
                    const r8::Gain g = set.level == Level::kAtt ? r8::Gain::kAttenuator : r8::Gain::kPreamp;
                    // Switching one side off is fulfilled also when the other side is on, which
                    // matches plan_commands sending nothing in that case.
                    return set.value > 0 ? rec.gain == g : rec.gain != g;
                }
                case Level::kAgc: {
                    const AgcEntry* a = find_in(kAgcs, [&](const AgcEntry& e) { return e.value == set.value; });
                    if (!a || rec.agc == r8::Agc::kNone) return true;  // FM shows no AGC
                    // Superfast goes out as fast, and shows as fast.
                    return rec.agc == a->sent;
                }
                case Level::kStrength:
                    return true;
            }
            return true;
        case Op::kSetFunc:
            // A blanker field that shows nothing counts as agreeing; otherwise just on or off is
            // compared, not which blanker it is.
            if (set.func == Func::kNb)
                return rec.blanker == r8::Blanker::kNone || (rec.blanker != r8::Blanker::kOff) == (set.value != 0);
            return rec.notch == r8::Notch::kNone || (rec.notch == r8::Notch::kOn) == (set.value != 0);
        case Op::kSetMem:
            // The right digits alone do not prove the recall, so the memory marker must show too.
            return rec.marker == '*' && rec.channel[0] == static_cast<char>('0' + set.channel / 10) &&
                   rec.channel[1] == static_cast<char>('0' + set.channel % 10);
        default:
            return true;
    }
}

// Requests answered without the receiver are dealt with first, and the outcome counts only after
// them. rec may be null, plan_error matters only for a refused request, and info only for
// get_info.
std::string format_answer(const Request& r, Outcome o, const r8::StatusRecord* rec, int plan_error,
                          std::string_view info) {
    if (r.empty) return {};
    if (closes(r)) return "RPRT 0\n";
    // This answer has a form of its own, without echo or RPRT line, so it is returned before an
    // Answer is begun.
    if (r.spec && r.spec->op == Op::kChkVfo) return r.separator ? "ChkVFO: 0\n" : "0\n";
    Answer a(r);
    if (!r.spec || r.error != rprt::kOk) return a.end(r.error, true);
    const Op op = r.spec->op;
    if (r.query) {
        // The names go out as one value without a key. "l ?" lists STRENGTH and "L ?" does not,
        // and the set form adds "RPRT 0" at the end.
        switch (op) {
            case Op::kSetMode: a.value({}, names_of(kModes)); break;
            case Op::kGetFunc: case Op::kSetFunc: a.value({}, names_of(kFuncs)); break;
            default: {
                std::string names;
                for (const LevelEntry& l : kLevels)
                    if (op == Op::kGetLevel || l.settable) (names += l.name) += ' ';
                a.value({}, names);
            }
        }
        return a.end(rprt::kOk, is_set(op));
    }
    switch (op) {
        case Op::kDumpState:
            // In the default form the dump's own "done" is the end; the extended form still adds
            // an RPRT line.
            a.block(dump_state_text());
            return a.end(rprt::kOk, false);
        case Op::kDumpCaps:
            a.block(dump_caps_text());
            return a.end(rprt::kOk, true);
        case Op::kGetInfo:
            a.value(r.spec->key1, tame_line(info));
            return a.end(rprt::kOk, false);
        case Op::kGetLockMode:
            a.value(r.spec->key1, "0");
            return a.end(rprt::kOk, true);  // rigctld reports this get, unlike the others
        default:
            break;
    }
    // Comes before the timeout case, so a line that is down is an error for get_powerstat as well
    // and is not taken for a receiver switched off.
    if (o == Outcome::kLineDown) return a.end(rprt::kTimeout, true);
    if (o == Outcome::kTimedOut) {
        // A receiver switched off answers nothing at all.
        if (op == Op::kGetPower) {
            a.value(r.spec->key1, "0");
            return a.end(rprt::kOk, false);
        }
        return a.end(rprt::kTimeout, true);
    }
    // The plan's own error is passed on, such as not available for memory mode when no channel
    // could be read.
    if (o == Outcome::kRefused) return a.end(plan_error, true);
    if (is_set(op)) return a.end(rprt::kOk, true);
    // A get without a record has nothing to answer from and is reported as a timeout.
    if (!rec) return a.end(rprt::kTimeout, true);
    const Values v = values_from(r, *rec);
    if (v.error != rprt::kOk) return a.end(v.error, true);
    a.value(r.spec->key1, v.first);
    // In the default form get_mode thus answers two lines, the mode and then its passband in Hz.
    if (!v.second.empty()) a.value(r.spec->key2, v.second);
    return a.end(rprt::kOk, false);
}

}  // namespace net
