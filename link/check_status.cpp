#include "link/check_status.h"

#include "serial/cport.h"

namespace r8 {
std::uint8_t last_status = 1;
}  // namespace r8

void CheckStatus() {
    std::uint8_t s = ComStatus();
    if (s != r8::last_status) r8::last_status = s;
}
