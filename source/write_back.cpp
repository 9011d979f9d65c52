#include "source/write_back.h"

#include <array>
#include <cmath>

#include "foundation/files/debug_log.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/angles.h"
#include "foundation/text/device_numbers.h"
#include "source/registers.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr int kReadingRegister = 0x003A;
constexpr int kCurrentsRegister = 0x0040;
constexpr int kFloatReadingRegister = 0x0156;

constexpr std::string_view kValueNames = "(Ua,Ub,Uc,Ia,Ib,Ic,angUaIa,angUbIb,angUcIc,angUaUb,angUbUc)";

std::array<double, 11> ValuesOf(const Power_Data& r) {
    return {r.Ua, r.Ub, r.Uc, r.Ia, r.Ib, r.Ic, r.PhiA, r.PhiB, r.PhiC, r.AngUb, r.AngUc};
}

void LogValues(std::string_view name, const Power_Data& reading) {
    std::vector<std::string> values;
    for (const double value : ValuesOf(reading)) values.push_back(FloatToText(value));
    DebugLog(Cat(name, kValueNames), Join(values));
}

bool WriteBack(const SourceCall& call, int first_register, const std::function<Bytes()>& build) {
    const std::optional<Bytes> payload = PayloadOf(build);
    return payload && MWriteMultiRetry(call.Port(), kSourceSlave, first_register, *payload, kSourceTries,
                                       call.UntilSwitchedOffOrPaused());
}

Bytes VoltageFields(const Power_Data& reading) {
    Bytes data;
    for (const int phase : kPhases) data += Word(Round(reading.U(phase) * 100));
    return data;
}

// Up to 0.3 A the revise mode says in what unit the source expects a current, or that it gets the set value.
Bytes CurrentField(int phase, double amperes, int revise_mode) {
    const double set = Output().OutputParams.I(phase);
    const double set_milliamperes = RoundEven(set * 10);
    if (set_milliamperes > 300 || !IsOneOf(revise_mode, 0, 2, 3, 4)) return DWord(Round(amperes * 1e4));
    if (revise_mode == 0) return DWord(Round(set * 100));
    return DWord(Round(amperes * (revise_mode == 4 && set_milliamperes <= 10 ? 1e7 : 1e6)));
}

Bytes CurrentFields(const Power_Data& reading) {
    Bytes data;
    for (const int phase : kPhases) data += CurrentField(phase, reading.I(phase), Options().ReviseMode);
    return data;
}

// A panel meter's reading that is more than a fifth off is moved by that much towards the set value.
double BoundedCurrent(int phase, double amperes) {
    constexpr double kStep = 1.199999;
    const double set = Output().OutputParams.I(phase);
    const double measured = Meter().MeasuredData.I(phase) / Meter().ReviseScale * 100;
    if (std::abs((measured - set) / set) > 0.2) return measured > set ? amperes / kStep : amperes * kStep;
    return amperes;
}

bool OutputsLineVoltages() { return Output().VOutMode && IsThreeWire(Output().OutputParams.WiringMode); }

// No angle can be measured between two line voltages of which one is missing.
bool LacksALineVoltage() {
    return OutputsLineVoltages() && (Output().OutputParams.Ua == 0 || Output().OutputParams.Uc == 0);
}

double TrustedAngle(double measured, double set, std::string_view complaint) {
    if (std::abs(NormalizeAngle180(measured - set)) > 40) {
        DebugLog(complaint, Cat("Diff too much with origin data:", FormatFloat("0.00", measured), ',',
                                FormatFloat("0.00", set)));
        return set;
    }
    return Contains(Meter().StdMeterModel, "QN") && !Config().QK8622UURevise ? set : measured;
}

Bytes VoltageAngleFields(const Power_Data& reading) {
    const Power_Data& set = Output().OutputParams;
    if (OutputsLineVoltages()) {
        const Power_Data& chosen = LacksALineVoltage() ? set : Meter().MeasuredData;
        return AngleField(chosen.AngUb) + AngleField(chosen.AngUc);
    }
    const Bytes ub = AngleField(TrustedAngle(reading.AngUb, set.AngUb, "AngleUabErr"));
    return ub + AngleField(TrustedAngle(reading.AngUc, set.AngUc, "AngleUbcErr"));
}

}  // namespace

bool Source_ReviseBack(const SourceCall& call, const Power_Data& reading) {
    return WriteBack(call, kReadingRegister, [&] {
        Bytes data = VoltageFields(reading) + CurrentFields(reading);
        for (const int phase : kPhases) data += AngleField(reading.Phi(phase));
        data += VoltageAngleFields(reading);
        LogValues("ReviseBack", reading);
        return data;
    });
}

bool Source_ReviseBackFloat(const SourceCall& call, const Power_Data& reading) {
    Power_Data sent = reading;
    if (LacksALineVoltage()) {
        sent.AngUb = Output().OutputParams.AngUb;
        sent.AngUc = Output().OutputParams.AngUc;
    }
    LogValues("ReviseBackFloat", reading);
    std::string hex;
    try {
        for (const double value : ValuesOf(sent)) hex += SingleToHex(Finite(value));
    } catch (const ConversionError& error) {
        DebugLog(PortTag("mesureOutputFloatfailed", call.Port()), Cat(hex, ':', error.what()));
        return false;
    }
    return MWriteMultiHexRetry(call.Port(), kSourceSlave, kFloatReadingRegister, hex, kSourceTries,
                               call.UntilSwitchedOffOrPaused());
}

bool Source_ReviseBackU(const SourceCall& call, const Power_Data& reading) {
    return WriteBack(call, kReadingRegister, [&] { return VoltageFields(reading); });
}

bool Source_ReviseBackI(const SourceCall& call, const Power_Data& reading) {
    // This write-back does not know the finer units of mode 4.
    const int revise_mode = Options().ReviseMode == 4 ? 1 : Options().ReviseMode;
    return WriteBack(call, kCurrentsRegister, [&] {
        Bytes data;
        for (const int phase : kPhases) {
            data += CurrentField(phase, BoundedCurrent(phase, reading.I(phase)), revise_mode);
        }
        return data;
    });
}

bool Source_ReviseBackRC(const SourceCall& call, const Power_Data& reading) {
    DebugLog("ReviseBack_RC(Ia,Ib,Ic)", Cat(reading.Ia, ',', reading.Ib, ',', reading.Ic));
    return WriteBack(call, kCurrentsRegister, [&] { return CurrentFields(reading); });
}

void SpareAnglesOf(int wave_type) {
    if (!IsOneOf(wave_type, kSingleHarmonicsWave, kSynthesisedWave)) return;
    for (const int phase : kPhases) Meter().MeasuredData.Phi(phase) = Output().OutputParams.Phi(phase);
}

}  // namespace qkcom
