// The table is scaled to the wave's peak on a grid fifty times finer than its samples. Summing the sines at
// every point of that grid would freeze the host for most of a second. But a sum of sines can only bend so
// much, which rules out nearly every stretch between two samples; the few that remain are halved until they
// are ruled out too. The peak found is exactly that of the whole grid.
#include "source/waves/synthesis/synthesis.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/text/numbers.h"

namespace qkcom {
namespace {

// The sample tables are defined with this value: more digits would change some samples by one.
constexpr double kPi = 3.1415926;

constexpr int kGridPoints = 36000;
constexpr int kSamples = std::tuple_size_v<WaveSamples>;
constexpr int kPointsPerSample = kGridPoints / kSamples;
constexpr double kZeroLine = 128;

struct Point {
    int index;  // on the grid
    double value;
};

class Wave {
public:
    Wave(const Spectrum& spectrum, double offset) {
        for (int order = 1; const Partial& partial : spectrum) {
            if (Finite(partial.content) != 0) Add(order, partial, offset);
            ++order;
        }
    }

    Point At(int index) const {
        double sum = 0;
        for (const Term& term : terms_) {
            sum += std::sin(term.order * (index * kPi) / 18000 - term.shift) * term.amplitude;
        }
        return {index, Finite(sum)};
    }

    // No point between the two is further from the zero line.
    double BoundBetween(Point left, Point right) const {
        const double width = (right.index - left.index) * kPi / 18000;
        return std::max(std::abs(left.value), std::abs(right.value)) + curvature_ * width * width / 8 +
               rounding_;
    }

private:
    struct Term {
        int order;
        double shift;  // radians
        double amplitude;
    };

    void Add(int order, Partial partial, double offset) {
        const Term term{order, (offset + partial.angle) * kPi / 180,
                        255 * std::min(partial.content, 100.0) / 100};
        terms_.push_back(term);
        curvature_ += std::abs(term.amplitude) * order * order;
        rounding_ += std::abs(term.amplitude) * (std::abs(term.shift) + 2 * kPi * kHighestSynthOrder) * 1e-14;
    }

    std::vector<Term> terms_;
    double curvature_ = 0;  // the most that the second derivative can be
    double rounding_ = 0;   // far more than a computed value can be off
};

// The larger of `peak` and the magnitudes between two points.
double PeakBetween(const Wave& wave, Point left, Point right, double peak) {
    if (right.index - left.index < 2 || wave.BoundBetween(left, right) <= peak) return peak;
    const Point middle = wave.At((left.index + right.index) / 2);
    peak = PeakBetween(wave, left, middle, std::max(peak, std::abs(middle.value)));
    return PeakBetween(wave, middle, right, peak);
}

double Peak(const Wave& wave, std::vector<Point> points) {
    points.push_back(wave.At(kGridPoints - 1));
    double peak = 0;
    for (const Point point : points) peak = std::max(peak, std::abs(point.value));
    for (std::size_t n = 1; n < points.size(); ++n) peak = PeakBetween(wave, points[n - 1], points[n], peak);
    return peak;
}

}  // namespace

WaveSamples SynthesiseWave(const Spectrum& spectrum, double offset) {
    const Wave wave{spectrum, offset};
    std::vector<Point> points;
    points.reserve(kSamples);
    for (int n = 0; n < kSamples; ++n) points.push_back(wave.At(n * kPointsPerSample));
    const double peak = Peak(wave, points);

    WaveSamples samples;
    std::ranges::transform(points, samples.begin(), [&](Point point) {
        const double share = peak != 0 ? point.value / peak : 0;
        return Narrow<std::uint8_t>(Trunc(std::min(share * kZeroLine + kZeroLine, 255.0)));
    });
    return samples;
}

}  // namespace qkcom
