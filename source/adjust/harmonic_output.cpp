/*
 * Puts a new wave onto a standing output and then corrects it. OutputHarmonics opens the port and
 * sets up the bench, LoadWave fits the meter's ranges around the change of wave, and AwaitWave
 * must see a steady reading before CorrectAndRaise writes anything back. The functions share the
 * main meter's gear record and the global meter state, so ranges, wave and correction have to
 * follow in this order.
 */
#include "source/adjust/harmonic_output.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/bus/run_state.h"
#include "foundation/state/wave_types.h"
#include "source/adjust/output_routine.h"
#include "source/adjust/revise_steps.h"
#include "source/adjust/wave_preparation.h"
#include "source/correction/reading_text.h"
#include "source/correction/stability_wait.h"
#include "source/registers.h"
#include "source/sequence/range_steps.h"
#include "source/sequence/sequence_steps.h"
#include "source/write_back.h"
#include "stdmeter/constants.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/bookkeeping.h"
#include "stdmeter/reading.h"

namespace qkcom {
namespace {

// The output stands, so the meter stays in its wiring mode at both stages.
bool SetWaveRanges(const TGearInfo& gear, Stage stage) {
    const RangeOutcome outcome = ChangeRanges({.slot = 0,
                                               .stage = stage,
                                               .per_phase = Meter().StdMeterPerPhaseRange,
                                               .tags = TagsOf(stage),
                                               .wiring = gear.PhaseType});
    if (outcome != RangeOutcome::Done) return false;
    // The constant belongs to the new ranges, so it is worked out only once they are set; a failed
    // change keeps the old one.
    Meter().StdConst = CalcStdConst(gear.Dest.U, gear.Dest.I);
    return true;
}

// The same targets may need other ranges now, since the wave peaks differently.
bool LoadWave(const SourceCall& call, TSerialPort& meter) {
    // A reference, not a copy: the flags below are read as they stand after Gear_GetInfo.
    const TGearInfo& gear = meter.GearInfo;
    Gear_GetInfo(0, gear.DestIList, gear.DestUList);
    if (gear.IfBefore && !SetWaveRanges(gear, Stage::Before)) return false;
    if (Meter().StdMeterModel != "QK8622B" || !PrepareWaveForQK8622B(call)) return false;
    if (!gear.IfAfter) return true;
    // Ranges of the later stage wait for the new wave to settle, unlike those set before it is
    // loaded.
    WaitForSourceStableEnhance(&meter, 3.0, OutputGrades());
    return SetWaveRanges(gear, Stage::After);
}

// Anything within 0.5 % will do at once, and nothing beyond it ever.
bool AwaitWave(TSerialPort& meter) {
    if (WaitForSourceStableEnhance(&meter, 6.0, {.loose = 0.05, .tight = 0.5})) return true;
    DebugLog("WaitHarmStable", "err");
    return false;
}

void CorrectAndRaise(const SourceCall& call, TSerialPort& meter) {
    Source_ReviseBack(call, Meter().MeasuredData);
    ReadMeter(&meter, 3);
    DebugLog("Reviseafter", VoltsAndAmpsText(Meter().MeasuredData));
    WaitForSourceStableEnhance(&meter, 3.0, CorrectionGrades());
    // Other waves are finished with the correction above; only harmonic types go on to the rise
    // and its own correction.
    if (!InHarmWaveTypes(WaveType())) return;
    Source_RaiseHarmonics(call);
    Delay(6.0);
    ReviseHarmonics(call);
}

}  // namespace

bool OutputHarmonics(const std::string& model, int port_no) {
    SourceCall call;
    if (!call.Open(port_no)) return false;
    SetUpBench(call, model);
    ShareSourceLine(Ports().ErrUnitPort);
    TSerialPort* meter = MainMeter();
    if (!meter || !LoadWave(call, *meter) || !AwaitWave(*meter) || call.SwitchedOff()) return false;

    // The output stands by now, so the lamp is lit even when the source turns out not to raise
    // harmonics on command.
    SetRunState(Lamp::OutputOn);
    if (SourceLink().HarmOutputType != 1) {
        DebugLog("GLHarmOutputType", "this type harmdevice is not support this function.");
        return false;
    }
    CorrectAndRaise(call, *meter);
    return !call.SwitchedOff();
}

}  // namespace qkcom
