/*
 * Carries a host's request from its set-points to a standing output. Both entry points check the
 * angles, record the request in the shared output and meter state, open the port, prepare the wave
 * and run the sequence. Adjust_UI_Enhance goes straight on to the correction, while
 * Adjust_UI_Enhance_New leaves that to a separate call. The state written by Begin must be in
 * place before the later steps, which read it through accessors instead of parameters.
 */
#include "source/adjust/output_routine.h"

#include "foundation/files/debug_log.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/adjust/closed_loop.h"
#include "source/adjust/revise_steps.h"
#include "source/adjust/wave_preparation.h"
#include "source/error_texts.h"
#include "source/registers.h"
#include "source/sequence/output_sequence.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_setup.h"

namespace qkcom {
namespace {

void Begin(const AdjustRequest& request, double rated_voltage, double rated_current) {
    SourceOutput& output = Output();
    output.OutputState = RunFlag::Running;
    output.RatedVoltage = rated_voltage;
    output.RatedCurrent = rated_current;
    output.OutputPhase = output.OutputParams.WiringMode = request.Load.Wiring;
    // Stays false for any wiring that is not three-wire, whatever the control setting says.
    output.VOutMode = IsThreeWire(request.Load.Wiring) && SourceControl().OutPutMode;
    Target_SetFrequency(request.Freq);
    // Judged by the current the host asked for, not by the scaled one in rated_current.
    SourceControl().ZeroCurrentFlag = request.I == 0;
    Meter().LastStdMeterData.clear();
    Meter().StdMeterModel = request.Model;
}

void LogRequest(std::string_view tag, const AdjustRequest& request, bool every_phase) {
    // Three phases are logged as 100|100|50 when every phase is wanted, otherwise just the first
    // value. Each list must hold at least one value, as at(0) throws on an empty one.
    const auto percents = [&](const TdbArray& values) {
        return every_phase && values.size() == 3 ? Cat(values[0], '|', values[1], '|', values[2])
                                                 : Cat(values.at(0));
    };
    const OutputRequest& load = request.Load;
    DebugLog(tag, Cat("phase:", load.Wiring, ",GLDY:", Output().RatedVoltage, ",GLDL:", Output().RatedCurrent,
                      ",freqency:", request.Freq, ",PhaseSequence:", load.PhaseSeq, ",Revers:", load.Revers,
                      ",Volt_Per:", percents(load.VoltPer), ",curr_per:", percents(load.CurrPer), ",Iabc:",
                      load.Iabc, ",pf:", load.PF, ",port:", request.Port, ",stdmeter:", request.Model));
}

// The power factor field carries either one value or a comma-separated list such as 0,120,240. The
// comma alone decides which sequence runs.
bool HasExplicitAngles(const OutputRequest& load) { return Contains(load.PF, ","); }

SequenceResult RunOrdinarySequence(const SourceCall& call, const OutputRequest& load) {
    return HasExplicitAngles(load) ? Source_OutputEnhance(call, load) : Source_Output(call, load);
}

// A rated current of 0 is more than a current of 0 %: the source is told so in a set-point of its own. It
// follows a failed sequence too, but a bad power factor or a dip that may not be armed must put nothing out.
void ConfirmZeroCurrent(const SourceCall& call, const OutputRequest& load, SequenceResult result) {
    const bool refused = !IsValidPF(load.PF) || (result != SequenceResult::Done && WaveType() == kDipWave);
    SourceControlState& control = SourceControl();
    // Assigned on each call, so a mark from an earlier output cannot linger. In coil mode it may
    // be set although no set-point is sent below.
    control.ZeroCurrentPending = control.ZeroCurrentFlag && !refused && !call.SwitchedOff();
    if (control.ZeroCurrentPending && !Options().RCoilEnable) Source_SetOutput(call, Output().OutputParams);
}

bool SequenceSucceeded(SequenceResult result) {
    if (result != SequenceResult::Done) DebugLog("SourceOutPutError", "Failed");
    return result == SequenceResult::Done;
}

void BeginFirstEdition(const AdjustRequest& request) {
    // Only the two preparation times are carried over; the other timings fall back to their
    // defaults.
    Timings() = {Timings().AdjustUIPrepareTime, Timings().GlAdjustPowerPrepareTime};
    Output().LastError.clear();
    const HostOptions& options = Options();
    // In coil mode the rated current is scaled by B/A: 10 A with B = 1 and A = 2 is recorded as 5
    // A. Mode 0 also sets the rated voltage to 0.
    if (options.RCoilEnable) {
        Begin(request, options.RCoilParaMode == 0 ? 0 : request.U,
              request.I * options.RCoilParaB / options.RCoilParaA);
    } else {
        Begin(request, request.U, request.I);
    }
    LogRequest("adjust_UI_Enhance", request, true);
    DebugLog("VOutMode", Cat(Output().VOutMode));
}

// The port comes first because detecting the source talks through it. A stop that arrived during
// the set-up is caught at the end, before any wave is prepared.
bool OpenBench(SourceCall& call, const AdjustRequest& request) {
    if (!call.Open(request.Port)) {
        DebugLog("openCommportBad", "");
        return FailWith(error_text::kPortNotOpened);
    }
    DebugLog("openCommportOK_handle", Cat(call.Port().Value()));
    SetUpBench(call, request.Model);
    if (!ChosenMeterExists()) return false;
    ShareSourceLine(Ports().ErrUnitPort);
    return !call.Stopped() || FailWith(error_text::kInterrupted);
}

bool RunSequence(const SourceCall& call, const OutputRequest& load, const Stopwatch& since_start) {
    const bool coil = Options().RCoilEnable;
    const SequenceResult result = coil ? Source_OutputRC(call, load) : RunOrdinarySequence(call, load);
    const char* ordinary_tag =
        HasExplicitAngles(load) ? "Adjust_Power_Enhance_EndTime" : "Adjust_Power_EndTime";
    LogElapsed(coil ? "Adjust_Power_RC" : ordinary_tag, since_start, "0.0000");
    // Must stay ahead of ConfirmZeroCurrent, which could otherwise send a set-point after a stop.
    // The sequence's own failure is reported only after that confirmation.
    if (call.Stopped()) return FailWith(error_text::kInterrupted);
    ConfirmZeroCurrent(call, load, result);
    return SequenceSucceeded(result) || FailWith(error_text::kSequenceFailed);
}

}  // namespace

// Needs a call whose port is already open.
void SetUpBench(const SourceCall& call, const std::string& model) {
    DetectSourceOnce(call.Port());
    StdMeter_SetupModel(model);
    ShareSourceLine(MainMeter());
}

// A list of angles that the host got wrong is refused before anything, as an angle that is no number is by
// the exports.
bool Adjust_UI_Enhance(const AdjustRequest& request) {
    // Refused before BeginFirstEdition, so the set-points, timings and run flag of the previous
    // output stay as they were.
    if (!HasValidAngles(request.Load)) return FailWith(error_text::kSequenceFailed);
    SourceCall call;
    const Stopwatch since_start;
    BeginFirstEdition(request);
    // Each step runs only if the one before it succeeded, yet the two clean-up lines below are
    // reached whichever step returned false.
    const bool prepared = OpenBench(call, request) && PrepareWave(call, request.Load);
    if (prepared) Timings().AdjustUIPrepareTime = since_start.Seconds();
    const bool done =
        prepared && RunSequence(call, request.Load, since_start) && CorrectOutput(call, since_start);
    LiftOwnAmplifierLimits();
    Output().OutputState = RunFlag::Idle;
    return done;
}

bool Adjust_UI_Enhance_New(const AdjustRequest& request) {
    if (!HasValidAngles(request.Load)) return false;
    SourceCall call;
    const Stopwatch since_start;
    const HostOptions& options = Options();
    // With HmcFlag set, voltage and current are divided by their own factors: 200 with HmcUDen = 2
    // is recorded as 100. The zero-current flag still follows the undivided request.
    Begin(request, options.HmcFlag ? request.U / options.HmcUDen : request.U,
          options.HmcFlag ? request.I / options.HmcIDen : request.I);
    LogRequest("adjust_UI_Enhance_new", request, false);
    if (!call.Open(request.Port)) return false;
    SetUpBench(call, request.Model);
    ShareSourceLine(Ports().ErrUnitPort);
    if (!PrepareWave_New(call, request.Load)) return false;

    const SequenceResult result = RunOrdinarySequence(call, request.Load);
    LiftOwnAmplifierLimits();  // the separate correction sets its own
    ConfirmZeroCurrent(call, request.Load, result);
    LogElapsed("AdjustPowerEndTime", since_start, "0.0000");
    if (!SequenceSucceeded(result)) return false;
    // The answer is not needed: an uncorrectable output is ended here, any other is left standing
    // for the separate correction, and both are a success.
    EndIfUncorrectable(call);
    LogElapsed("adjust_ui_enhance_New_EndTime", since_start);
    return true;
}

}  // namespace qkcom
