// The standard meter's pulse constant, and the pulse counts that follow from it.
#pragma once

#include <cstdint>

#include "foundation/state/options.h"

namespace qkcom {

// In this mode the standard meter is given a tiny current enlarged.
inline bool InLowCurrentMode() { return Options().ReviseMode == 2; }

// By how much: 100 up to 1.2 mA, 10 up to 12 mA; 1 above that and in any other mode.
int LowCurrentScale(double amperes);

// A measured current or power without that enlargement.
double ApplyReviseScale(double value);

// Behind instrument transformers (HmcFlag) the meter sees no more than their secondary sides give.
double VoltsAtMeter(double volts);
double AmperesAtMeter(double amperes);

// Pulses per kWh of StdMeterModel in the ranges for this voltage and current. Sets ReviseScale, and CTRate
// for the VD-6222 meters, but not StdConst.
double CalcStdConst(double volts, double amperes);

// The standard pulses that match `meter_pulses` of a meter with `meter_const` pulses per kWh. They throw when
// that is no count: for a constant of 0, or a result that is not finite or does not fit.
std::int64_t GetStdPulseCount(std::int32_t meter_pulses, double meter_const);
std::int64_t GetHarmStdPulseCount(std::int32_t meter_pulses, double meter_const);

}  // namespace qkcom
