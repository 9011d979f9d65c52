// The steps by which every output routine changes a standard meter's ranges. What the ranges are to be has
// been decided before, in the meter's TGearInfo.
#pragma once

#include <optional>
#include <string>

#include "foundation/serial/port_registry.h"
#include "source/source_call.h"

namespace qkcom {

// The outputs look after two standard meters: the main one and an optional second.
inline constexpr std::array kMeterSlots{0, 1};

// Each may be null, and may be another after any wait.
inline TSerialPort* MeterInUse() { return Ports().StdMeterPort.at(Ports().StdMeterIndex); }
inline TSerialPort* OpenMeter(int slot) {
    return HandleOf(Ports().StdMeterPort[slot]) ? Ports().StdMeterPort[slot] : nullptr;
}

// The ranges to be in while the output changes, and those to end in.
enum class Stage { Before, After };

// The log tags of a setting per phase and of one for all phases.
struct RangeTags {
    std::string per_phase, single;
};

// "setSTDMeterBefore(ua,ub,uc,ia,ib,ic)" and "setSTDMeterBefore(u,i)", or the same with "After".
RangeTags TagsOf(Stage stage, std::string_view per_phase_suffix = "", std::string_view single_suffix = "");

// Logs and sends them. After a failure nobody knows what the meter is in, and its record says so.
bool SendRanges(TSerialPort& meter, Gears ranges, int wiring, bool per_phase, const RangeTags& tags);

// SendRanges, after which the record holds them even if the output goes no further.
bool SetRanges(TSerialPort& meter, Gears ranges, int wiring, bool per_phase, const RangeTags& tags);

// With IFCheckGear, asks the meter in `slot` and repeats the setting until it is in the ranges of that stage.
bool UntilGearIsRight(int slot, Stage stage);

// A whole change: the setting, the record and the check.
struct RangeChange {
    int slot;
    Stage stage;
    bool per_phase;
    RangeTags tags;
    std::string failure_suffix{};           // of the log tags
    const SourceCall* stoppable = nullptr;  // whose stop counts between the setting and the check
    bool records_wiring = true;
    std::optional<int> wiring{};  // in place of the stage's own
};
enum class RangeOutcome { Done, Stopped, NotSet, NotReached };
RangeOutcome ChangeRanges(const RangeChange& change);

// StdConst for the destination ranges of `meter`, if it has any.
void UpdateStdConst(const TSerialPort* meter);

}  // namespace qkcom
