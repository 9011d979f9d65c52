/*
 * Makes a hang end in SIGABRT, as fatal sanitizer reports do, and names the case that Watch was
 * last given.
 */
#include "tests/sweep/watchdog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "tests/sim/platform.h"

extern "C" const char* __asan_default_options();
extern "C" const char* __ubsan_default_options();
const char* __asan_default_options() { return "abort_on_error=1"; }
const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }

namespace sweep {
namespace {

constexpr double kHangSeconds = 900;

// Global because a signal handler receives nothing but the signal number.
std::string running_case;

void NameTheCase(int /*signal*/) { std::fprintf(stderr, "Stopped in %s\n", running_case.c_str()); }

}  // namespace

void Watch(const std::string& description) {
    running_case = description;
    // Once the handler returns, abort() still ends the process.
    std::signal(SIGABRT, NameTheCase);
    sim::Post(kHangSeconds, [] {
        std::fputs("A call hangs.\n", stderr);
        std::abort();
    });
}

}  // namespace sweep
