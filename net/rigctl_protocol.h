// The text protocol of Hamlib's rigctld, mapped onto this receiver: pure
// functions from a command line to a request (what to send to the receiver,
// whether a fresh status record is needed) and from a request and a decoded
// record to the answer text.  No I/O and no clock here; the server
// (net/rigctl_server.h) does the sockets and the line.
//
// One command per line.  Short forms ("f", "F 14230000") and long forms
// ("\get_freq"); a line starting with "+" asks for the extended answer
// ("get_freq:" / "Frequency: 14230000" / "RPRT 0"), with ";", "|" or ","
// the same records on one line, separated by that character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/commands.h"
#include "link/status_record.h"

namespace net {

// Hamlib's result codes, as "RPRT n" carries them.
namespace rprt {
inline constexpr int kOk = 0;
inline constexpr int kInvalid = -1;         // invalid parameter
inline constexpr int kNotImplemented = -4;
inline constexpr int kTimeout = -5;         // no answer from the receiver
inline constexpr int kNotAvailable = -11;   // this receiver has no such thing
}  // namespace rprt

enum class Op : std::uint8_t {
    kGetFreq, kSetFreq, kGetMode, kSetMode, kGetVfo, kSetVfo,
    kGetLevel, kSetLevel, kGetFunc, kSetFunc, kGetMem, kSetMem,
    kGetPower, kSetPower, kGetDcd, kGetInfo, kDumpState, kDumpCaps, kChkVfo, kGetLockMode, kQuit,
    kNotAvailable,  // a Hamlib command a receive-only set without it cannot do
};

// One entry of the command table.
struct CommandSpec {
    unsigned char short_name;  // 0: long form only
    std::string_view long_name;
    Op op;
    int args;                  // arguments the command takes
    std::string_view key1;     // value names in the extended answer
    std::string_view key2;
};

enum class Level : std::uint8_t { kPreamp, kAtt, kAgc, kStrength };
enum class Func : std::uint8_t { kNb, kMn };
enum class VfoChoice : std::uint8_t { kA, kB, kMem };

// Everything one command line asks for.
struct Request {
    const CommandSpec* spec = nullptr;  // nullptr: not a command of this server
    std::string name;                   // long name (or the unknown word) for the extended header
    std::string echo;                   // the arguments as received, for the extended header
    char separator = 0;                 // 0: default answer form; else the extended form's
    int error = rprt::kOk;              // known without the receiver
    bool query = false;                 // "?" in place of the first argument: list the choices
    bool empty = false;                 // a blank line: no answer

    // Arguments, decoded.
    std::uint32_t freq_10hz = 0;
    char mode_arg = 0;
    char bandwidth_arg = 0;             // 0: leave the bandwidth
    VfoChoice vfo = VfoChoice::kA;
    Level level = Level::kPreamp;
    Func func = Func::kNb;
    double value = 0;
    int channel = 0;
    bool power_on = false;
};

// Parses one line (its LF removed; a CR before it is ignored).
Request parse_line(std::string_view line);

// True when the request needs the receiver: commands to send or a record.
bool uses_line(const Request& r);
// True when the request needs a fresh status record (every get, and the sets
// whose commands depend on the receiver's state).
bool needs_record(const Request& r);
// True for "q": answer, then close.
bool closes(const Request& r);

// The receiver commands a request sends, sent whole in this order; `rec` is
// the fresh record when needs_record(r).  An error in `error` means: send
// nothing and answer that.
struct Plan {
    std::vector<r8::Command> commands;
    int error = rprt::kOk;
};
Plan plan_commands(const Request& r, const r8::StatusRecord* rec);

// True when the record shows what the set asked the receiver for, or
// cannot tell (FM shows no AGC, blanker or notch): a record that shows
// otherwise answers a request sent before the set.
bool record_shows(const Request& set, const r8::StatusRecord& rec);

// How the request ended on the line side.
enum class Outcome : std::uint8_t {
    kDone,      // commands sent, record (if needed) in hand; or nothing needed the line
    kTimedOut,  // no record, or no moment between the panel's commands, in time
    kLineDown,  // the panel's link is suspended or its port failed
    kRefused,   // plan_commands gave an error (in Plan::error)
};
// The whole answer text of a request.  `rec` is the record for a get;
// `plan_error` the error of kRefused; `info` the text "\get_info" answers
// (made one printable line).
std::string format_answer(const Request& r, Outcome o, const r8::StatusRecord* rec, int plan_error = 0,
                          std::string_view info = {});

// Helpers the tests and the benchmark share.
// The frequency of a record in Hz, or -1 when its field is not a frequency.
std::int64_t record_frequency_hz(const r8::StatusRecord& rec);
// The answer to "\dump_state" (default form).
const std::string& dump_state_text();

}  // namespace net
