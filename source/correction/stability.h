// Whether the output has stopped moving, judged by the fluctuation of the newest readings.
#pragma once

#include <span>

#include "foundation/state/power_data.h"

namespace qkcom {

// The log shows the numbers.
enum class StableLevel { Stable = 0, Settled = 1, Unstable = 2 };

// The fluctuation, in percent, up to which a window is Settled and up to which it is Stable.
struct Grades {
    double loose;
    double tight;
};

// The figure of a window that has none, such as one of a single value.
inline constexpr double kNoFluctuationFigure = 1000;

// The standard deviation of a window, oldest value first: in percent of the newest value, and for angles in
// percent of a full turn.
double CalcStability(std::span<const double> window);
double CalcAngleStability(std::span<const double> window);

// Judges the last `window` of the readings so far, on the channels that OutputParams sets, and with the
// leniency of its wave type. Unstable while there are fewer.
StableLevel GetStableLevel(std::span<const Power_Data> readings, int window, Grades grades);

// The same for a set-point that is not the library's output, such as one that the source is to reach by
// itself.
StableLevel GetStableLevelOf(std::span<const Power_Data> readings, int window, Grades grades,
                             const Power_Data& set_point);

// The same for the currents alone.
StableLevel GetStableLevelCurrent(std::span<const Power_Data> readings, int window, Grades grades);

}  // namespace qkcom
