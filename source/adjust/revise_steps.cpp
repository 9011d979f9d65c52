#include "source/adjust/revise_steps.h"

#include "foundation/files/debug_log.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/correction/deviation.h"
#include "source/correction/reading_text.h"
#include "source/correction/software_tables.h"
#include "source/correction/stability_wait.h"
#include "source/error_texts.h"
#include "source/registers.h"
#include "source/sequence/range_steps.h"
#include "source/waves/harmonics/harmonic_correction.h"
#include "source/write_back.h"
#include "stdmeter/families/modbus/vd.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/reading.h"

namespace qkcom {
namespace {

double Deviation() { return GetMeasureDiff(Output().OutputParams, Meter().MeasuredData); }

// False when the meter did not take it: it would go on measuring four-wire.
bool RestoreWiring(const SourceCall& call, TSerialPort& meter) {
    TGearInfo& gear = meter.GearInfo;
    const int wiring = gear.PhaseTypeFinal;
    bool taken = false;
    if (Contains(meter.Model, "QN8626C")) {
        Delay(0.1);
        taken = RestoreQnWiring(HandleOf(&meter), QN8626_WiringCode(wiring, meter.Model));
    } else if (IsVd6222WithWiringRegister(meter.Model)) {
        Meter().StdMeterWiringCode = GetCommaField(VD6222_WiringCode(wiring), 1);
        taken = WriteVd6222Wiring(call, Meter().StdMeterWiringCode);
    } else {
        return SetRanges(meter, gear.After, wiring, meter.ThreePhaseIndependent, TagsOf(Stage::After));
    }
    if (taken) gear.SentPhaseType = wiring;
    return taken;
}

bool ReviseAfterCreep(const SourceCall& call, TSerialPort* meter, double seconds, Heeds heeds) {
    Delay(seconds);
    Output().HmcCT1Pass = true;
    if (CutShort(call, heeds)) return false;
    return !ReadMeter(meter, 1) || WrittenBack(call, Source_ReviseBack(call, Meter().MeasuredData));
}

}  // namespace

bool FailWith(std::string_view error) {
    Output().LastError = error;
    return false;
}

bool SourceCorrectsItself() { return IsOneOf(SourceLink().SourceProtocolVersion, 5, 6); }

bool ChosenMeterExists() {
    if (Ports().StdMeterIndex <= 0 || MeterInUse()) return true;
    DebugLog("stdmeterERR", "the second stdmeter para is not initialized");
    return FailWith(error_text::kNoSecondMeter);
}

Grades CorrectionGrades() { return {Meter().StableGrade4, Meter().StableGrade3}; }

Grades CorrectionGrades(const TSerialPort* meter) {
    return meter ? Grades{meter->StableGrade4, meter->StableGrade3} : CorrectionGrades();
}

Alarm CheckAlarm(std::string_view error, std::string_view log_tag, std::string_view unreadable_log_tag) {
    const std::string alarm = ReadSourceAlarm();
    if (alarm == kNoAlarm) return Alarm::None;
    if (IsRecvBad(alarm)) {
        DebugLog(unreadable_log_tag, "commErr");
        return Alarm::Unreadable;
    }
    Output().LastError = Cat(error, FormatAlarmFlags(alarm));
    Source_PowerOff();
    DebugLog(log_tag, alarm);
    return Alarm::Raised;
}

bool CutShort(const SourceCall& call, Heeds heeds) {
    return heeds == Heeds::StopRequest ? call.Stopped() : call.SwitchedOff();
}

bool ReviseBack(const SourceCall& call) {
    const bool as_floats = SourceLink().FloatReviseMode && SourceControl().ForceFloatReviseMode != 1;
    return (as_floats ? Source_ReviseBackFloat : Source_ReviseBack)(call, Meter().MeasuredData);
}

bool WrittenBack(const SourceCall& call, bool taken) {
    return taken || call.SwitchedOff() || call.Paused() || FailWith(error_text::kOutputFailed);
}

std::optional<bool> ReviseByPartialMeter(const SourceCall& call) {
    const std::string model = Meter().StdMeterModel;
    if (model == "YT194I") return Source_ReviseBackI(call, Meter().MeasuredData);
    if (model == "YT194U") return Source_ReviseBackU(call, Meter().MeasuredData);
    if (model == "QK6646M") return true;
    return std::nullopt;
}

bool ReviseTwice(const SourceCall& call, TSerialPort* meter, Heeds heeds) {
    if (Meter().StdMeterModel != "MTE-K2008") return true;
    Delay(3.0);
    if (CutShort(call, heeds)) return false;

    // Without a new reading the source would apply the old correction a second time.
    if (!ReadMeter(meter, 3)) return true;
    if (const double deviation = Deviation(); deviation >= 0.01 && deviation < 0.05) {
        DebugLog("ReviseTwice", VoltsAndAmpsText(Meter().MeasuredData));
        return WrittenBack(call, ReviseBack(call));
    }
    return true;
}

TablesEnd ReviseByTables(const SourceCall& call, TSerialPort* meter, const TablePasses& passes) {
    TablesEnd end = TablesEnd::Outside;
    // The mark says that the tables give this output: not so when the last pass's pairs are missing there,
    // and the next output would take the known point's way with no entry.
    bool stored = true;
    for (int pass = 0; pass <= passes.count; ++pass) {
        const bool last_look = pass == passes.count;
        if (CutShort(call, passes.heeds)) {
            end = TablesEnd::CutShort;
            break;
        }
        if (Deviation() <= (last_look ? passes.last_limit : passes.limit)) {
            if (stored) SetReviseOK();
            end = TablesEnd::Within;
            break;
        }
        if (last_look) break;

        stored = UpdateSoftReviseData();
        Source_SetOutput(call, Output().RevisedOutput);
        Delay(passes.pause);
        WaitForSourceStableEnhance(meter, 5.0, passes.grades);
        DebugLog("SoftwareReviseNo", Cat(pass));
    }
    // The limits held the amplifier in one range for the passes only; a stop must not leave them for the next
    // output.
    LimitAmplifier(0, 0);
    return end;
}

bool MeasuresHarmonicsAtOnce() {
    return SourceLink().HarmOutputType == 0 && InHarmWaveTypes(WaveType()) &&
           Meter().StdMeterModel == "QK8622B";
}

void ReviseHarmonics(const SourceCall& call) {
    for (int pass = 0; pass < Config().HarmReviseTime; ++pass) Harm_ReviseSample(call);
}

bool IsVd6222WithWiringRegister(std::string_view model) { return IsOneOf(model, "VD-6222B", "VD-6222D"); }

bool WriteVd6222Wiring(const SourceCall& call, std::string_view code) {
    const std::optional<int> value = TryTextToInt(code);
    return value && WriteVdRegister(call.Port(), kVdWiringRegister, *value & 0xFFFF);
}

bool RestoreThreeWire(const SourceCall& call) {
    for (const int slot : kMeterSlots) {
        TSerialPort* meter = OpenMeter(slot);
        if (!meter || !IsThreeWire(meter->GearInfo.PhaseType)) continue;
        if (!RestoreWiring(call, *meter)) return FailWith(error_text::kThreeWireNotRestored);
    }
    return true;
}

TransformerPasses::TransformerPasses()
    : large_current_((IsOneOf(Options().HmcCT1, 10, 20) || Options().HmcCT1 > 150) &&
                     Output().RcOutputCurrentRange > 2.5) {
    Output().HmcCT1Pass = false;
}

bool TransformerPasses::Run(const SourceCall& call, TSerialPort* meter, Heeds heeds) const {
    const HostOptions& options = Options();
    if (options.HmcFlag || !(large_current_ || options.HmcNewFlag)) return true;
    if (!ReviseAfterCreep(call, meter, 5.0, heeds)) return false;
    const bool larger_still = options.HmcCT1 > 150 && Output().RcOutputCurrentRange > 5.0;
    return !larger_still || options.HmcNewFlag || ReviseAfterCreep(call, meter, 3.0, heeds);
}

}  // namespace qkcom
