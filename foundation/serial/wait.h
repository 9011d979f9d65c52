// Waiting. Every wait lets the host's window procedures run, and they may call the library: hold no
// iterator or view into shared state across one, and expect the state to have changed.
#pragma once

#include <chrono>
#include <string_view>

#include "platform/platform.h"

namespace qkcom {

// Handles the thread's messages, then sleeps a millisecond.
void PumpMessagesOnce();

// Waits whole milliseconds and logs it.
void Delay(double seconds);

class Stopwatch {
public:
    Stopwatch() = default;
    // Runs from `start` on, which may be still to come: until then its seconds are negative.
    explicit Stopwatch(std::chrono::nanoseconds start) : start_(start) {}

    double Seconds() const { return std::chrono::duration<double>(platform::Now() - start_).count(); }
    void Restart() { start_ = platform::Now(); }

private:
    std::chrono::nanoseconds start_ = platform::Now();
};

// Writes how long a routine has run to the log.
void LogElapsed(std::string_view tag, const Stopwatch& watch, std::string_view mask = "0.00000");

// How often to try, and the Delay after a try that failed. There is none for a pause of 0.
struct Tries {
    int count;
    double pause = 0;
    bool pause_after_last = true;

    static constexpr Tries Apart(int count, double pause) { return {count, pause, false}; }
};

// Calls `attempt` until it gives true or a filled optional, and hands back its last result:
//
//     Retry({3}, read)                    back to back
//     Retry({3, 0.2}, write)              0.2 s after each failure
//     Retry(Tries::Apart(3, 0.1), write)  0.1 s between the tries
auto Retry(Tries tries, auto&& attempt) {
    decltype(attempt()) result{};
    for (int left = tries.count; left > 0; --left) {
        result = attempt();
        if (result) break;
        if (tries.pause > 0 && (left > 1 || tries.pause_after_last)) Delay(tries.pause);
    }
    return result;
}

}  // namespace qkcom
