// Fuzz harness for the status record's form check and decoder: any text
// decodes without fault to values of its enumerations, and a line the form
// check accepts decodes to what the panel and the log can show.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/fuzz_require.h"
#include "link/status_record.h"

namespace {

void require(bool ok, const char* what, std::string_view input) { fuzz::require(ok, "status record", what, input); }

template <typename E>
bool within(E e, E last) {
    return static_cast<unsigned>(e) <= static_cast<unsigned>(last);
}

bool printable(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c < 0x7F;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

void check_any(const r8::StatusRecord& r, std::string_view in) {
    using namespace r8;
    require(within(r.mode, Mode::kUsb) && within(r.bandwidth, Bandwidth::k0_5) && within(r.agc, Agc::kFast) &&
                within(r.gain, Gain::kPreamp) && within(r.blanker, Blanker::kWide) && within(r.vfo, Vfo::kB) &&
                within(r.antenna, Antenna::kThird) && within(r.notch, Notch::kOn) &&
                within(r.synchro, Synchro::kOff) && within(r.channel_show, ChannelShow::kVfo),
            "a value outside its enumeration", in);
    for (int p = kDigitFirst; p < kDigitFirst + kDigitCount; ++p) {
        const int v = r.digit_at(p);
        require(v >= -1 && v <= 15, "a status digit outside 0-15", in);
    }
    require(r.digit_at(kDigitFirst - 1) == -1 && r.digit_at(kDigitFirst + kDigitCount) == -1,
            "a status digit outside positions 4-8", in);
    if (r.mode == Mode::kFm)
        require(r.agc == Agc::kNone && r.blanker == Blanker::kNone && r.bandwidth == Bandwidth::kNone &&
                    r.notch == Notch::kNone && r.synchro == Synchro::kNone,
                "FM with an AGC, blanker, bandwidth, notch or synchro indication", in);
    const auto bw = log_bandwidth(r.bandwidth);
    for (char c : {log_letter(r.mode), log_letter(r.agc), log_letter(r.gain), log_letter(r.blanker),
                   log_letter(r.vfo), log_letter(r.antenna), log_letter(r.notch), log_letter(r.synchro), bw[0], bw[1]})
        require(printable(c) && c != ' ', "a log letter that is not a printable character", in);
}

// A line with the record's form: every digit in range, the channel shown,
// the frequency in the form of the frequency command, nothing the panel or
// the log would show that is not a printable character.
void check_record(const r8::StatusRecord& r, std::string_view in) {
    using namespace r8;
    require(r.channel_show != ChannelShow::kNotShown, "a record whose channel is not shown", in);
    require(digit(r.channel[0]) && digit(r.channel[1]), "channel characters that are not digits", in);
    for (int p = kDigitFirst; p < kDigitFirst + kDigitCount; ++p)
        require(r.digit_at(p) >= 0, "a record's status digit without a value", in);
    const auto& f = r.frequency;
    require((digit(f[1]) || f[1] == ' ') && digit(f[2]) && f[3] == '.', "a frequency without its point", in);
    for (int i = 4; i <= 8; ++i) require(digit(f[static_cast<std::size_t>(i)]), "a frequency decimal that is not a digit", in);
    for (char c : f) require(printable(c), "a control character in the logged frequency field", in);
    for (char c : panel_frequency(r)) require(printable(c), "a control character in the panel's frequency", in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const r8::StatusRecord r = r8::decode_status(in);
    check_any(r, in);

    const bool form = r8::has_record_form(in);
    if (form) check_record(r, in);

    // The line end is not part of the record: with CR LF after the text the
    // same line is read the same way.
    const std::string text(in.substr(0, in.find_first_of(std::string_view("\0\r\n", 3))));
    const std::string ended = text + "\r\n";
    require(r8::has_record_form(ended) == form, "the form check depends on the line end", in);
    const r8::StatusRecord again = r8::decode_status(ended);
    require(again.mode == r.mode && again.bandwidth == r.bandwidth && again.agc == r.agc && again.gain == r.gain &&
                again.blanker == r.blanker && again.vfo == r.vfo && again.antenna == r.antenna &&
                again.notch == r.notch && again.synchro == r.synchro && again.channel_show == r.channel_show &&
                again.frequency == r.frequency && again.channel == r.channel,
            "the decoder depends on the line end", in);
    return 0;
}
