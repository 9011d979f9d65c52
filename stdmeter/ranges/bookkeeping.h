// Deciding the ranges around an output. From its targets and the Last group of a meter's range record come
// the Dest, Before and After groups, the change flags and the phase types. Nothing is sent.
//
// The caller sets PhaseType and has the Last group read back first. An empty slot is left alone, and a
// target that a list lacks counts as 0.
#pragma once

#include "foundation/state/gear_info.h"

namespace qkcom {

// For the meter in StdMeterPort[slot]. Clears StdMeterSameRange when the output needs a larger range.
void Gear_GetInfo(int slot, TdbArray currents, TdbArray volts);

// For the main meter in coil mode: the currents and the Rc groups. A one-element meter takes its target
// current from Dest.I, where the caller has put the largest.
void Gear_GetInfoRC(TdbArray currents, TdbArray coil_volts);

}  // namespace qkcom
