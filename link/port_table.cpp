// Port table state and the configuration file.
#include "link/port_table.h"

#include <cstdio>

namespace r8 {

PortIndex indx;

std::uint8_t read_port_index(const char* path) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return 0;
    int c = std::fgetc(f);
    std::fclose(f);
    if (c == EOF || c >= kPortCount) return 0;
    return static_cast<std::uint8_t>(c);
}

bool write_port_index(std::uint8_t index, const char* path) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fputc(index, f) != EOF;
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace r8
