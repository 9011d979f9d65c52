/*
 * Puts a meter's range record into words for the debug log. The main and the coil texts share one
 * formatter for the groups; the coil ones first join each Rc group with its main counterpart, so
 * that a line shows coil voltages beside the currents. Nothing in the record is changed.
 */
#include "stdmeter/ranges/detail/gear_log.h"

#include "foundation/text/text.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

// Copies, so that joined or replaced groups never reach the record. GroupsText unpacks them by
// position: a change of this order must be made there too.
struct Groups {
    Gears Dest, Before, After, Last;
};

Groups MainGroups(const TGearInfo& gear) { return {gear.Dest, gear.Before, gear.After, gear.Last}; }

Groups CoilGroups(const TGearInfo& gear) {
    return {Combined(gear.RcDest, gear.Dest), Combined(gear.RcBefore, gear.Before),
            Combined(gear.RcAfter, gear.After), Combined(gear.RcLast, gear.Last)};
}

std::string GroupsText(const Groups& groups, bool per_phase) {
    const auto& [dest, before, after, last] = groups;
    if (per_phase) {
        return Cat("Dest:UaUbUc=", dest.Ua, "|", dest.Ub, "|", dest.Uc, ",IaIbIc=", dest.Ia, "|", dest.Ib,
                   "|", dest.Ic, ",before:", PhaseGearsText(before), ",after:", PhaseGearsText(after),
                   ",last:", PhaseGearsText(last));
    }
    // The order differs from the per-phase text: here the last group stands before the after
    // group.
    return Cat("Dest:U=", dest.U, ";I=", dest.I, ",before:U=", before.U, ",I=", before.I, ",Last:", last.U,
               ",", last.I, ",after:", after.U, ",", after.I);
}

std::string FlagsText(bool before, bool after) { return Cat(",ifbefore:", before, ",ifafter:", after); }

std::string MainText(const TGearInfo& gear, bool per_phase) {
    // The shared flag comes first and without a label; the callers write theirs straight in front
    // of it.
    return Cat(Meter().StdMeterSameRange, ",", GroupsText(MainGroups(gear), per_phase),
               FlagsText(gear.IfBefore, gear.IfAfter));
}

std::string PhaseTypesText(const TGearInfo& gear) {
    return Cat(",phasetype:", gear.PhaseType, ",lastPhasetype:", gear.LastPhaseType);
}

std::string TerminalText(const TGearInfo& gear) {
    return Cat(",ifchangeCurrentPort:", gear.IfChangeCurrentPort, ",currentPort:", gear.CurrentPort);
}

}  // namespace

std::string GearTextBeforeUpdate(const TGearInfo& gear, bool per_phase) {
    return Cat("sameRange:", MainText(gear, per_phase), PhaseTypesText(gear), TerminalText(gear));
}

std::string GearTextAfterUpdate(const TGearInfo& gear, bool per_phase) {
    return Cat("SameRange:", MainText(gear, per_phase), ",phasetypeBefore:", gear.PhaseTypeBefore,
               ",phasetypeAfter:", gear.PhaseTypeAfter, PhaseTypesText(gear),
               ",PhaseTypeFinal:", gear.PhaseTypeFinal, TerminalText(gear));
}

std::string CoilGearTextBeforeUpdate(const TGearInfo& gear, bool per_phase) {
    return Cat(GroupsText(CoilGroups(gear), per_phase), FlagsText(gear.RcIfBefore, gear.RcIfAfter),
               ",currentPort:", gear.CurrentPort);
}

std::string CoilGearTextAfterUpdate(const TGearInfo& gear, bool per_phase) {
    Groups groups = CoilGroups(gear);
    // Per phase, the last group is shown from the main record alone, in place of the joined one.
    if (per_phase) groups.Last = gear.Last;
    return Cat(GroupsText(groups, per_phase), FlagsText(gear.RcIfBefore, gear.RcIfAfter), TerminalText(gear));
}

}  // namespace qkcom
