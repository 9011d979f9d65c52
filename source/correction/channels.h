// Which voltages and currents of a set-point count.
#pragma once

#include <algorithm>

#include "foundation/state/power_data.h"
#include "foundation/text/numbers.h"
#include "source/set_point.h"

namespace qkcom {

inline bool IsZero(double set_value) { return RoundsToZero(set_value, 10000); }
// 0.0001 scales to 1 and counts, 0.00004 scales to 0.4 and does not; a negative value is never
// set.
inline bool IsSet(double set_value) { return RoundEven(set_value * 10000) > 0; }

// The angles are not looked at.
inline bool SetsNothing(const Power_Data& set_point) {
    return std::ranges::all_of(
        kPhases, [&](int phase) { return IsZero(set_point.U(phase)) && IsZero(set_point.I(phase)); });
}

}  // namespace qkcom
