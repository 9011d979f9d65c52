// The range record as the texts of the debug log, with the per-phase ranges or with the single ones.
#pragma once

#include <string>

#include "foundation/state/gear_info.h"

namespace qkcom {

std::string GearTextBeforeUpdate(const TGearInfo& gear, bool per_phase);
std::string GearTextAfterUpdate(const TGearInfo& gear, bool per_phase);

// The same with the voltages of the coil channel.
std::string CoilGearTextBeforeUpdate(const TGearInfo& gear, bool per_phase);
std::string CoilGearTextAfterUpdate(const TGearInfo& gear, bool per_phase);

}  // namespace qkcom
