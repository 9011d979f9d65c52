// One period of a wave as the source's sample table, computed from its harmonics. Pure arithmetic.
#pragma once

#include <array>
#include <cstdint>

namespace qkcom {

inline constexpr int kHighestSynthOrder = 51;

struct Partial {
    double content = 0;  // percent; more than 100 counts as 100
    double angle = 0;    // degrees
};

// Element 0 is the fundamental.
using Spectrum = std::array<Partial, kHighestSynthOrder>;

// 128 is the zero line, and the wave's peak reaches 0 or 255.
using WaveSamples = std::array<std::uint8_t, 720>;

// `offset`, in degrees, is added to the angle of every partial. A wave without a peak is all 128. Throws
// ConversionError when a value is not finite or too large to compute with.
WaveSamples SynthesiseWave(const Spectrum& spectrum, double offset);

}  // namespace qkcom
