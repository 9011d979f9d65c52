// Finding out which ranges and wiring mode a standard meter is in: the Last group of its range record.
// `slot` is an index into StdMeterPort; an empty slot is left alone.
#pragma once

#include "foundation/state/gear_info.h"

namespace qkcom {

// Asks only while the Last group is unknown. What the meter does not tell stays as it was.
void ReadStdMeterGear(int slot);

// Always asks the main meter, a QK8244, for RcLast and the currents of Last.
void ReadStdMeterGearRC();

// Makes the Last group and LastPhaseType unknown, so that the next read-back asks: after a failed setting.
void ForgetStdMeterGear(TGearInfo& gear);

// After the host set the meter itself, whether the meter took it or not, the record no longer tells where it
// stands: the next output asks the meter, or sets its ranges afresh. Gives `taken`.
inline bool SetByHand(TGearInfo& gear, bool taken) {
    ForgetStdMeterGear(gear);
    return taken;
}

// Whether the meter is in the six per-phase ranges of `wanted`, or else in its two single ones. The QN family
// and the QK8622B are asked anew, which leaves the record as it is, and meet a range that they do not have
// with the one that their setter takes for it: the top range for anything above. For the other families
// the record decides, after ReadStdMeterGear.
bool StdMeterIsInGear(int slot, Gears wanted, bool per_phase);

}  // namespace qkcom
