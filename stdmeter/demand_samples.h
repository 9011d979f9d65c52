// The samples of a demand test, and their average over a window of time.
#pragma once

#include <chrono>
#include <deque>
#include <optional>

namespace qkcom {

class DemandSamples {
public:
    // Only the newest 10000 are kept.
    void Add(std::chrono::milliseconds time, double watts);

    // The mean of the newest sample and those at most `window` seconds older. Nothing while there are fewer
    // than two samples, and for a negative window.
    std::optional<double> Average(double window) const;

private:
    struct Sample {
        std::chrono::milliseconds time;
        double watts;
    };

    std::deque<Sample> samples_;  // the oldest first
};

}  // namespace qkcom
