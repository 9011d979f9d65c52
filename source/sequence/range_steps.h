// The steps by which every output routine changes a standard meter's ranges. What the ranges are to be has
// been decided before, in the meter's TGearInfo.
#pragma once

#include <string>

#include "foundation/serial/port_registry.h"

namespace qkcom {

// The ranges to be in while the output changes, and those to end in.
enum class Stage { Before, After };

// The log tags of a setting per phase and of one for all phases.
struct RangeTags {
    std::string per_phase, single;
};

// "setSTDMeterBefore(ua,ub,uc,ia,ib,ic)" and "setSTDMeterBefore(u,i)", or the same with "After".
RangeTags TagsOf(Stage stage, std::string_view per_phase_suffix = "", std::string_view single_suffix = "");

// Logs and sends them. After a failure nobody knows what the meter is in, and its record says so.
bool SetRanges(TSerialPort& meter, const Gears& ranges, int wiring, bool per_phase, const RangeTags& tags);

// After a setting that succeeded: notes that the meter is in its destination ranges and wiring mode.
void RecordDestination(TGearInfo& gear);

// With IFCheckGear, asks the meter in `slot` and repeats the setting until it is in the ranges of that stage.
bool UntilGearIsRight(int slot, Stage stage);

// StdConst for the destination ranges of `meter`, if it has any.
void UpdateStdConst(const TSerialPort* meter);

}  // namespace qkcom
