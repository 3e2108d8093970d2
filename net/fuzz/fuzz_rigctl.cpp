// The command parser and the answer formatter on arbitrary lines.  Checks
// what must hold whatever a client sends: every receiver command is one of
// the mapped ones (a known letter, a whole command ending with CR), and
// every answer is printable text ending with a line end.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/status_record.h"
#include "net/rigctl_protocol.h"

namespace {

bool mapped(const r8::Command& c) {
    const std::string_view t = c.text();
    if (t.size() < 2 || t.back() != '\r') return false;
    return std::string_view("FMWVAGBNCP").find(t.front()) != std::string_view::npos;
}

bool printable(const std::string& s) {
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        if (b != '\n' && b != '\t' && (b < 0x20 || b >= 0x7f)) return false;
    }
    return s.empty() || s.back() == '\n';
}

void check(std::string_view line) {
    static const r8::StatusRecord records[] = {
        r8::decode_status("*12 28998  15.00500 mHz"),
        r8::decode_status(" 07 00400   7.12345#mHz"),
        r8::decode_status("xxxxxxxxxxxxxxxxxxxxxxx"),
    };
    const net::Request r = net::parse_line(line);
    for (const r8::StatusRecord* rec : {&records[0], &records[1], &records[2],
                                        static_cast<const r8::StatusRecord*>(nullptr)}) {
        const net::Plan p = net::plan_commands(r, rec);
        for (const r8::Command& c : p.commands)
            if (!mapped(c)) std::abort();
        for (net::Outcome o : {net::Outcome::kDone, net::Outcome::kTimedOut, net::Outcome::kLineDown,
                               net::Outcome::kRefused})
            if (!printable(net::format_answer(r, o, rec, p.error, line))) std::abort();
        if (rec) (void)net::record_shows(r, *rec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= in.size()) {
        const std::size_t lf = in.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? in.size() : lf;
        check(in.substr(start, end - start));
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return 0;
}
