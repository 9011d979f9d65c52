/*
 * Takes the source to a new set-point in a fixed order: arm the dip, decide and prepare the meter
 * ranges, write the output, then set the ranges that had to wait. Source_Output has the phase
 * angles worked out from wiring and element, while Source_OutputEnhance rewrites its request so
 * that the given angles are kept; both share Prepare, WriteFailed and Finish. The steps pass their
 * results on through shared state: the ranges in each meter's GearInfo, the text in LastError, and
 * the StdMeterSameRange flag, which Finish clears at its end.
 */
#include "source/sequence/output_sequence.h"

#include "foundation/files/debug_log.h"
#include "foundation/state/output_state.h"
#include "foundation/text/angles.h"
#include "source/correction/stability_wait.h"
#include "source/error_texts.h"
#include "source/sequence/preparation.h"
#include "source/sequence/sequence_steps.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

using enum SequenceResult;

SequenceResult EndWith(SequenceResult result, std::string_view error) {
    Output().LastError = error;
    return result;
}

// A switch-off makes a write fail too. It counts as a stop and leaves LastError and
// StdMeterSameRange untouched.
SequenceResult WriteFailed(const SourceCall& call) {
    if (call.SwitchedOff()) return Stopped;
    Meter().StdMeterSameRange = false;
    return EndWith(Failed, error_text::kOutputFailed);
}

// Everything up to the set-point. A single current percentage counts for the phases of `element`.
bool Prepare(const SourceCall& call, const OutputRequest& request, std::string_view element) {
    if (!MainMeter()) return true;
    const Targets targets = TargetsFor(*MainMeter(), request, element);
    // The ranges are decided even with StdMeterSameRange set, since the flag skips
    // SignalOutputPrepare alone. Both slots get targets computed from the main meter.
    for (const int slot : kMeterSlots) DecideRanges(slot, request.Wiring, targets);
    if (Meter().StdMeterSameRange) return true;

    const std::optional<std::string> failure = SignalOutputPrepare(call, request);
    if (!failure) return true;
    Output().LastError = error_text::kPreparationFailed + *failure;
    DebugLog("signalprepare_err", *failure);
    return false;
}

bool RangesAreDueAfter() {
    if (Meter().StdMeterSameRange || !MainMeter()) return false;
    return MainMeter()->GearInfo.IfAfter || (OpenMeter(1) && OpenMeter(1)->GearInfo.IfAfter);
}

SequenceResult SetFinalRanges(const SourceCall& call, int slot) {
    const TSerialPort* meter = OpenMeter(slot);
    if (!meter) return Done;
    if (call.Stopped()) return EndWith(Stopped, error_text::kTestStopped);
    switch (ChangeRanges({.slot = slot,
                          .stage = Stage::After,
                          .per_phase = meter->ThreePhaseIndependent,
                          .tags = TagsOf(Stage::After, Cat('_', slot)),
                          .stoppable = &call,
                          .records_wiring = false})) {
        case RangeOutcome::Stopped: return EndWith(Stopped, error_text::kTestStopped);
        case RangeOutcome::NotSet: return EndWith(Failed, error_text::kRangeNotSet);
        case RangeOutcome::NotReached: return EndWith(Failed, error_text::kRangeNotReached);
        case RangeOutcome::Done: break;
    }
    return Done;
}

// Everything after the set-point. GearAfterTime is read off `watch`.
SequenceResult Finish(const SourceCall& call, Stopwatch watch) {
    if (RangesAreDueAfter()) {
        // A smaller range must not meet the old, higher output, so the change waits for the new
        // one to settle; the wait after it is for the meter in use, whose ranges then give
        // StdConst.
        WaitForSourceStableEnhance(MainMeter(), 3.0, OutputGrades());
        for (const int slot : kMeterSlots) {
            if (const SequenceResult result = SetFinalRanges(call, slot); result != Done) return result;
        }
        WaitForSourceStableEnhance(MeterInUse(), 3.0, OutputGrades());
        UpdateStdConst(MeterInUse());
    }
    Timings().GearAfterTime = watch.Seconds();
    Meter().StdMeterSameRange = false;
    return Done;
}

double AngleAt(std::string_view list, int number) {
    return NormalizeAngle360(TextToFloatDef(GetCommaField(list, number), 0));
}

}  // namespace

SequenceResult Source_Output(const SourceCall& call, const OutputRequest& request) {
    // Refused before anything is sent, because Target_AnglesFromPF throws on a factor it can't
    // read, and that would happen halfway through the sequence.
    if (!IsValidPF(request.PF)) return EndWith(Failed, error_text::kBadPowerFactor);
    if (!ArmDip(call)) return WriteFailed(call);
    if (!Prepare(call, request, request.Iabc)) return Stopped;
    {
        const Timed timed{Timings().SourceOutPutTime};
        if (!WriteOutput(call, ThroughTransformers(request))) return WriteFailed(call);
    }
    // The stopwatch is new, so GearAfterTime counts from the end of the write;
    // Source_OutputEnhance hands over one that has run since its start.
    if (!call.Stopped()) return Finish(call, Stopwatch{});
    Timings().GearAfterTime = 0;
    return Stopped;
}

SequenceResult Source_OutputEnhance(const SourceCall& call, OutputRequest request) {
    const Stopwatch since_start;
    if (!ArmDip(call)) return WriteFailed(call);
    if (call.Stopped()) return Stopped;

    Output().OutputParams.AngUb = AngleAt(request.Iabc, 1);
    Output().OutputParams.AngUc = AngleAt(request.Iabc, 2);
    request.PF = Cat(AngleAt(request.PF, 1), ',', AngleAt(request.PF, 2), ',', AngleAt(request.PF, 3));
    // With Iabc empty, Target_Compute returns before SetVoltageAngles and MaskElement, which would
    // overwrite the two angles set above. They must therefore be read out of Iabc first.
    request.Iabc.clear();
    request.PhaseSeq = 0;
    request.Revers = kPhasesAsGiven;
    // "H" gives a single current percentage to all three phases, as Iabc no longer names an
    // element.
    if (!Prepare(call, request, "H")) return Stopped;

    SourceControl().ZeroCurrentPending = SourceControl().ZeroCurrentFlag;
    return WriteOutput(call, ThroughTransformers(request)) ? Finish(call, since_start) : WriteFailed(call);
}

}  // namespace qkcom
