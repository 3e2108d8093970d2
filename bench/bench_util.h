// What the benchmarks share: the process's CPU time, and a scratch working
// folder (the programs write their files into the current directory).
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace benchutil {

// User plus system CPU seconds used by this process so far.
inline double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Makes a fresh folder under /tmp and enters it; false when that fails.
inline bool enter_scratch_dir(const std::string& stem) {
    std::string tmpl = "/tmp/" + stem + "_XXXXXX";
    return mkdtemp(tmpl.data()) && chdir(tmpl.c_str()) == 0;
}

}  // namespace benchutil
