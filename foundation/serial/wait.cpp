#include "foundation/serial/wait.h"

#include <cstdint>
#include <limits>

#include "foundation/files/debug_log.h"
#include "foundation/serial/port_handle.h"
#include "foundation/text/numbers.h"

namespace qkcom {

void PumpMessagesOnce() {
    PortHandle::RunHostCalls();
    platform::Pause();
}

void Delay(double seconds) {
    // More than 49 days is no pause that anyone meant, and would hang the host.
    const double milliseconds = seconds * 1000;
    if (milliseconds >= 1 && milliseconds <= std::numeric_limits<std::uint32_t>::max()) {
        const auto end = platform::Now() + std::chrono::milliseconds{Trunc(milliseconds)};
        while (platform::Now() < end) {
            PortHandle::RunHostCalls();
            platform::Pause(0, end - platform::Now());
        }
    }
    if (LogsLevel(1)) DebugLog("delay", FormatFloat("0.000", seconds));
}

void LogElapsed(std::string_view tag, const Stopwatch& watch, std::string_view mask) {
    DebugLog(tag, FormatFloat(mask, watch.Seconds()));
}

}  // namespace qkcom
