#include "source/adjust/separate_correction.h"

#include <exception>

#include "foundation/files/debug_log.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/adjust/revise_steps.h"
#include "source/adjust/settling.h"
#include "source/correction/deviation.h"
#include "source/correction/reading_text.h"
#include "source/correction/stability_wait.h"
#include "source/error_texts.h"
#include "source/registers.h"
#include "source/sequence/range_steps.h"
#include "source/sequence/sequence_steps.h"
#include "source/write_back.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/reading.h"

namespace qkcom {
namespace {

bool EndWave(bool result) {
    Output().OutputParams.WaveType = kSineWave;
    return result;
}

void ResendVd6222Wiring(const SourceCall& call) {
    if (IsVd6222WithWiringRegister(Meter().StdMeterModel)) {
        WriteVd6222Wiring(call, Meter().StdMeterWiringCode);
    }
}

bool MustRaiseHarmonics() {
    return SourceLink().HarmOutputType == 1 && InHarmWaveTypes(WaveType()) &&
           Meter().StdMeterModel == "QK8622B";
}

bool SettleAndRevise(const SourceCall& call, TSerialPort* meter, Then then);

// False when the source did not take the reading, or when what the tables' passes leave is no output.
bool RevisePass(const SourceCall& call, TSerialPort* meter, int wave_type) {
    if (const std::optional<bool> partial = ReviseByPartialMeter(call)) {
        return WrittenBack(call, *partial);
    }
    if (MeasuresHarmonicsAtOnce()) {
        DebugLog("GLHarmOutputReviseType", "0");
        ReviseHarmonics(call);
        WaitForSourceStableEnhance(meter, 10.0, CorrectionGrades());
    }
    SpareAnglesOf(wave_type);
    if (UsesSoftwareTables()) {
        LimitAmplifier(meter->GearInfo.Dest.U, meter->GearInfo.Dest.I);
        const TablesEnd end =
            ReviseByTables(call, meter, {.count = 3, .pause = 2.0, .grades = CorrectionGrades(meter)});
        if (end == TablesEnd::Outside && !SettleAndRevise(call, meter, Then::Accept)) return false;
    } else if (!WrittenBack(call, ReviseBack(call))) {
        return false;
    }
    if (!ReviseTwice(call, meter, Heeds::SwitchOff) && !call.SwitchedOff()) return false;
    if (LogsLevel(2)) {
        ReadMeter(meter, 3);
        DebugLog("ReviseAfter", VoltsAndAmpsText(Meter().MeasuredData));
    }
    Delay(1.0);
    if (MustRaiseHarmonics()) {
        Source_RaiseHarmonics(call);
        Delay(6.0);
        ReviseHarmonics(call);
        WaitForSourceStableEnhance(meter, 5.0, CorrectionGrades(meter));
    }
    return true;
}

bool SettleAndRevise(const SourceCall& call, TSerialPort* meter, Then then) {
    const int wave_type = WaveType();
    switch (AwaitStableOutput(call, meter, Loop::SecondEdition)) {
        case Settling::NothingToCorrect: return true;
        case Settling::Stable:
            if (then == Then::Accept) return true;
            return RevisePass(call, meter, wave_type) &&
                   (!MeasuresHarmonicsAtOnce() || RevisePass(call, meter, wave_type));
        case Settling::MeterDead: return FailWith(error_text::kMeterDead);
        case Settling::OffTarget:
            if (CheckAlarm(error_text::kSecondEditionAlarm, "readalarmState") == Alarm::None) GiveUpOutput();
            break;
        case Settling::NeverStable:
            DebugLog("alarm", "stablelevel=2");
            GiveUpOutput();
            break;
        case Settling::Stopped: break;
    }
    return false;
}

// In percent: beyond it the output is plainly wrong.
double PlausibleDeviation() {
    if (IsOneOf(Meter().StdMeterModel, "YT194I", "YT194U") || WaveType() == kPulsedWave) return 50;
    return WaveType() == kSineWave ? 80 : 70;
}

// The last try makes do with any plausible reading.
Settling AwaitNearReading() {
    constexpr int kTries = 8;
    constexpr int kTriesWhileImplausible = 5;
    for (int attempt = 1; attempt <= kTries; ++attempt) {
        PumpMessagesOnce();
        if (!ReadMeter(MainMeter(), 1)) continue;
        if (CheckOutputUI(PlausibleDeviation()) != 0) {
            if (attempt >= kTriesWhileImplausible) return Settling::OffTarget;
        } else if (attempt == kTries || !OutputOutOfTolerance(0.8)) {
            return Settling::Stable;
        }
        Delay(1.0);
    }
    return Settling::MeterDead;
}

}  // namespace

bool CorrectOutput_New() {
    const SourceCall call;
    if (!Ports().SourcePort) return false;
    ShareSourceLine(MainMeter());
    if (!ChosenMeterExists()) return false;
    if (!SourceCorrectsItself()) return EndWave(true);

    const Stopwatch since_start;
    const TransformerPasses transformer_passes;
    TSerialPort* meter = MeterInUse();
    try {
        if (!SettleAndRevise(call, meter, Then::Revise)) return false;
    } catch (const std::exception& error) {
        DebugLog("revise_exception", error.what());
        return false;
    }
    LogElapsed("revise_time", since_start);
    ResendVd6222Wiring(call);
    if (!RestoreThreeWire(call)) {
        Output().OutputState = RunFlag::Idle;
        return false;
    }
    // Cut short by a switch-off, it goes on; a reading that the source did not take ends it.
    if (!transformer_passes.Run(call, meter, Heeds::SwitchOff) && !call.SwitchedOff()) return false;
    Delay(1.2);
    return EndWave(true);
}

bool CorrectOnce() {
    const SourceCall call;
    if (!Ports().SourcePort || !MainMeter()) return false;
    if (!SourceCorrectsItself()) return EndWave(true);

    const int wave_type = WaveType();
    if (Contains(Meter().StdMeterModel, "QN8626C")) {
        RestoreQnWiring(MainMeterHandle(), Meter().StdMeterWiringCode);
    }
    Delay(1.2);
    const Settling settling = AwaitNearReading();
    if (settling == Settling::OffTarget) {
        GiveUpOutput();
        return false;
    }
    bool corrected = false;
    if (settling == Settling::Stable) {
        ShowOutputOn(call);
        SpareAnglesOf(wave_type);
        corrected = Source_ReviseBack(call, Meter().MeasuredData);
    }
    ResendVd6222Wiring(call);
    return EndWave(corrected);
}

}  // namespace qkcom
