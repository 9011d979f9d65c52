// Putting the standard meter into a wiring mode and into ranges, in volts and amperes. Both functions end
// with the wait DelayAfterGearChange, also after a failure, and leave the range record to the caller.
#pragma once

#include "foundation/serial/port_handle.h"
#include "foundation/state/gear_info.h"

namespace qkcom {

// One voltage and one current range for all phases, by the setter of StdMeterModel.
bool SetStdMeterRange(const PortHandle& port, int wiring, double volts, double amperes);

// The six per-phase ranges of `ranges`. Only the QK8622B takes them: false for every other model.
bool SetStdMeterRangePerPhase(const PortHandle& port, int wiring, const Gears& ranges);

// The current for which a range is set: the low-current mode drives 10 or 100 times its smallest targets.
double EnlargedCurrent(double amperes);
Gears WithEnlargedCurrents(Gears ranges);

}  // namespace qkcom
