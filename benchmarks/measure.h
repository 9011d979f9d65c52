// Timing, and the one form in which every figure is printed: a ratio beside its limit.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace benchmarks {

// Work that failed has no time worth printing.
inline void Require(bool done, const char* what) {
    if (done) return;
    std::fprintf(stderr, "benchmark failed: %s\n", what);
    std::exit(EXIT_FAILURE);
}

// By the wall clock, also on the simulated platform.
inline double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Unlike a mean, it forgets the moments in which the machine was busy with something else.
inline double Median(std::vector<double> samples) {
    std::ranges::sort(samples);
    return samples.at(samples.size() / 2);
}

inline double MedianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<double> times(runs);
    for (double& time : times) time = Milliseconds(work);
    return Median(times);
}

struct Figure {
    const char* name;  // "what was measured / its yardstick"
    double measured;
    double yardstick;
    double limit;  // of their ratio
    const char* unit = "ms";
};

inline void Print(const Figure& figure) {
    const double ratio = figure.measured / figure.yardstick;
    std::printf("  %-48s %6.3f  limit %4.2f  %-6s (%.2f / %.2f %s)\n", figure.name, ratio, figure.limit,
                ratio <= figure.limit ? "ok" : "MISSED", figure.measured, figure.yardstick, figure.unit);
    std::fflush(stdout);
}

}  // namespace benchmarks
