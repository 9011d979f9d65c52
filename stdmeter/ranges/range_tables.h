// Which of its ranges a meter needs for a value. Values and ranges are in volts and amperes.
#pragma once

#include <span>
#include <string_view>

#include "foundation/text/numbers.h"

namespace qkcom {

// Ranges and currents count to four decimals.
inline double TenThousandths(double value) { return RoundEven(value * 10000); }

// The range of a value that is zero to four decimals.
inline constexpr double kNoGear = -1;
inline bool IsNoGear(double range) { return RoundEven(range) == kNoGear; }

// The highest voltage range of most models, and the safe one while nothing is known.
inline constexpr double kWidestVoltGear = 480;

// The ranges of the QK8244's coil channel.
inline constexpr double kCoilVolts[] = {1, 2, 4, 10, 20, 40, 100, 200, 400};

// The range that a target needs on the meter in use. A model without a current table gets the current itself.
double GetIGearForValue(double amperes);
double GetUGearForValue(double volts);

// The range in which a reading was probably taken.
double GetIGearFromMeasured(double amperes);
double GetUGearFromMeasured(double volts);

// The voltage range of any model, with each range reaching up to `tolerance` times its value.
double GetUGearForModel(double volts, double tolerance, std::string_view model);

// The steps on which two voltage ranges of a model compare: its own ranges from the smallest up, the last
// also standing for all above it. The MTE-K2008's 260 V and 520 V are neighbours, where the steps of most
// models would make them one; so are the VD-6222B's 150 V and 300 V, which it reports with every reading.
std::span<const double> VoltageSteps(std::string_view model);

// The standard current range for the set current of a phase (0 to 2); 0 when that phase has none.
double StdCurrentRangeForSet(int phase);

}  // namespace qkcom
