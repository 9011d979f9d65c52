// The sample table of a wave, against its direct computation.
#include "source/waves/synthesis/synthesis.h"

#include <gmock/gmock.h>

#include <limits>

#include "foundation/text/numbers.h"
#include "tests/support/direct_synthesis.h"

namespace qkcom {
namespace {

Spectrum Of(std::initializer_list<std::pair<int, Partial>> partials) {
    Spectrum spectrum;
    for (const auto& [order, partial] : partials) spectrum.at(order - 1) = partial;
    return spectrum;
}

TEST(Synthesis, SineFillsTheByte) {
    const WaveSamples samples = SynthesiseWave(Of({{1, {100, 0}}}), 0);
    EXPECT_EQ(samples[0], 128);
    EXPECT_EQ(samples[90], 218);  // 128 + 128 sin 45
    EXPECT_EQ(samples[180], 255);
    EXPECT_EQ(samples[540], 0);
}

TEST(Synthesis, GivesTheBytesOfTheDirectForm) {
    Spectrum flat_topped;
    for (int order = 1; order <= kHighestSynthOrder; order += 2) {
        flat_topped.at(order - 1).content = 100.0 / order * (1 - order / 52.0);
    }
    const std::pair<Spectrum, double> cases[] = {
        {FullSpectrum(1), 0},
        {FullSpectrum(2), 239.63},
        {flat_topped, 120},
        {Of({{1, {100, 0}}, {3, {250, 30}}, {5, {-140, -75}}}), 360},  // only the first excess is cut
        {Of({{48, {100, 12}}}), 0},                     // every crest falls between two samples
        {Of({{1, {5, -90.2}}, {51, {100, -100}}}), 0},  // the peak lies behind the last sample
        {Of({{1, {100, 0}}, {7, {60, 1e17}}}), 0},      // an angle that swallows the steps of the grid
    };
    for (int number = 0; const auto& [spectrum, offset] : cases) {
        EXPECT_EQ(SynthesiseWave(spectrum, offset), SynthesiseDirectly(spectrum, offset)) << number++;
    }
}

TEST(Synthesis, NoWaveIsTheZeroLineAndNoNumberIsRefused) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    EXPECT_THAT(SynthesiseWave({}, 0), testing::Each(128));
    EXPECT_THROW(SynthesiseWave(Of({{1, {kInfinity, 0}}}), 0), ConversionError);
    EXPECT_THROW(SynthesiseWave(Of({{1, {100, std::nan("")}}}), 0), ConversionError);
    EXPECT_THROW(SynthesiseWave(Of({{1, {-1e308, 0}}}), 0), ConversionError);
}

}  // namespace
}  // namespace qkcom
