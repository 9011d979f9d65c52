/*
 * Keeps a bounded queue of timed power samples and averages its newest stretch, with age counted
 * back from the last sample added and not from the clock.
 */
#include "stdmeter/demand_samples.h"

namespace qkcom {
namespace {

constexpr std::size_t kMostSamples = 10000;

}  // namespace

void DemandSamples::Add(std::chrono::milliseconds time, double watts) {
    if (samples_.size() == kMostSamples) samples_.pop_front();
    samples_.push_back({time, watts});
}

std::optional<double> DemandSamples::Average(double window) const {
    if (samples_.size() < 2 || window < 0) return std::nullopt;
    double sum = 0;
    int count = 0;
    for (const Sample& sample : samples_) {
        const std::chrono::duration<double> age = samples_.back().time - sample.time;
        if (age.count() > window) continue;
        sum += sample.watts;
        ++count;
    }
    // The newest sample has age 0 and passes the window test, so count is at least 1 here.
    return sum / count;
}

}  // namespace qkcom
