/*
 * Sends a standard meter the ranges decided in its TGearInfo, records them and checks that the
 * meter has reached them. ChangeRanges is the whole path: SetRanges sends and records, then
 * UntilGearIsRight reads back and repeats. The record in GearInfo must never claim more than is
 * known, so a refused setting or a check that runs out of time makes it forget the range.
 */
#include "source/sequence/range_steps.h"

#include "foundation/files/debug_log.h"
#include "foundation/state/config.h"
#include "foundation/text/text.h"
#include "stdmeter/constants.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/range_setting.h"
#include "stdmeter/ranges/read_back.h"

namespace qkcom {
namespace {

const char* NameOf(Stage stage) { return stage == Stage::Before ? "setSTDMeterBefore" : "setSTDMeterAfter"; }

Gears RangesOf(const TGearInfo& gear, Stage stage) {
    return stage == Stage::Before ? gear.Before : gear.After;
}

int WiringOf(const TGearInfo& gear, Stage stage) {
    return stage == Stage::Before ? gear.PhaseTypeBefore : gear.PhaseTypeAfter;
}

bool Send(const TSerialPort& meter, const Gears& ranges, int wiring, bool per_phase) {
    const PortHandle port = meter.Handle;
    return per_phase ? SetStdMeterRangePerPhase(port, wiring, ranges)
                     : SetStdMeterRange(port, wiring, ranges.U, ranges.I);
}

}  // namespace

RangeTags TagsOf(Stage stage, std::string_view per_phase_suffix, std::string_view single_suffix) {
    return {Cat(NameOf(stage), "(ua,ub,uc,ia,ib,ic)", per_phase_suffix),
            Cat(NameOf(stage), "(u,i)", single_suffix)};
}

bool SendRanges(TSerialPort& meter, Gears ranges, int wiring, bool per_phase, const RangeTags& tags) {
    DebugLog(per_phase ? tags.per_phase : tags.single,
             per_phase ? PhaseGearsText(ranges) : Cat(ranges.U, ',', ranges.I));
    const bool taken = Send(meter, ranges, wiring, per_phase);
    if (!taken) ForgetStdMeterGear(meter.GearInfo);
    return taken;
}

bool SetRanges(TSerialPort& meter, Gears ranges, int wiring, bool per_phase, const RangeTags& tags) {
    if (!SendRanges(meter, ranges, wiring, per_phase, tags)) return false;
    const double u = ranges.U, i = ranges.I;
    // A setting for all phases is recorded in the per-phase fields too: 220 and 5 become 220, 220,
    // 220, 5, 5, 5, 220, 5. Later comparisons then needn't know how it was sent.
    meter.GearInfo.Last = per_phase ? ranges : Gears{u, u, u, i, i, i, u, i};
    meter.GearInfo.SentPhaseType = wiring;
    return true;
}

bool UntilGearIsRight(int slot, Stage stage) {
    // Without the check the setting counts as reached as soon as it has been sent.
    if (!Config().IFCheckGear) return true;
    TSerialPort* meter = Ports().StdMeterPort[slot];
    if (!meter) return false;

    TGearInfo& gear = meter->GearInfo;
    // The two stages take the per-phase choice from different places, the meter itself for Before
    // and the shared meter state for After, whatever per_phase ChangeRanges was given.
    const bool per_phase =
        stage == Stage::Before ? meter->ThreePhaseIndependent : Meter().StdMeterPerPhaseRange;
    const Gears wanted = RangesOf(gear, stage);
    const Stopwatch waited;
    // The meter is asked at least once, and the setting is repeated only after a wrong answer.
    // Time is looked at after each pause, so the wait can overrun the limit by one round.
    do {
        if (StdMeterIsInGear(slot, wanted, per_phase)) return true;
        Send(*meter, wanted, WiringOf(gear, stage), per_phase);
        Delay(Config().CheckGearIntervalTime);
    } while (waited.Seconds() <= Config().CheckGearMaxWaitTIme);
    ForgetStdMeterGear(gear);
    return false;
}

RangeOutcome ChangeRanges(const RangeChange& change) {
    TSerialPort* meter = Ports().StdMeterPort[change.slot];
    if (!meter) return RangeOutcome::NotSet;

    TGearInfo& gear = meter->GearInfo;
    const int wiring = change.wiring.value_or(WiringOf(gear, change.stage));
    if (!SetRanges(*meter, RangesOf(gear, change.stage), wiring, change.per_phase, change.tags)) {
        DebugLog(Cat(NameOf(change.stage), "Result", change.failure_suffix), "failed");
        return RangeOutcome::NotSet;
    }
    // The record moves to the destination when no further change is to come: after the After
    // stage, or after Before if no After is due. Otherwise it keeps the intermediate ranges from
    // SetRanges.
    if (change.stage == Stage::After || !gear.IfAfter) {
        gear.Last = gear.Dest;
        if (change.records_wiring) gear.LastPhaseType = gear.PhaseType;
    }
    // A stop is honoured only now, when the record already matches what was sent.
    if (change.stoppable && change.stoppable->Stopped()) return RangeOutcome::Stopped;
    if (UntilGearIsRight(change.slot, change.stage)) return RangeOutcome::Done;
    DebugLog("UntilGearIsRight" + change.failure_suffix, "failed");
    return RangeOutcome::NotReached;
}

void UpdateStdConst(const TSerialPort* meter) {
    // A destination current that rounds to zero leaves the former StdConst in place.
    if (!meter || RoundsToZero(meter->GearInfo.Dest.I, 100000)) return;
    Meter().StdConst = CalcStdConst(meter->GearInfo.Dest.U, meter->GearInfo.Dest.I);
}

}  // namespace qkcom
