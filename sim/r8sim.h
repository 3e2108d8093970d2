// The Drake R8 receiver simulator.
//
// Receiver is the pure model: it takes the bytes a program sends, one at a
// time, and returns what the receiver sends back at once; it reads no clock
// and does no I/O.  PtySim puts a Receiver on a pseudo-terminal served by the
// event pump (pump/pump.h), in-process, so tests can drive the real serial
// kit against it; the r8sim program does the same for another process.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "link/settings.h"
#include "link/status_record.h"

namespace r8sim {

// Faults to inject, for tests of programs that check what the receiver did.
// Commands are counted from 1 in the order the receiver recognises them
// (settings, reads, frequency, recall, store, bare "C", "U", "D", power),
// whether or not it is powered; empty lines and garbage do not count.
struct Faults {
    std::vector<unsigned> refuse = {};    // these commands get a lone CR and are not acted on
    std::vector<int> bad_store = {};      // a store into these channels keeps a frequency 1 kHz off
    std::vector<int> silent_recall = {};  // while one of these is the current memory channel,
                                          // "RA", "RF", "RM" and "RC" go unanswered
};

struct Options {
    bool acks = true;       // LF / CR LF / CR acknowledgements as the real receiver
    bool paced = false;     // 960 characters a second each way (9600 bit/s 7E1); PtySim
                            // also sets KORVANE_COM_PACED while it lives, so the
                            // kit opened after it sends at the line's pace too
    FILE* trace = nullptr;  // every byte received and sent, with times
    double noise = 0;       // probability of injected line noise per answer
    unsigned seed = 1;
    bool signal = false;    // a signal everywhere: "#" at record position 19
    Faults faults = {};
};

// A setup's values are the catalogue's (link/settings.h), which gives each
// its command, its channel-file word and its status digits.
using r8::Agc;
using r8::Antenna;
using r8::Bandwidth;
using r8::Blanker;
using r8::Gain;
using r8::Mode;
using r8::Vfo;

// Everything a memory channel holds: the whole tuning setup.
struct Setup {
    std::uint32_t freq_10hz = 1500000;  // 15.00000 MHz in steps of 10 Hz
    Mode mode = Mode::kAm;
    Bandwidth bandwidth = Bandwidth::k6;
    Agc agc = Agc::kSlow;
    Gain gain = Gain::kOff;
    Blanker blanker = Blanker::kOff;
    Vfo vfo = Vfo::kA;
    Antenna antenna = Antenna::k1;
    bool notch = false;
    bool synchro = false;
    bool operator==(const Setup&) const = default;
};

// "dd.ddddd" with a leading blank below 10 MHz, as the record carries it.
std::string frequency_text(std::uint32_t freq_10hz);
// Parses the eight characters of a frequency command ("15.00500", " 9.12345"
// or "09.12345"); false when they are not a frequency the receiver tunes.
[[nodiscard]] bool parse_frequency(std::string_view text, std::uint32_t& freq_10hz);

class Receiver {
 public:
    static constexpr int kChannels = 100;
    static constexpr std::uint32_t kMinFreq10Hz = r8::kLowestFreq10Hz;
    static constexpr std::uint32_t kMaxFreq10Hz = r8::kHighestFreq10Hz;

    explicit Receiver(Options o = {});

    // Takes one byte from the line; returns what the receiver sends at once.
    std::string feed(std::uint8_t byte);
    std::string feed(std::string_view bytes);  // the answers of all, in order

    // The 25 characters it answers to "RA" CR (23 positions, CR, LF).
    std::string status_record() const;

    // State, for tests and the program's channel file.
    bool power() const { return power_; }
    const Setup& setup() const { return setup_; }
    std::string frequency() const { return frequency_text(setup_.freq_10hz); }
    bool memory_mode() const { return memory_mode_; }
    int current_channel() const { return channel_; }
    const Setup& channel(int n) const { return channels_.at(static_cast<std::size_t>(n)); }
    bool fine_step() const { return fine_step_; }
    // A signal where the receiver is tuned: everywhere (set_signal) or
    // within the width of one given to add_signal.
    bool signal() const;
    bool signal_at(std::uint32_t freq_10hz) const;
    const Options& options() const { return opt_; }
    // How many commands it has recognised (the count Faults::refuse uses).
    unsigned commands() const { return commands_; }

    void set_power(bool on) { power_ = on; }
    void set_setup(const Setup& s) { setup_ = s; }
    void set_memory_mode(bool on) { memory_mode_ = on; }
    void set_current_channel(int n);
    void set_channel(int n, const Setup& s) { channels_.at(static_cast<std::size_t>(n)) = s; }
    void set_signal(bool present) { signal_ = present; }
    // A station on freq_10hz, heard while tuned within width_10hz / 2 of it
    // (edges included); width 0 is that exact frequency only.
    void add_signal(std::uint32_t freq_10hz, std::uint32_t width_10hz = 0);
    void set_acks(bool on) { opt_.acks = on; }
    void set_noise(double p) { opt_.noise = p; }
    // Faults added on the way (see Faults).  n counts from the receiver's
    // start: commands() + 1 is the next command.
    void refuse_command(unsigned n) { opt_.faults.refuse.push_back(n); }
    void bad_store(int channel) { opt_.faults.bad_store.push_back(channel); }
    void silent_recall(int channel) { opt_.faults.silent_recall.push_back(channel); }
    void clear_faults() { opt_.faults = {}; }

    // The channel file: one line per channel, "NN FREQUENCY MODE ..." (see
    // channel_line), ending in "#" when a signal of width 0 is on the
    // channel's frequency.  load_channels returns false when the file cannot be read
    // or a line is malformed (channels read before it are kept).
    [[nodiscard]] bool save_channels(const std::string& path) const;
    [[nodiscard]] bool load_channels(const std::string& path);
    static std::string channel_line(int n, const Setup& s, bool signal = false);
    [[nodiscard]] static bool parse_channel_line(std::string_view line, int& n, Setup& s, bool* signal = nullptr);

 private:
    // after_recall and after_step: the command is done, and a CR that
    // follows belongs to it.
    enum class State { idle, command, frequency, after_c, recall, after_recall, after_step, store_digits, discard };
    bool take_command();
    bool silenced() const;
    std::string execute(const std::string& cmd);
    std::string end_frequency();
    std::string recall(char units);
    std::string refuse_recall(std::uint8_t byte);
    std::string end_store();
    std::string step(int dir);
    std::string answer(std::string text) { return noisy(std::move(text)); }
    std::string ack(const char* text) { return opt_.acks ? noisy(text) : std::string(); }
    std::string noisy(std::string text);
    std::string restart(std::uint8_t byte);

    Options opt_;
    std::mt19937 rng_;
    bool power_ = true;
    Setup setup_;
    bool memory_mode_ = false;
    int channel_ = 0;
    bool fine_step_ = false;
    bool signal_ = false;
    struct Signal {
        std::uint32_t freq_10hz;
        std::uint32_t width_10hz;
    };
    std::vector<Signal> signals_;
    unsigned commands_ = 0;
    std::array<Setup, kChannels> channels_{};
    State state_ = State::idle;
    std::string buf_;
};

// The model on a pseudo-terminal: the master side is served by the event
// pump; programs open the slave (device_path).  The simulator keeps a slave
// descriptor of its own open, so a program closing and reopening the port
// does not hang up the line.
class PtySim {
 public:
    explicit PtySim(Options o = {});
    ~PtySim();
    PtySim(const PtySim&) = delete;
    PtySim& operator=(const PtySim&) = delete;

    [[nodiscard]] bool ok() const;                           // false when no pty could be made
    const std::string& device_path() const;    // the slave: set KORVANE_COMn to it
    Receiver& receiver();
    const std::string& received() const;       // every byte the program sent, in order
    void clear_received();
    std::size_t pending_output() const;        // answer bytes not yet sent
    // Bytes the program has written that the simulator has not yet taken
    // from the line (a paced simulator lags behind); 0 when it cannot say.
    std::size_t unread() const;
    // Bytes sent to the program verbatim, as if the receiver sent them.
    void inject(std::string_view bytes);
    // Closes the master: the program's device vanishes (EIO / hangup).
    void hang_up();
    // The errno of the first trace line that could not be written (the
    // trace stops there), 0 while all went out.
    int trace_error() const;

    struct Impl;
 private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace r8sim
