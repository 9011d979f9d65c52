// The output sequence of the Rogowski-coil mode. In coil mode 0 the meter sees the current as the coil's
// voltage on a channel of its own, whose ranges take the place of the voltage ranges; the other modes use the
// ordinary ones. Neither writes LastError.
#include <algorithm>

#include "foundation/files/debug_log.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "source/correction/stability_wait.h"
#include "source/sequence/output_sequence.h"
#include "source/sequence/preparation.h"
#include "source/sequence/sequence_steps.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/bookkeeping.h"
#include "stdmeter/ranges/read_back.h"

namespace qkcom {
namespace {

using enum SequenceResult;

// Fills in the targets of coil mode 0. OutputWithCoilRanges then goes by RcIfBefore and RcIfAfter,
// so this has to run before either is looked at.
void DecideCoilRanges(TGearInfo& gear, const OutputRequest& request) {
    const TdbArray currents = CurrentTargets(request.CurrPer, request.Iabc);
    Output().RcOutputCurrentRange = gear.Dest.I = std::ranges::max(currents);

    // A meter with PhaseNum 3 gets a coil voltage for each phase, another one only that of the
    // largest current. With RCoilParaC 0.5 and RCoilParaB 100, 20 A becomes 20 * 0.5 / 100 = 0.1
    // V.
    TdbArray coil_volts = gear.PhaseNum == 3 ? currents : TdbArray{gear.Dest.I};
    for (double& value : coil_volts) value = value * Options().RCoilParaC / Options().RCoilParaB;
    gear.RcDest.U = std::ranges::max(coil_volts);
    DebugLog("GearU_RC", Cat(gear.RcDest.U));

    gear.PhaseType = request.Wiring;
    ReadStdMeterGearRC();
    gear.DestIList = currents;
    Gear_GetInfoRC(currents, coil_volts);
}

void RecordCoilDestination(TGearInfo& gear) {
    gear.Last = Combined(gear.Last, gear.Dest);
    gear.RcLast = gear.RcDest;
    gear.LastPhaseType = gear.SentPhaseType = gear.PhaseType;
}

SequenceResult SetCoilRanges(const SourceCall& call, TSerialPort& meter, Stage stage) {
    TGearInfo& gear = meter.GearInfo;
    const bool before = stage == Stage::Before;
    const Gears ranges = before ? Combined(gear.RcBefore, gear.Before) : Combined(gear.RcAfter, gear.After);
    const RangeTags tags =
        before ? TagsOf(stage) : RangeTags{"setRCAfterIndependent(ua,ub,uc,ia,ib,ic)", "setRCAfter(u,i)"};
    if (!SendRanges(meter, ranges, before ? gear.PhaseTypeBefore : gear.PhaseTypeAfter,
                    Meter().StdMeterPerPhaseRange, tags)) {
        // After a failed send the meter may be in the old ranges or the new ones, so the record
        // must not claim either.
        gear.RcLast = Gears::All(kUnknownGear);
        DebugLog(before ? "setRC_before" : "setRCAfterResult", "failed");
        return Failed;
    }
    // Only the last change of a sequence is recorded as the destination. When another is due after
    // the output, the ranges set before it are a step on the way.
    if (!before || !gear.RcIfAfter) RecordCoilDestination(gear);
    // The stop is looked at after the record is made, so that even a stopped sequence leaves a
    // record of the ranges it has sent.
    return call.Stopped() ? Stopped : Done;
}

SequenceResult OutputWithCoilRanges(const SourceCall& call, const OutputRequest& request,
                                    TSerialPort& meter) {
    const Stopwatch since_start;
    DecideCoilRanges(meter.GearInfo, request);
    // StdMeterSameRange does not hold this change back, only the one after the output.
    if (meter.GearInfo.RcIfBefore) {
        const Timed timed{Timings().GearBeforeTime, since_start};
        const SequenceResult result = call.Stopped() ? Stopped : SetCoilRanges(call, meter, Stage::Before);
        if (result != Done) return result;
    }
    {
        // The braces keep the write's time apart from that of the range change, whose timer starts
        // below and runs through both delays.
        const Timed timed{Timings().SourceOutPutTime};
        if (!WritePlainOutput(call, request)) return Failed;
    }
    const Timed timed{Timings().GearAfterTime};
    // A stop that came during the write ends the sequence here, before the meter's ranges are
    // touched again.
    if (call.Stopped()) return Stopped;
    if (Meter().StdMeterSameRange || !meter.GearInfo.RcIfAfter) return Done;
    Delay(1.0);
    const SequenceResult result = SetCoilRanges(call, meter, Stage::After);
    if (result == Done) Delay(2.0);
    return result;
}

// The output has to settle before the ranges change and again afterwards. UpdateStdConst comes
// last and only after a completed change; a stop or a failure returns before it.
SequenceResult SetFinalRanges(const SourceCall& call, TSerialPort& meter) {
    WaitForSourceStableEnhance(&meter, 3.0, OutputGrades());
    const RangeOutcome outcome =
        ChangeRanges({.slot = 0,
                      .stage = Stage::After,
                      .per_phase = Meter().StdMeterPerPhaseRange,
                      .tags = {"setSTDMeterAfterIndependent(ua,ub,uc,ia,ib,ic)", TagsOf(Stage::After).single},
                      .stoppable = &call});
    if (outcome != RangeOutcome::Done) return ResultOf(outcome);
    WaitForSourceStableEnhance(&meter, 4.0, OutputGrades());
    UpdateStdConst(&meter);
    return Done;
}

SequenceResult OutputWithOrdinaryRanges(const SourceCall& call, const OutputRequest& request,
                                        TSerialPort& meter) {
    const Stopwatch since_start;
    if (!ArmDip(call)) return Failed;
    // The ranges are decided from the request as the host gave it. Only the write below passes it
    // through ThroughTransformers.
    const Targets targets = TargetsFor(meter, request, request.Iabc);
    Output().RcOutputCurrentRange = meter.GearInfo.Dest.I = std::ranges::max(targets.currents);
    meter.GearInfo.Dest.U = std::ranges::max(targets.volts);
    DebugLog("GearU", Cat(meter.GearInfo.Dest.U));
    DecideRanges(0, request.Wiring, targets);

    // With StdMeterSameRange set, neither this preparation nor the final range change takes place.
    const CoilPreparation prepared =
        Meter().StdMeterSameRange ? CoilPreparation{} : PrepareCoilOutput(call, request, since_start);
    if (prepared.result != Done) return prepared.result;
    {
        const Timed timed{Timings().SourceOutPutTime};
        if (!WriteOutput(call, ThroughTransformers(request))) return Failed;
    }
    const Timed timed{Timings().GearAfterTime};
    if (call.Stopped()) return Stopped;
    // All three conditions must hold. With IfAfter set but the preparation reporting zeroed, for
    // instance, the sequence ends as Done without SetFinalRanges.
    const bool due = !Meter().StdMeterSameRange && meter.GearInfo.IfAfter && !prepared.zeroed;
    return due ? SetFinalRanges(call, meter) : Done;
}

}  // namespace

SequenceResult Source_OutputRC(const SourceCall& call, const OutputRequest& request) {
    TSerialPort* meter = MainMeter();
    // Without a main meter or with an invalid power factor nothing is sent, and StdMeterSameRange
    // stays as it was.
    if (!meter || !IsValidPF(request.PF)) return Failed;
    const SequenceResult result = Options().RCoilParaMode == 0
                                      ? OutputWithCoilRanges(call, request, *meter)
                                      : OutputWithOrdinaryRanges(call, request, *meter);
    // The option holds for one completed output. After a failure or a stop it stays set, so a
    // repeated call still runs under it.
    if (result == Done) Meter().StdMeterSameRange = false;
    return result;
}

}  // namespace qkcom
