// The simulator's paced line on the real clock: answers to ten status
// requests sent at once, read on the program's side of the pty as they
// come, beside the 9600 bit/s line they stand in for (960 characters a
// second, one every 1042 us, no burst).
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "pump/pump.h"
#include "sim/r8sim.h"

// The pump does the collecting: a watch on the program's side of the pty stamps each byte as it is
// read, while the main loop writes requests and runs the pump until a round's answers are in. Both
// share `at`, which grows only while the pump runs. Each round turns its stamps into gaps and a
// rate, and the gaps of all rounds are pooled and sorted for the closing report.
int main() {
    pump::use_real_clock();
    r8sim::PtySim sim({.paced = true});
    if (!sim.ok()) return 1;
    const int fd = ::open(sim.device_path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 1;
    std::vector<std::int64_t> at;
    pump::watch(pump::FdWatch{.fd = fd,
                              .want_read = nullptr,
                              .want_write = nullptr,
                              .on_readable =
                                  [&] {
                                      char buf[64];
                                      ssize_t n;
                                      // Bytes that arrive together are stamped one right after
                                      // another, so a burst shows up as gaps near zero.
                                      while ((n = ::read(fd, buf, sizeof buf)) > 0)
                                          for (ssize_t i = 0; i < n; ++i) at.push_back(pump::now_us());
                                  },
                              .on_writable = nullptr,
                              .on_error = nullptr});
    constexpr int kRounds = 20;
    constexpr std::size_t kAnswer = 250;  // ten records of 25
    std::vector<std::int64_t> gaps;
    double rate_sum = 0, rate_worst = 1e9;
    for (int r = 0; r < kRounds; ++r) {
        // Dropping the last round's stamps keeps the idle pause out of the gaps and makes the size
        // test count this round alone.
        at.clear();
        for (int i = 0; i < 10; ++i)
            if (::write(fd, "RA\r", 3) != 3) return 1;
        const std::int64_t end = pump::now_us() + 2'000'000;
        while (at.size() < kAnswer && pump::now_us() < end) pump::wait(100);
        if (at.size() < kAnswer) {
            std::fprintf(stderr, "bench_paced_line: %zu of %zu bytes came\n", at.size(), kAnswer);
            return 1;
        }
        for (std::size_t i = 1; i < at.size(); ++i) gaps.push_back(at[i] - at[i - 1]);
        // Rate counts intervals, not bytes: 250 stamps span 249 gaps, and at 1042 us each that is
        // 259458 us, or about 960 a second.
        const double rate = double(at.size() - 1) * 1e6 / double(at.back() - at.front());
        rate_sum += rate;
        rate_worst = std::min(rate_worst, rate);
        pump::sleep_ms(20);  // the line idle between rounds
    }
    std::sort(gaps.begin(), gaps.end());
    // Needs `gaps` sorted; the rank is rounded down, so with 4980 gaps the 99th percentile is
    // index 4929.
    auto pct = [&](double p) { return gaps[static_cast<std::size_t>(p * double(gaps.size() - 1))]; };
    std::printf("paced line, answers on the real clock: %.0f characters a second (slowest round %.0f; line: 960)\n",
                rate_sum / kRounds, rate_worst);
    std::printf("  gap between characters: min %lld us, median %lld us, 99th %lld us, max %lld us over %zu "
                "(line: 1042 us each, none under 500 us: %zu were)\n",
                static_cast<long long>(gaps.front()), static_cast<long long>(pct(0.5)),
                static_cast<long long>(pct(0.99)), static_cast<long long>(gaps.back()), gaps.size(),
                static_cast<std::size_t>(std::count_if(gaps.begin(), gaps.end(), [](std::int64_t g) { return g < 500; })));
    ::close(fd);
    return 0;
}
