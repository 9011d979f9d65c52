/*
 * Turns the targets of an output into ranges for a meter. Each target is first enlarged for the
 * wave form and then matched with a range table; a Quantity carries the functions and fallbacks
 * that differ between currents, voltages and coil voltages, so ChooseRanges serves them alike. The
 * chosen ranges go to the Dest or RcDest group of the meter's record, and Gear_Update or
 * Gear_UpdateRC then works out the changes from them.
 */
#include "stdmeter/ranges/bookkeeping.h"

#include <algorithm>
#include <optional>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/serial/port_registry.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "stdmeter/ranges/crest_allowance.h"
#include "stdmeter/ranges/detail/gear_log.h"
#include "stdmeter/ranges/detail/range_changes.h"
#include "stdmeter/ranges/range_tables.h"

namespace qkcom {
namespace {

// How the targets of the currents, the voltages or the coil voltages become ranges.
struct Quantity {
    double (*Effective)(double target, int phase_no);
    double (*GearFor)(double value);
    std::optional<double> Fixed;  // stands for every target
    double WithoutTarget;         // the range while all targets are zero
};

// The host may tie the range to the amplifier's limit.
std::optional<double> FixedAt(bool same_range, double amplifier_limit) {
    if (!same_range || RoundEven(amplifier_limit) == kNoAmplifierLimit) return std::nullopt;
    return amplifier_limit;
}

// Without a target the meter stays on its present range; a negative one is no range and gives way
// to the widest.
double PresentOr(double present, double widest) { return present < 0 ? widest : present; }

Quantity Currents(const TGearInfo& gear) {
    return {Gear_EffectiveCurrent, GetIGearForValue, FixedAt(Options().SameRangeI, Output().AmpMaxI),
            PresentOr(gear.Last.I, SourceLink().SourceIMax)};
}

Quantity Voltages(const TGearInfo& gear) {
    return {Gear_EffectiveVoltage, GetUGearForValue, FixedAt(Options().SameRangeU, Output().AmpMaxU),
            PresentOr(gear.Last.U, kWidestVoltGear)};
}

Quantity CoilVoltages(const TGearInfo& gear) {
    return {Gear_EffectiveVoltage, [](double volts) { return GetUGearForModel(volts, 1, "QK8244"); },
            FixedAt(Options().SameRangeU, Output().AmpMaxU), PresentOr(gear.RcLast.U, Options().RCoilParaC)};
}

double GearOr(const Quantity& quantity, double effective, double otherwise) {
    // A fixed limit is looked up even when the target is zero, so WithoutTarget then counts only
    // if the table has no range for the limit.
    const double range = quantity.GearFor(quantity.Fixed.value_or(effective));
    return IsNoGear(range) ? otherwise : range;
}

// The single range; a three-element meter also gets those of the phases. A phase without a target follows
// the single range.
double ChooseRanges(const Quantity& quantity, int elements, TdbArray targets, double& a, double& b,
                    double& c) {
    if (targets.size() < kPhases.size()) targets.resize(kPhases.size());
    if (elements != 3) return GearOr(quantity, quantity.Effective(targets[0], 0), quantity.WithoutTarget);

    // Enlarged in place before the maximum is taken, as the phases may carry different harmonics.
    // Enlarged values of 5, 0 and 2 give a single range for 5, which phase B takes over.
    for (const int phase : kPhases) targets[phase] = quantity.Effective(targets[phase], phase + 1);
    const double single = GearOr(quantity, std::ranges::max(targets), quantity.WithoutTarget);
    for (const int phase : kPhases) OfPhase(phase, a, b, c) = GearOr(quantity, targets[phase], single);
    return single;
}

void ChooseCurrentRanges(const Quantity& quantity, int elements, TdbArray targets, Gears& dest) {
    dest.I = ChooseRanges(quantity, elements, std::move(targets), dest.Ia, dest.Ib, dest.Ic);
}

void ChooseVoltageRanges(const Quantity& quantity, int elements, TdbArray targets, Gears& dest) {
    dest.U = ChooseRanges(quantity, elements, std::move(targets), dest.Ua, dest.Ub, dest.Uc);
}

// The ratio of the current transformer: 100 A with HmcIDen 5 and HmcINum 100 leaves 5 A for the
// meter. HmcINum must not be 0.
double BehindTransformer(double amperes) { return amperes * Options().HmcIDen / Options().HmcINum; }

}  // namespace

void Gear_GetInfo(int slot, TdbArray currents, TdbArray volts) {
    TSerialPort* meter = Ports().StdMeterPort.at(slot);
    if (!meter) return;
    TGearInfo& gear = meter->GearInfo;
    DebugLog(Cat("getGearinfoBefore_", Ports().StdMeterIndex),
             Cat("phasenum:", gear.PhaseNum, GearTextBeforeUpdate(gear, meter->ThreePhaseIndependent)));

    for (double& amperes : currents) amperes = BehindTransformer(amperes);
    ChooseCurrentRanges(Currents(gear), gear.PhaseNum, std::move(currents), gear.Dest);
    ChooseVoltageRanges(Voltages(gear), gear.PhaseNum, std::move(volts), gear.Dest);
    Gear_Update(*meter, slot);
}

void Gear_GetInfoRC(TdbArray currents, TdbArray coil_volts) {
    TSerialPort* meter = MainMeter();
    if (!meter) return;
    TGearInfo& gear = meter->GearInfo;

    Quantity current = Currents(gear);
    if (gear.PhaseNum != 3) {
        // Dest.I is both the target and, below, the place of the result. A second call without a
        // new target there would scale the chosen range again.
        currents = {BehindTransformer(gear.Dest.I)};
        if (IsNoGear(gear.Last.I)) current.WithoutTarget = 100;
    }
    ChooseCurrentRanges(current, gear.PhaseNum, std::move(currents), gear.Dest);
    // Goes to RcDest, so that the voltage ranges of the main input in Dest stay.
    ChooseVoltageRanges(CoilVoltages(gear), gear.PhaseNum, std::move(coil_volts), gear.RcDest);
    Gear_UpdateRC(*meter);
}

}  // namespace qkcom
