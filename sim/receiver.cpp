// The receiver model: a byte-at-a-time command parser over the receiver's
// state, and the status record built from that state.  The settings'
// commands and status digits are link's (link/settings.h, the encoder in
// link/status_record.h).
#include "sim/r8sim.h"

#include "link/status_record.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace r8sim {
namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr std::size_t kMaxCommand = 4;      // "ST", "M1", "PR": letters and argument
constexpr std::size_t kMaxArgument = 12;    // frequency, channel digits

// ---------------------------------------------------------------- settings

// The settings a channel holds, and their values as the catalogue's
// numbers (link/settings.h).
using r8::Setting;

// The catalogue's number of a value.
template <typename E>
constexpr std::uint8_t number(E e) {
    return static_cast<std::uint8_t>(e);
}

bool in_setup(Setting s) { return s != Setting::kPower; }

std::uint8_t get_field(const Setup& s, Setting f) {
    switch (f) {
        case Setting::kPower: return 0;
        case Setting::kMode: return number(s.mode);
        case Setting::kBandwidth: return number(s.bandwidth);
        case Setting::kAgc: return number(s.agc);
        case Setting::kGain: return number(s.gain);
        case Setting::kBlanker: return number(s.blanker);
        case Setting::kVfo: return number(s.vfo);
        case Setting::kAntenna: return number(s.antenna);
        case Setting::kNotch: return number(s.notch ? r8::Notch::kOn : r8::Notch::kOff);
        case Setting::kSynchro: return number(s.synchro ? r8::Synchro::kOn : r8::Synchro::kOff);
    }
    return 0;
}

void set_field(Setup& s, Setting f, std::uint8_t v) {
    switch (f) {
        case Setting::kPower: break;
        case Setting::kMode: s.mode = static_cast<Mode>(v); break;
        case Setting::kBandwidth: s.bandwidth = static_cast<Bandwidth>(v); break;
        case Setting::kAgc: s.agc = static_cast<Agc>(v); break;
        case Setting::kGain: s.gain = static_cast<Gain>(v); break;
        case Setting::kBlanker: s.blanker = static_cast<Blanker>(v); break;
        case Setting::kVfo: s.vfo = static_cast<Vfo>(v); break;
        case Setting::kAntenna: s.antenna = static_cast<Antenna>(v); break;
        case Setting::kNotch: s.notch = v == number(r8::Notch::kOn); break;
        case Setting::kSynchro: s.synchro = v == number(r8::Synchro::kOn); break;
    }
}

const r8::SettingValue* setting_for(const Setup& s, Setting f) { return r8::find_value(f, get_field(s, f)); }

// ---------------------------------------------------------------- status digits

// The five status digits of a setup, as the catalogue encodes them.
std::string status_digits(const Setup& s) {
    r8::StatusRecord r;
    for (const r8::SettingKind& k : r8::kSettingKinds) r8::set_value(r, k.setting, get_field(s, k.setting));
    const std::array<char, r8::kDigitCount> d = r8::status_digits(r);
    return {d.data(), d.size()};
}

char digit(int v) { return static_cast<char>('0' + v); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_command_letter(std::uint8_t b) { return b >= 'A' && b <= 'Z'; }

}  // namespace

// ---------------------------------------------------------------- frequency

std::string frequency_text(std::uint32_t f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%2u.%05u", static_cast<unsigned>(f / 100000 % 100),
                  static_cast<unsigned>(f % 100000));
    return buf;
}

bool parse_frequency(std::string_view t, std::uint32_t& out) {
    if (t.size() != 8 || t[2] != '.') return false;
    if (!(is_digit(t[0]) || t[0] == ' ') || !is_digit(t[1])) return false;
    std::uint32_t v = t[0] == ' ' ? 0 : static_cast<std::uint32_t>(t[0] - '0');
    v = v * 10 + static_cast<std::uint32_t>(t[1] - '0');
    for (std::size_t i = 3; i < 8; ++i) {
        if (!is_digit(t[i])) return false;
        v = v * 10 + static_cast<std::uint32_t>(t[i] - '0');
    }
    if (v < Receiver::kMinFreq10Hz || v > Receiver::kMaxFreq10Hz) return false;
    out = v;
    return true;
}

namespace {

// The frequency command's argument: the operator's "dd.ddddd" and a blank,
// the loader's eight characters, or seven digits in units of 10 Hz (the form
// rig-control software sends).
bool parse_frequency_argument(std::string_view arg, std::uint32_t& out) {
    if (arg.size() == 9 && arg[8] == ' ') arg.remove_suffix(1);
    if (arg.size() != 7) return parse_frequency(arg, out);
    std::uint32_t v = 0;
    for (char c : arg) {
        if (!is_digit(c)) return false;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (v < Receiver::kMinFreq10Hz || v > Receiver::kMaxFreq10Hz) return false;
    out = v;
    return true;
}

template <typename T>
bool contains(const std::vector<T>& v, T x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

bool is_read(const std::string& cmd) { return cmd == "RA" || cmd == "RF" || cmd == "RM" || cmd == "RC"; }

}  // namespace

// ---------------------------------------------------------------- receiver

Receiver::Receiver(Options o) : opt_(std::move(o)), rng_(opt_.seed) { signal_ = opt_.signal; }

void Receiver::set_current_channel(int n) {
    if (n >= 0 && n < kChannels) channel_ = n;
}

bool Receiver::signal() const { return signal_ || signal_at(setup_.freq_10hz); }

bool Receiver::signal_at(std::uint32_t freq_10hz) const {
    // Twice the distance against the whole width: an odd width keeps its
    // half step, and nothing overflows.
    return std::ranges::any_of(signals_, [freq_10hz](const Signal& s) {
        const std::uint64_t apart = freq_10hz > s.freq_10hz ? freq_10hz - s.freq_10hz : s.freq_10hz - freq_10hz;
        return 2 * apart <= s.width_10hz;
    });
}

void Receiver::add_signal(std::uint32_t freq_10hz, std::uint32_t width_10hz) {
    signals_.push_back({freq_10hz, width_10hz});
}

std::string Receiver::status_record() const {
    std::string r(23, ' ');
    r[0] = memory_mode_ ? '*' : ' ';
    r[1] = digit(channel_ / 10);
    r[2] = digit(channel_ % 10);
    r.replace(4, 5, status_digits(setup_));
    r.replace(11, 8, frequency_text(setup_.freq_10hz));
    r[19] = signal() ? '#' : ' ';
    r.replace(20, 3, "mHz");
    return r + CR + LF;
}

std::string Receiver::noisy(std::string text) {
    if (!(opt_.noise > 0) || text.empty()) return text;  // also a NaN probability
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(rng_) >= opt_.noise) return text;
    switch (std::uniform_int_distribution<int>(0, 2)(rng_)) {
        case 0: {  // random bytes in place of the answer
            const int n = std::uniform_int_distribution<int>(1, 40)(rng_);
            std::uniform_int_distribution<int> byte(0, 255);
            std::string junk;
            for (int i = 0; i < n; ++i) junk += static_cast<char>(byte(rng_));
            return junk;
        }
        case 1:  // the line without its LF
            std::erase(text, LF);
            return text;
        default:  // a short line
            text.resize(std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(rng_));
            return text;
    }
}

std::string Receiver::feed(std::string_view bytes) {
    std::string out;
    for (char c : bytes) out += feed(static_cast<std::uint8_t>(c));
    return out;
}

// Starts a new command with this byte, from the idle state.
std::string Receiver::restart(std::uint8_t byte) {
    state_ = State::idle;
    buf_.clear();
    return feed(byte);
}

// Counts a recognised command; false when the faults refuse it.
bool Receiver::take_command() {
    ++commands_;
    return !contains(opt_.faults.refuse, commands_);
}

bool Receiver::silenced() const { return memory_mode_ && contains(opt_.faults.silent_recall, channel_); }

std::string Receiver::feed(std::uint8_t b) {
    const char c = static_cast<char>(b);
    switch (state_) {
        case State::discard:
            if (c == CR) state_ = State::idle;
            return {};

        case State::idle:
            if (c == CR || c == LF) return {};  // empty line, or the LF of CR LF
            if (!is_command_letter(b)) {
                state_ = State::discard;
                return {};
            }
            if (c == 'U' || c == 'D') {  // acted on at once; no command starts with them
                state_ = State::after_step;
                return step(c == 'U' ? 1 : -1);
            }
            buf_.assign(1, c);
            state_ = c == 'F' ? State::frequency : c == 'C' ? State::after_c : State::command;
            return {};

        case State::command:
            if (c == CR) {
                state_ = State::idle;
                if (buf_ == "PR") {  // the channel number follows on its own line
                    buf_.clear();
                    state_ = State::store_digits;
                    return {};
                }
                return execute(buf_);
            }
            buf_ += c;
            if (buf_.size() > kMaxCommand) state_ = State::discard;
            return {};

        case State::after_c: {
            if (is_digit(c)) {
                buf_ += c;
                state_ = State::recall;
                return {};
            }
            // A bare "C": memory mode; whatever follows is a command of its own.
            std::string out;
            const bool taken = take_command();
            if (power_ && !taken) out = ack("\r");
            else if (power_) {
                memory_mode_ = true;
                setup_ = channels_[static_cast<std::size_t>(channel_)];
            }
            return out + restart(b);
        }

        case State::recall:
            return is_digit(c) ? recall(c) : refuse_recall(b);

        case State::after_recall:
            state_ = State::idle;
            if (c == CR) return ack("\n");  // an empty command of its own
            return restart(b);

        case State::after_step:
            state_ = State::idle;
            if (c == CR) return {};  // "U" CR, as the programs send it
            return restart(b);

        case State::frequency:
            if (c == CR) {
                state_ = State::idle;
                if (buf_ == "F") {
                    const bool taken = take_command();
                    if (!power_) return {};
                    if (!taken) return ack("\r");
                    memory_mode_ = false;
                    return ack("\n");
                }
                return end_frequency();
            }
            if (is_command_letter(b)) {  // the loader's form: the next command ends it
                std::string out = end_frequency();
                return out + restart(b);
            }
            buf_ += c;
            if (buf_.size() > kMaxArgument) state_ = State::discard;
            return {};

        case State::store_digits:
            if (c == CR || is_command_letter(b)) {
                state_ = State::idle;
                std::string out = end_store();
                return c == CR ? out : out + restart(b);
            }
            buf_ += c;
            if (buf_.size() > kMaxArgument) state_ = State::discard;
            return {};
    }
    return {};
}

std::string Receiver::end_frequency() {
    const bool taken = take_command();
    if (!power_) return {};
    if (!taken) return ack("\r");
    std::uint32_t f = 0;
    if (!parse_frequency_argument(std::string_view(buf_).substr(1), f)) return ack("\r");
    setup_.freq_10hz = f;
    return ack("\r\n");
}

// "C" d d: the receiver acts at the second digit; a CR after it is answered
// on its own.
std::string Receiver::recall(char units) {
    state_ = State::idle;
    const bool taken = take_command();
    if (!power_) return {};
    if (!taken) return ack("\r");
    memory_mode_ = true;
    channel_ = (buf_[1] - '0') * 10 + (units - '0');
    setup_ = channels_[static_cast<std::size_t>(channel_)];
    state_ = State::after_recall;
    return ack("\r\n");
}

// "C" and one digit, then something else: refused, nothing changes.  A
// command letter starts the next command; other bytes spoil the line.
std::string Receiver::refuse_recall(std::uint8_t b) {
    take_command();
    state_ = State::idle;
    std::string out = power_ ? ack("\r") : std::string();
    if (b == CR) return out;
    if (is_command_letter(b)) return out + restart(b);
    state_ = State::discard;
    return out;
}

std::string Receiver::end_store() {
    const bool taken = take_command();
    if (!power_) return {};
    if (!taken || buf_.size() != 2 || !is_digit(buf_[0]) || !is_digit(buf_[1])) return ack("\r");
    const int n = (buf_[0] - '0') * 10 + (buf_[1] - '0');
    Setup s = setup_;
    if (contains(opt_.faults.bad_store, n))  // 1 kHz off, staying in the band
        s.freq_10hz = s.freq_10hz + 100 <= kMaxFreq10Hz ? s.freq_10hz + 100 : s.freq_10hz - 100;
    channels_[static_cast<std::size_t>(n)] = s;
    return ack("\r\n");
}

// "U" / "D": the next channel in memory mode, else a tuning step.
std::string Receiver::step(int dir) {
    const bool taken = take_command();
    if (!power_) return {};
    if (!taken) return ack("\r");
    if (memory_mode_) {
        channel_ = (channel_ + dir + kChannels) % kChannels;
        setup_ = channels_[static_cast<std::size_t>(channel_)];
    } else {
        const std::int64_t delta = fine_step_ ? 1 : 100;  // 10 Hz or 1 kHz
        const std::int64_t f = std::clamp<std::int64_t>(setup_.freq_10hz + dir * delta, kMinFreq10Hz, kMaxFreq10Hz);
        setup_.freq_10hz = static_cast<std::uint32_t>(f);
    }
    return ack("\n");
}

std::string Receiver::execute(const std::string& cmd) {
    const r8::SettingValue* setting = cmd.size() == 2 ? r8::find_command(cmd[0], cmd[1]) : nullptr;
    const bool known = setting || is_read(cmd) || cmd == "ID" || cmd == "ST";
    if (!known) return {};  // not a command of the receiver: dropped
    const bool power = setting && setting->setting == Setting::kPower;
    const bool power_on = power && setting->value == number(r8::Power::kOn);
    const bool taken = take_command();
    if (!power_ && (!power_on || !taken)) return {};  // off, it says nothing
    if (!taken) return ack("\r");
    if (is_read(cmd) && silenced()) return {};
    if (cmd == "RA") return answer(status_record());
    if (cmd == "RF") return answer(status_record().substr(10));
    if (cmd == "RM") return answer(status_record().substr(4, 5) + CR + LF);
    if (cmd == "RC") return answer(status_record().substr(0, 3) + CR + LF);
    if (cmd == "ID") return answer("R8\r\n");
    if (power) {
        power_ = power_on;
        return ack("\n");
    }
    if (cmd == "ST") {
        fine_step_ = !fine_step_;
        return ack("\n");
    }
    set_field(setup_, setting->setting, setting->value);
    return ack("\n");
}

// ---------------------------------------------------------------- channel file

std::string Receiver::channel_line(int n, const Setup& s, bool signal) {
    char num[8];
    std::snprintf(num, sizeof num, "%02d", n);
    std::string line = num;
    std::string f = frequency_text(s.freq_10hz);
    if (f[0] == ' ') f[0] = '0';
    line += ' ' + f;
    for (const r8::SettingKind& k : r8::kSettingKinds) {
        if (!in_setup(k.setting)) continue;
        if (const r8::SettingValue* v = setting_for(s, k.setting)) {
            line += ' ';
            line += k.letter;
            line += v->arg;
        }
    }
    if (signal) line += " #";
    return line;
}

bool Receiver::parse_channel_line(std::string_view line, int& n, Setup& s, bool* signal) {
    std::istringstream in{std::string(line)};
    std::string num, freq, token;
    if (!(in >> num >> freq)) return false;
    if (num.size() != 2 || !is_digit(num[0]) || !is_digit(num[1])) return false;
    Setup out;
    if (!parse_frequency(freq, out.freq_10hz)) return false;
    bool marked = false;
    while (in >> token) {
        if (marked) return false;  // the signal mark ends the line
        if (token == "#") {
            marked = true;
            continue;
        }
        const r8::SettingValue* v = token.size() == 2 ? r8::find_command(token[0], token[1]) : nullptr;
        if (!v || !in_setup(v->setting)) return false;
        set_field(out, v->setting, v->value);
    }
    n = (num[0] - '0') * 10 + (num[1] - '0');
    s = out;
    if (signal) *signal = marked;
    return true;
}

bool Receiver::save_channels(const std::string& path) const {
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    for (int n = 0; n < kChannels; ++n) {
        const Setup& s = channels_[static_cast<std::size_t>(n)];
        // Only stations on that very frequency: a band's wide stations
        // (a signals file) stay out of the channel file.
        const bool marked = std::ranges::any_of(signals_, [&s](const Signal& sig) {
            return sig.width_10hz == 0 && sig.freq_10hz == s.freq_10hz;
        });
        out << channel_line(n, s, marked) << '\n';
    }
    out.close();
    return !out.fail();
}

bool Receiver::load_channels(const std::string& path) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        int n = 0;
        Setup s;
        bool signal = false;
        if (!parse_channel_line(line, n, s, &signal)) return false;
        channels_[static_cast<std::size_t>(n)] = s;
        if (signal) add_signal(s.freq_10hz);
    }
    return true;
}

}  // namespace r8sim
