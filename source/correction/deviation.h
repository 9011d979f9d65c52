// How far a reading of the standard meter lies from the set-point. Deviations and limits are in percent, and
// a channel that is not set takes no part.
#pragma once

#include "foundation/state/power_data.h"

namespace qkcom {

// The bits of CheckOutputUI.
inline constexpr int kVoltageDeviates = 1;
inline constexpr int kCurrentDeviates = 2;

// Beyond this deviation a reading shows no output at all, such as a tripped amplifier or a broken wire.
inline constexpr double kNoOutputLimit = 80;

// MeasuredData against OutputParams, for an output that is plainly wrong: 0 when nothing exceeds the limit.
int CheckOutputUI(double limit);

// The same test of one channel: a set value of OutputParams (0 for one not set, which never exceeds), and
// its reading as MeasuredData would hold it.
bool VoltageExceeds(double set, double measured, double limit);
bool CurrentExceeds(double set, double measured, double limit);

// The same for the currents alone.
int CheckOutputUI_RC(double limit);

// Whether any voltage or current exceeds the limit, which is four times as wide up to 30 V and up to 1 A.
bool OutputOutOfTolerance(double limit);

// The largest deviation of the voltages, currents and angles, weighted so that small values count less.
double GetMeasureDiff(const Power_Data& set_point, const Power_Data& reading);

// The same for the currents and the coil voltages that they should give.
double GetMeasureDiff_RC(const Power_Data& set_point, const Power_Data& reading);

}  // namespace qkcom
