/*
 * Decides whether the output has to drop before the meters change ranges, writes the drop and lets
 * it settle, then sends the meters the ranges that suit the result. DecideZero edits OutputParams,
 * WriteZero sends a copy of it, SettleAtZero waits, and the zeroed flag in Drop chooses between
 * the final ranges at once and the Before ranges under load. The ranges must already stand in each
 * meter's GearInfo. Sequence tells the two-meter path from the one that looks at the main meter
 * alone.
 */
#include "source/sequence/preparation.h"

#include <algorithm>
#include <utility>

#include "foundation/files/debug_log.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/value_list.h"
#include "source/correction/stability_wait.h"
#include "source/registers.h"
#include "source/sequence/sequence_steps.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"

namespace qkcom {
namespace {

using Failure = std::optional<std::string>;

constexpr char kTestStop[] = "test stop";

enum class Sequence { Ordinary, Coil };

// Rated values whose sum rounds to zero, or another protocol version, skip both the drop and the
// range settings; UpdateStdConst still follows in either sequence.
bool PreparationIsDue() {
    return !RoundsToZero(Output().RatedVoltage + Output().RatedCurrent, 1) &&
           IsOneOf(SourceLink().SourceProtocolVersion, 2, 5, 6);
}

// Not a pure query: with protocol version 6 each call stores the present frequency, so a second
// call for the same set-point answers false.
bool FrequencyChanges() {
    if (SourceLink().SourceProtocolVersion != 6) return false;
    const double frequency = Output().OutputParams.Freq;
    return std::exchange(SourceControl().LastOutputFreq, frequency) != frequency &&
           Meter().StdMeterModel != "QK8622B";
}

// With two meters, only when both have to change.
bool VoltageRangeChanges(Sequence sequence) {
    const Power_Data& measured = Meter().MeasuredData;
    if (Options().SameRangeU != 0 || Meter().StdMeterPerPhaseRange) return false;
    // With no measured voltage there is nothing to protect a range change from, so no drop is
    // asked for.
    if (RoundsToZero(measured.Ua + measured.Ub + measured.Uc, 10000)) return false;

    bool pending = false;
    for (const TSerialPort* meter : {MainMeter(), sequence == Sequence::Coil ? nullptr : OpenMeter(1)}) {
        if (!meter) continue;
        const TGearInfo& gear = meter->GearInfo;
        // One meter that stays in its range vetoes the drop for both. The comparison is in
        // thousandths, so 220 and 220.0004 count as the same range.
        if (RoundEven(gear.Last.U * 1000) == RoundEven(gear.Dest.U * 1000)) return false;
        pending = pending || gear.IfBeforeU || gear.IfAfterU;
    }
    return pending;
}

bool CurrentTerminalChanges(Sequence sequence) {
    const auto changes = [](const TSerialPort* meter) {
        return meter && meter->GearInfo.IfChangeCurrentPort;
    };
    if (sequence == Sequence::Coil) return changes(MainMeter());
    const Power_Data& measured = Meter().MeasuredData;
    // The ordinary sequence ignores a terminal change while no current is measured; the coil
    // sequence above doesn't look at the measurement.
    return !RoundsToZero(measured.Ia + measured.Ib + measured.Ic, 10000) &&
           (changes(MainMeter()) || changes(Ports().StdMeterPort[1]));
}

bool NothingFlows() {
    const Power_Data& measured = Meter().MeasuredData;
    return std::ranges::all_of(kPhases, [&](int phase) {
        return RoundsToZero(measured.U(phase), 10000) && RoundsToZero(measured.I(phase), 100000);
    });
}

// Takes out of OutputParams what has to drop. True when the source must be told.
bool DecideZero(const OutputRequest& request, Sequence sequence) {
    // Called on a line of its own so that LastOutputFreq is updated even when DropVoltageFirst
    // already settles the next condition.
    const bool new_frequency = FrequencyChanges();
    const bool voltages = request.DropVoltageFirst || new_frequency || VoltageRangeChanges(sequence);
    // A voltage drop takes the currents down with it, except with DropVoltageFirst, where the
    // currents keep their values. A terminal change alone drops the currents and leaves the
    // voltages up.
    const bool currents = !request.DropVoltageFirst && (voltages || CurrentTerminalChanges(sequence));
    if (voltages) Target_SetVoltages(request.Wiring, {0});
    if (currents) Target_SetCurrents(request.Wiring, {0});
    // When the meter already measures nothing, the zeros stay in OutputParams but no write is
    // needed, and the caller goes on as if under load.
    return (voltages || currents) && !NothingFlows();
}

bool WriteZero(const SourceCall& call) {
    Power_Data point = Output().OutputParams;
    // The sine goes into the copy alone, so the wave type chosen for the real output survives the
    // drop.
    point.WaveType = kSineWave;
    ValueList values;
    values.Add("0.000", {point.Freq, point.Ua, point.Ub, point.Uc, point.Ia, point.Ib, point.Ic});
    DebugLog("SignalOutputPrepare", "signal:freq_ua_ub_uc_ia_ib_ic:" + values.Joined());
    return Source_SetOutput(call, point);
}

// Waits by measurement where it can, otherwise by time. The HMC options take precedence and widen
// both grades fourfold; a fast meter in the coil sequence, or an empty model name, gets 2 seconds,
// and the remaining models 3.
void SettleAtZero(Sequence sequence) {
    const Grades grades = OutputGrades();
    const bool fast_meter = std::ranges::count(kFastMeters, Meter().StdMeterModel) > 0;
    if (Options().HmcCT1 != 0 || Options().HmcFlag) {
        WaitForSourceStableEnhance(MainMeter(), 3.0, {4 * grades.loose, 4 * grades.tight});
    } else if (fast_meter && sequence == Sequence::Ordinary) {
        WaitForSourceStableEnhance(MeterInUse(), 5.0, grades);
    } else {
        Delay(fast_meter || Meter().StdMeterModel.empty() ? 2.0 : 3.0);
    }
}

// A failure ends the preparation. Without one, zeroed tells whether a drop was written and waited
// for.
struct Drop {
    Failure failure{};
    bool zeroed = false;
};

Drop DropToZeroIfNeeded(const SourceCall& call, const OutputRequest& request, Sequence sequence,
                        Stopwatch watch) {
    const Timed timed{Timings().GlAdjustPowerPrepareTime, watch};
    const bool zero = DecideZero(request, sequence);
    // Tested ahead of `zero`, so a stop is reported even when no drop was due.
    if (call.Stopped()) return {kTestStop};
    if (!zero) return {};
    // A failed write ends the ordinary sequence only; the coil sequence settles and carries on
    // with zeroed set.
    if (!WriteZero(call) && sequence == Sequence::Ordinary) {
        return {call.SwitchedOff() ? kTestStop : "signal prepare comm err"};
    }
    SettleAtZero(sequence);
    return {call.Stopped() ? Failure{kTestStop} : std::nullopt, true};
}

// With the output at zero a meter goes straight into its final ranges.
Failure SetRangesAtZero(int slot) {
    const TSerialPort* meter = Ports().StdMeterPort[slot];
    if (!meter || !(meter->GearInfo.IfAfter || meter->GearInfo.IfBefore)) return std::nullopt;
    // The After ranges win when both stages are due, which saves the detour through Before. Before
    // is used alone when nothing is to follow it.
    const Stage stage = meter->GearInfo.IfAfter ? Stage::After : Stage::Before;
    const RangeTags tags = stage == Stage::After ? TagsOf(stage, Cat('_', slot), Cat(slot)) : TagsOf(stage);
    const RangeOutcome outcome = ChangeRanges({slot, stage, meter->ThreePhaseIndependent, tags});
    if (outcome == RangeOutcome::Done) return std::nullopt;
    // An empty string is still a failure: the caller tests whether the optional holds a value, not
    // what the text says.
    return stage == Stage::After && outcome == RangeOutcome::NotReached ? "UntilGearisRight comm err" : "";
}

// With the output still up only the Before ranges may be set; those for After are left to the step
// that follows the set-point.
Failure SetRangesUnderLoad(int slot) {
    const TSerialPort* meter = OpenMeter(slot);
    if (!meter || !meter->GearInfo.IfBefore) return std::nullopt;
    const std::string suffix = Cat('_', slot);
    const RangeOutcome outcome = ChangeRanges(
        {slot, Stage::Before, meter->ThreePhaseIndependent, TagsOf(Stage::Before, suffix, suffix), suffix});
    if (outcome == RangeOutcome::Done) return std::nullopt;
    return outcome == RangeOutcome::NotSet ? "setSTDMeterBeforeResult failed" : "";
}

SequenceResult SetCoilMeterRanges(const SourceCall& call, bool zeroed) {
    const Timed timed{Timings().GearBeforeTime};
    const TSerialPort* meter = MainMeter();
    if (!meter) return SequenceResult::Failed;
    // The final ranges may be taken early only at zero. Under load, a meter with nothing due
    // before the output is done already and waits for its After ranges.
    const Stage stage = zeroed && meter->GearInfo.IfAfter ? Stage::After : Stage::Before;
    if (stage == Stage::Before && !meter->GearInfo.IfBefore) return SequenceResult::Done;
    // At zero no stop is looked for between the setting and the check, so the range change is
    // carried to its end.
    return ResultOf(ChangeRanges({.slot = 0,
                                  .stage = stage,
                                  .per_phase = Meter().StdMeterPerPhaseRange,
                                  .tags = TagsOf(stage),
                                  .stoppable = zeroed ? nullptr : &call}));
}

}  // namespace

Failure SignalOutputPrepare(const SourceCall& call, const OutputRequest& request) {
    if (call.SwitchedOff()) return kTestStop;
    if (PreparationIsDue()) {
        const Drop drop = DropToZeroIfNeeded(call, request, Sequence::Ordinary, Stopwatch{});
        if (drop.failure) return drop.failure;

        const Timed timed{Timings().GearBeforeTime};
        for (const int slot : kMeterSlots) {
            Failure failure = drop.zeroed ? SetRangesAtZero(slot) : SetRangesUnderLoad(slot);
            if (failure) return failure;
        }
    }
    // Runs even when no preparation was due, since the destination ranges may have been decided
    // anew all the same.
    UpdateStdConst(MeterInUse());
    return call.Stopped() ? Failure{kTestStop} : std::nullopt;
}

CoilPreparation PrepareCoilOutput(const SourceCall& call, const OutputRequest& request,
                                  Stopwatch since_start) {
    if (call.SwitchedOff()) return {SequenceResult::Stopped};
    CoilPreparation prepared;
    if (PreparationIsDue()) {
        const Drop drop = DropToZeroIfNeeded(call, request, Sequence::Coil, since_start);
        // Whatever the reason for the failure, the coil sequence sees a stop; the text is dropped.
        if (drop.failure) return {SequenceResult::Stopped};
        prepared = {SetCoilMeterRanges(call, drop.zeroed), drop.zeroed};
    }
    if (prepared.result == SequenceResult::Done) UpdateStdConst(MainMeter());
    return prepared;
}

// A setting that wasn't taken and one that wasn't confirmed both count as Failed; the difference
// survives in the log alone.
SequenceResult ResultOf(RangeOutcome outcome) {
    if (outcome == RangeOutcome::Done) return SequenceResult::Done;
    return outcome == RangeOutcome::Stopped ? SequenceResult::Stopped : SequenceResult::Failed;
}

}  // namespace qkcom
