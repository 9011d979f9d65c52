/*
 * Supplies the building blocks of the output sequences: the targets the meters will see, the range
 * decision, the dip, and the write itself. The targets are computed from the request as the caller
 * gave it, whereas the write takes one that ThroughTransformers has scaled down. Target_Compute
 * fills OutputParams, which is then written as it is or, with the software correction, by way of
 * RevisedOutput.
 */
#include "source/sequence/sequence_steps.h"

#include "foundation/files/debug_log.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/correction/software_tables.h"
#include "source/registers.h"
#include "source/sequence/range_steps.h"
#include "source/waves/dips.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/bookkeeping.h"
#include "stdmeter/ranges/read_back.h"

namespace qkcom {
namespace {

TdbArray PhaseTargets(const TdbArray& percents, double rated, std::string_view log_tag) {
    TdbArray targets;
    // Percent of the rated value: 50 percent of 5 A is 2.5 A.
    for (const int phase : kPhases) targets.push_back(OfPhase(phase, percents) * rated / 100);
    if (percents.size() == 3) DebugLog(log_tag, Cat(targets[0], ',', targets[1], ',', targets[2]));
    return targets;
}

bool WriteAndPause(const SourceCall& call, const Power_Data& point) {
    const bool written = Source_SetOutput(call, point);
    // The pause comes after a failed write as well, so the caller learns of the failure two
    // seconds later.
    Delay(2.0);
    if (!written) DebugLog("Signal_Output", "failed");
    return written;
}

}  // namespace

TdbArray CurrentTargets(const TdbArray& percents, std::string_view element) {
    TdbArray currents = PhaseTargets(percents, Output().RatedCurrent, "currentGearInit[Iabc]");
    // Three percentages already say what each phase carries. A single one is cut down below: 100
    // percent of 5 A for element "B" leaves 0, 5, 0.
    if (percents.size() == 3 || element == "H") return currents;
    for (const int phase : kPhases) {
        if (element != std::string(1, "ABC"[phase])) currents[phase] = 0;
    }
    return currents;
}

Targets TargetsFor(const TSerialPort& meter, const OutputRequest& request, std::string_view element) {
    if (meter.GearInfo.PhaseNum == 3) {
        return {CurrentTargets(request.CurrPer, element),
                PhaseTargets(request.VoltPer, Output().RatedVoltage, "VoltGearInit")};
    }
    // at(0) throws on an empty list, so a request needs at least one percentage of each kind.
    return {{request.CurrPer.at(0) * Output().RatedCurrent / 100},
            {request.VoltPer.at(0) * Output().RatedVoltage / 100}};
}

void DecideRanges(int slot, int wiring, const Targets& targets) {
    TSerialPort* meter = OpenMeter(slot);
    if (!meter) return;
    meter->GearInfo.PhaseType = wiring;
    // Reading the present ranges has to come before Gear_GetInfo, which decides what must change
    // and when.
    ReadStdMeterGear(slot);
    meter->GearInfo.DestUList = targets.volts;
    meter->GearInfo.DestIList = targets.currents;
    Gear_GetInfo(slot, targets.currents, targets.volts);
}

bool ArmDip(const SourceCall& call) {
    if (WaveType() != kDipWave) return true;
    if (!Source_SendVoltDip(call)) return false;
    Delay(0.3);
    return true;
}

OutputRequest ThroughTransformers(OutputRequest request) {
    const HostOptions& options = Options();
    for (int phase = 0; phase < std::ssize(request.CurrPer); ++phase) {
        // Each phase has its own ratio: at a ratio of 10, 100 percent on the meter's side asks 10
        // percent of the source.
        request.CurrPer[phase] /= OfPhase(phase, options.HmcIPhaseA, options.HmcIPhaseB, options.HmcIPhaseC);
    }
    return request;
}

bool WritePlainOutput(const SourceCall& call, const OutputRequest& request) {
    if (call.SwitchedOff()) return false;
    Target_Compute(request);
    return WriteAndPause(call, Output().OutputParams);
}

bool WriteOutput(const SourceCall& call, const OutputRequest& request) {
    // After a switch-off the plain path is taken because it returns false before it computes
    // anything.
    if (!UsesSoftwareTables() || call.SwitchedOff()) return WritePlainOutput(call, request);
    Target_Compute(request);
    GetSoftSignalData();

    // Keeps the amplifier in one range while the correction moves the set-point about.
    if (const TSerialPort* meter = MainMeter()) {
        // The limits are the main meter's destination ranges, so DecideRanges must have run
        // before.
        LimitAmplifier(meter->GearInfo.Dest.U, meter->GearInfo.Dest.I);
    }
    return WriteAndPause(call, Output().RevisedOutput);
}

bool UsesSoftwareTables() { return Options().SoftReviseEnabled && WaveType() == kSineWave; }

// Grade 2 is the loose limit and comes first, grade 1 the tight one; swapping them would still
// compile.
Grades OutputGrades() { return {Meter().StableGrade2, Meter().StableGrade1}; }

}  // namespace qkcom
