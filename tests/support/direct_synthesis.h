// The wave synthesis as it is defined, every sine at every point: what SynthesiseWave must equal, and beat.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "source/waves/synthesis/synthesis.h"

namespace qkcom {

// For a wave that has a peak.
inline WaveSamples SynthesiseDirectly(const Spectrum& spectrum, double offset) {
    constexpr double kPi = 3.1415926;
    std::vector<double> points(36000);
    double peak = 0;
    for (int i = 0; double& point : points) {
        for (int k = 1; const auto& [content, angle] : spectrum) {
            if (content != 0) {
                point += std::sin(k * (i * kPi) / 18000 - (offset + angle) * kPi / 180) *
                         (255 * (content > 100 ? 100 : content) / 100);
            }
            ++k;
        }
        peak = std::max(peak, std::abs(point));
        ++i;
    }

    WaveSamples samples;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        samples[n] = static_cast<std::uint8_t>(std::min(points[50 * n] / peak * 128 + 128, 255.0));
    }
    return samples;
}

// All 51 orders, with contents up to 40 % at any angle. The same for a seed on every platform.
inline Spectrum FullSpectrum(unsigned seed) {
    std::mt19937 random{seed};
    Spectrum spectrum;
    for (Partial& partial : spectrum) partial = {(1 + random() % 4000) / 100.0, random() % 36000 / 100.0};
    spectrum.front().content = 100;
    return spectrum;
}

}  // namespace qkcom
