/*
 * Plans when a meter has to switch its ranges around an output. The wanted Dest group is compared
 * with the Last group: in general a larger range is due before the output, a smaller one after it,
 * and an unknown present range goes through the widest first. Each comparison yields a Change;
 * those of the phases are written to Before and After and merged into one for the meter.
 * Gear_Update does this for the currents and the main voltages and then plans the phase types from
 * the resulting flags, Gear_UpdateRC for the currents and the coil channel.
 */
#include "stdmeter/ranges/detail/range_changes.h"

#include <algorithm>
#include <array>
#include <span>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/state/options.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/intervals.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/ranges/detail/gear_log.h"
#include "stdmeter/ranges/range_tables.h"

namespace qkcom {
namespace {

// What becomes of one range. After the output it is always the wanted one.
struct Change {
    double RangeBefore;
    bool DueBefore;
    bool DueAfter;

    static Change None(double wanted) { return {wanted, false, false}; }
    static Change Before(double wanted) { return {wanted, true, false}; }
    static Change After(double present) { return {present, false, true}; }
    // For a present range that is not known: the widest leaves the most room on the way, and the
    // wanted one follows afterwards.
    static Change ByWayOf(double widest) { return {widest, true, true}; }

    // With that of another phase.
    Change With(const Change& other) const {
        // One phase moving up to 10 and another waiting on 5 give 10, due both before and after:
        // one phase's need sets the flag for the whole meter.
        return {std::max(RangeBefore, other.RangeBefore), DueBefore || other.DueBefore,
                DueAfter || other.DueAfter};
    }
};

bool IsUnknown(double range) { return range < kUnknownGear + 1; }

// --- Currents ---

// Ranges compare by their share of the current terminal that they are on, not by their amperes.
double Gear_CurrentScale(double range, bool m_model) {
    // A full terminal is 1: on a large bench 2 A, 200 A and, for a QK8622B, 20 A each give 1; on a
    // small one 1 A, 100 A and, for a QK8622B, 10 A. With m_model set there is one scale for the
    // whole span.
    if (m_model) return range / 100;
    const double milliamperes = RoundEven(range * 1000);
    const bool middle_terminal = Meter().StdMeterModel == "QK8622B";
    if (SourceLink().SourceIMax >= kHighCurrentBench) {
        if (milliamperes <= 2000) return range * 0.5;
        return middle_terminal && milliamperes <= 20000 ? range / 20 : range / 200;
    }
    if (milliamperes <= 1000) return range;
    return middle_terminal && milliamperes <= 10000 ? range / 10 : range / 100;
}

Change CurrentChange(double wanted, double present, bool m_model) {
    const double wanted_share = TenThousandths(Gear_CurrentScale(wanted, m_model));
    const double present_share = TenThousandths(Gear_CurrentScale(present, m_model));
    if (wanted_share < present_share) return Change::After(present);
    // Equal shares are not yet equal ranges: 1 A and 10 A of a QK8622B on a small bench both give
    // 1, and only the amperes tell that a switch is due.
    const bool same = wanted_share == present_share && TenThousandths(wanted) == TenThousandths(present);
    return same ? Change::None(wanted) : Change::Before(wanted);
}

bool CurrentFlows(int phase) { return TenThousandths(Meter().MeasuredData.I(phase)) != 0; }

Change SingleCurrentChange(const TGearInfo& gear) {
    if (IsUnknown(gear.Last.I)) return Change::ByWayOf(SourceLink().SourceIMax);
    // With no phase carrying current, the wanted range can be set at once, even a smaller one.
    if (std::ranges::none_of(kPhases, CurrentFlows)) return Change::Before(gear.Dest.I);
    return CurrentChange(gear.Dest.I, gear.Last.I, gear.MModel);
}

Change PhaseCurrentChange(const TGearInfo& gear, int phase) {
    const double widest = SourceLink().SourceIMax;
    const double wanted = gear.Dest.PhaseI(phase);
    const double present = gear.Last.PhaseI(phase);
    // Phase A stands for the whole meter: while its range is unknown, no phase is compared.
    if (IsUnknown(gear.Last.Ia)) return Change::ByWayOf(widest);
    if (!CurrentFlows(phase)) {
        // A phase without current takes the first range that is not zero: with 0 wanted and a
        // single range of 5 it goes to 5.
        for (const double range : {wanted, gear.Dest.I, present}) {
            if (TenThousandths(range) != 0) return Change::Before(range);
        }
        return Change::Before(widest);
    }
    if (IsUnknown(present)) return Change::ByWayOf(widest);
    return CurrentChange(wanted, present, gear.MModel);
}

Change PlanPhaseCurrents(TGearInfo& gear) {
    std::array<Change, 3> changes{};
    for (const int phase : kPhases) {
        changes[phase] = PhaseCurrentChange(gear, phase);
        gear.Before.PhaseI(phase) = changes[phase].RangeBefore;
        gear.After.PhaseI(phase) = gear.Dest.PhaseI(phase);
    }
    return changes[0].With(changes[1]).With(changes[2]);
}

void PlanCurrents(TGearInfo& gear, bool per_phase) {
    const Change change = per_phase ? PlanPhaseCurrents(gear) : SingleCurrentChange(gear);
    gear.Before.I = change.RangeBefore;
    // PlanPhaseCurrents has just filled the phases of After, so it must run first.
    gear.After.I = per_phase && !IsUnknown(gear.Last.Ia) ? gear.After.LargestI() : gear.Dest.I;
    gear.IfBeforeI = change.DueBefore;
    gear.IfAfterI = change.DueAfter;
}

void CompareTerminals(TGearInfo& gear, std::string_view log_tag) {
    const double present = LookupByRange(gear.Last.I, gear.CurrentPort);
    // With the text [0;1]=1,(1;10]=10,(10;100]=100 a move from 1 A to 5 A compares 1 with 10 and
    // reports another terminal.
    const double wanted = LookupByRange(gear.Dest.I, gear.CurrentPort);
    gear.IfChangeCurrentPort = TenThousandths(wanted) != TenThousandths(present);
    DebugLog(log_tag, Cat(present, ",", wanted));
}

// --- Voltages ---

// The main voltage input of a meter, or its coil channel.
struct VoltageChannel {
    // References into the meter's record: results land there directly, and a channel must not
    // outlive it.
    const Gears& Dest;
    const Gears& Last;
    Gears& Before;
    Gears& After;
    std::array<double, 3> Measured;
    double Widest;
    bool PhasesUnknown;
    std::span<const double> Steps;  // the channel's own ranges
};

// Ranges compare by the step, from 1 up, that they lie on.
int Gear_VoltageIndex(double range, std::span<const double> steps) {
    // Steps of 60, 120 and 240 put a range of 100 on 2. The last step is not counted, so 500 stays
    // on 3 instead of running past the end. The list must hold at least one step, or the size
    // below would wrap around.
    const double millivolts = RoundEven(range * 1000);
    const auto below = [&](double step) { return RoundEven(step * 1000) < millivolts; };
    return Narrow<int>(std::ranges::count_if(steps.first(steps.size() - 1), below)) + 1;
}

Change VoltageChange(const VoltageChannel& channel, double wanted, double present) {
    if (IsUnknown(present)) return Change::ByWayOf(channel.Widest);
    const int steps_up = Gear_VoltageIndex(wanted, channel.Steps) - Gear_VoltageIndex(present, channel.Steps);
    if (IsNoGear(present) || steps_up > 0) return Change::Before(wanted);
    return steps_up == 0 ? Change::None(wanted) : Change::After(present);
}

Change PhaseVoltageChange(const VoltageChannel& channel, int phase) {
    const double wanted = channel.Dest.PhaseU(phase);
    const double present = channel.PhasesUnknown ? kUnknownGear : channel.Last.PhaseU(phase);
    const bool dead = RoundsToZero(channel.Measured[phase], 100);
    // A phase without voltage can move either way at once; an unknown range still takes the detour
    // by the widest.
    if (dead && !IsUnknown(present)) return Change::Before(wanted);
    return VoltageChange(channel, wanted, present);
}

Change PlanPhaseVoltages(const VoltageChannel& channel) {
    std::array<Change, 3> changes{};
    for (const int phase : kPhases) {
        changes[phase] = PhaseVoltageChange(channel, phase);
        channel.Before.PhaseU(phase) = changes[phase].RangeBefore;
        channel.After.PhaseU(phase) = channel.Dest.PhaseU(phase);
    }
    return changes[0].With(changes[1]).With(changes[2]);
}

Change PlanVoltages(const VoltageChannel& channel, bool per_phase) {
    const Change change =
        per_phase ? PlanPhaseVoltages(channel) : VoltageChange(channel, channel.Dest.U, channel.Last.U);
    channel.Before.U = change.RangeBefore;
    channel.After.U = per_phase && !channel.PhasesUnknown ? channel.After.LargestU() : channel.Dest.U;
    return change;
}

VoltageChannel MainChannel(TGearInfo& gear) {
    const Power_Data& reading = Meter().MeasuredData;
    return {.Dest = gear.Dest,
            .Last = gear.Last,
            .Before = gear.Before,
            .After = gear.After,
            .Measured = {reading.Ua, reading.Ub, reading.Uc},
            .Widest = kWidestVoltGear,
            .PhasesUnknown = IsUnknown(gear.Last.Ua),
            .Steps = VoltageSteps(Meter().StdMeterModel)};
}

// Here the phases count as unknown only when even the largest is; the main channel goes by phase
// A.
VoltageChannel CoilChannel(TGearInfo& gear) {
    const Power_Data& reading = Meter().MeasuredData;
    return {.Dest = gear.RcDest,
            .Last = gear.RcLast,
            .Before = gear.RcBefore,
            .After = gear.RcAfter,
            .Measured = {reading.U2a, reading.U2b, reading.U2c},
            .Widest = Options().RCoilParaC,
            .PhasesUnknown = IsUnknown(gear.RcLast.LargestU()),
            .Steps = kCoilVolts};
}

// --- The meter as a whole ---

void DropPerPhaseOfOneElement(TSerialPort& meter) {
    if (meter.GearInfo.PhaseNum == 1) meter.ThreePhaseIndependent = false;
}

// A three-wire output is measured four-wire while it is corrected, and to the end unless it is a sine.
void PlanPhaseTypes(TGearInfo& gear) {
    const int wiring = gear.PhaseType;
    const int four_wire = !IsThreeWire(wiring) ? wiring : wiring == 2 ? 1 : 5;
    gear.PhaseTypeBefore = gear.PhaseTypeAfter = four_wire;
    gear.PhaseTypeFinal = WaveType() == kSineWave ? wiring : four_wire;

    if (four_wire != gear.LastPhaseType) gear.IfBefore = true;

    // Every setting carries the mode, so it needs one of its own only when no other is due.
    const bool sent_another = gear.SentPhaseType != kUnknownGear && gear.SentPhaseType != wiring;
    // Wiring 2 with LastPhaseType 1 does not trip the test above, as 1 is what is needed first;
    // the change to 2 still calls for a setting if nothing follows the output. IfAfter must be
    // final before this function runs.
    if ((wiring != gear.LastPhaseType || sent_another) && !gear.IfAfter) gear.IfBefore = true;
}

}  // namespace

void Gear_Update(TSerialPort& meter, int slot) {
    TGearInfo& gear = meter.GearInfo;
    DebugLog(Cat("GearUPdateBefore_", slot), GearTextBeforeUpdate(gear, meter.ThreePhaseIndependent));
    DropPerPhaseOfOneElement(meter);

    PlanCurrents(gear, meter.ThreePhaseIndependent);
    const Change voltage = PlanVoltages(MainChannel(gear), meter.ThreePhaseIndependent);
    gear.IfBeforeU = voltage.DueBefore;
    gear.IfAfterU = voltage.DueAfter;
    // Assigned afresh, which drops the result of the last call; PlanPhaseTypes reads IfAfter and
    // may still raise IfBefore, so it comes after.
    gear.IfBefore = gear.IfBeforeU || gear.IfBeforeI;
    gear.IfAfter = gear.IfAfterU || gear.IfAfterI;
    PlanPhaseTypes(gear);
    CompareTerminals(gear, Cat("getCurrentPortGear(last,now)_", slot));
    if (gear.Dest.U > gear.Last.U || gear.Dest.I > gear.Last.I) Meter().StdMeterSameRange = false;

    DebugLog(Cat("GearUPdate_", slot), GearTextAfterUpdate(gear, Meter().StdMeterPerPhaseRange));
}

void Gear_UpdateRC(TSerialPort& meter) {
    TGearInfo& gear = meter.GearInfo;
    DebugLog(meter.ThreePhaseIndependent ? "GearRCUPdateBefore" : "GearUPdatebefore",
             CoilGearTextBeforeUpdate(gear, meter.ThreePhaseIndependent));
    DropPerPhaseOfOneElement(meter);

    // The currents share their fields and flags with the main record; only the voltage results go
    // to Rc members. Phase types and StdMeterSameRange are left alone.
    PlanCurrents(gear, meter.ThreePhaseIndependent);
    const Change voltage = PlanVoltages(CoilChannel(gear), meter.ThreePhaseIndependent);
    gear.RcIfBeforeU = voltage.DueBefore;
    gear.RcIfAfterU = voltage.DueAfter;
    gear.RcIfBefore = gear.RcIfBeforeU || gear.IfBeforeI;
    gear.RcIfAfter = gear.RcIfAfterU || gear.IfAfterI;
    CompareTerminals(gear, "getCurrentPortGear(last,now)");

    DebugLog("GearUPdate", CoilGearTextAfterUpdate(gear, Meter().StdMeterPerPhaseRange));
}

}  // namespace qkcom
