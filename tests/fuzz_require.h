// A fuzz harness's check: when a property does not hold, the input is
// written out in hex with what failed, and the run stops as a crash, so the
// fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void require(bool ok, const char* harness, const char* what, std::string_view input) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s for input of %zu bytes:", harness, what, input.size());
    for (unsigned char c : input) std::fprintf(stderr, " %02X", c);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace fuzz
