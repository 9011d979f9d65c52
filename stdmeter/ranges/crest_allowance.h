// A distorted wave peaks higher than a sine of the same nominal value, so its range is chosen for more than
// the target. These give that larger value for the wave of the set-point.
#pragma once

namespace qkcom {

// `phase_no` is 1, 2 or 3 for phase A, B or C, and 0 for all phases together.
double Gear_EffectiveCurrent(double amperes, int phase_no);
double Gear_EffectiveVoltage(double volts, int phase_no);

}  // namespace qkcom
