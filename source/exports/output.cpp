// The exports that start, correct, pause and end an output.
#include "qkcom/source/output.h"

#include <cmath>
#include <optional>

#include "foundation/exports/boundary.h"
#include "foundation/state/output_state.h"
#include "source/adjust/output_routine.h"
#include "source/adjust/separate_correction.h"
#include "source/correction/stability_wait.h"
#include "source/error_texts.h"
#include "source/registers.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"

using namespace qkcom;

namespace {

bool FirstEdition(std::string_view name, const AdjustRequest& request) {
    DebugLog("Adjust_type", name);
    return Adjust_UI_Enhance(request);
}

bool SecondEdition(std::string_view name, const AdjustRequest& request) {
    DebugLog("Adjust_type", name);
    return Adjust_UI_Enhance_New(request);
}

// An argument that no output can carry. Nothing goes out, and the host learns why, not an older call's
// reason.
bool Refused(std::string_view name) {
    DebugLog("Adjust_type", name);
    Output().LastError = error_text::kSequenceFailed;
    return false;
}

// In a list, what is no number would pass for 0 degrees: nothing then.
std::optional<std::string> AngleList(std::initializer_list<double> angles, std::string_view separator) {
    std::vector<std::string> texts;
    for (const double angle : angles) {
        if (!std::isfinite(angle)) return std::nullopt;
        texts.push_back(FloatToText(angle));
    }
    return Join(texts, separator);
}

std::optional<std::string> OnAllPhases(double angle) { return AngleList({angle, angle, angle}, ";"); }

// Volts and amperes as percentages of 100 V and 5 A.
std::optional<AdjustRequest> CustomRequest(int wiring, double frequency, const TdbArray& volts,
                                           TdbArray amperes, std::initializer_list<double> voltage_angles,
                                           std::initializer_list<double> current_angles, const char* model,
                                           int port) {
    const std::optional<std::string> element = AngleList(voltage_angles, ",");
    const std::optional<std::string> pf = AngleList(current_angles, ",");
    if (!element || !pf) return std::nullopt;
    for (double& current : amperes) current = 100 * current / 5;
    const OutputRequest load{wiring, 0, 0, volts, amperes, *element, *pf};
    return AdjustRequest{100, 5, frequency, load, Text(model), port};
}

}  // namespace

qk_bool Adjust_UI(int32_t wiring, double u, double i, double frequency, uint8_t sequence, uint8_t reverse,
                  double u_percent, double i_percent, const char* element, const char* pf, const char* model,
                  uint8_t port) {
    return Guarded([&] {
        const OutputRequest load{wiring,      sequence,      reverse, {u_percent},
                                 {i_percent}, Text(element), Text(pf)};
        return FirstEdition("Adjust_UI", {u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_VA(int32_t wiring, double u, double i, double frequency, uint8_t sequence, uint8_t reverse,
                  double u_percent, double i_percent, const char* element, const char* pf, const char* model,
                  uint8_t port) {
    return Guarded([&] {
        OutputRequest load{wiring, sequence, reverse, {u_percent}, {i_percent}, Text(element), Text(pf)};
        load.DropVoltageFirst = true;
        return Adjust_UI_Enhance({u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_UI1(int32_t wiring, double u, double i, double frequency, uint8_t sequence, uint8_t reverse,
                   double ua_percent, double ub_percent, double uc_percent, double i_percent,
                   const char* element, const char* pf, const char* model, uint8_t port) {
    return Guarded([&] {
        const TdbArray currents(IsSingleElement(wiring) ? 1 : 3, i_percent);
        const OutputRequest load{wiring,   sequence,      reverse, {ua_percent, ub_percent, uc_percent},
                                 currents, Text(element), Text(pf)};
        return FirstEdition("Adjust_UI1", {u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_UI2(int32_t wiring, double u, double i, double frequency, uint8_t sequence, uint8_t reverse,
                   double ua_percent, double ub_percent, double uc_percent, double ia_percent,
                   double ib_percent, double ic_percent, const char* element, const char* pf,
                   const char* model, uint8_t port) {
    return Guarded([&] {
        const TdbArray volts{ua_percent, ub_percent, uc_percent},
            currents{ia_percent, ib_percent, ic_percent};
        const OutputRequest load{wiring, sequence, reverse, volts, currents, Text(element), Text(pf)};
        return FirstEdition("Adjust_UI2", {u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_UI3(int32_t wiring, double frequency, uint8_t sequence, uint8_t reverse, double u, double i,
                   const char* element, double angle, const char* model, uint8_t port) {
    return Guarded([&] {
        const std::optional<std::string> pf = OnAllPhases(angle);
        if (!pf) return Refused("Adjust_UI3");
        const TdbArray full(3, 100);
        const OutputRequest load{wiring, sequence, reverse, full, full, Text(element), *pf};
        return FirstEdition("Adjust_UI3", {u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_UI4(int32_t wiring, double u, double i, double frequency, uint8_t sequence, uint8_t reverse,
                   double ua_percent, double ub_percent, double uc_percent, double ia_percent,
                   double ib_percent, double ic_percent, const char* element, double angle, const char* model,
                   uint8_t port) {
    return Guarded([&] {
        const TdbArray volts{ua_percent, ub_percent, uc_percent},
            currents{ia_percent, ib_percent, ic_percent};
        const std::optional<std::string> pf = OnAllPhases(angle);
        if (!pf) return Refused("Adjust_UI4");
        const OutputRequest load{wiring, sequence, reverse, volts, currents, Text(element), *pf};
        return FirstEdition("Adjust_UI4", {u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_CUST(int32_t wiring, double frequency, double ua, double ub, double uc, double ia, double ib,
                    double ic, double angle_ub, double angle_uc, double phi_a, double phi_b, double phi_c,
                    const char* model, uint8_t port) {
    return Guarded([&] {
        const std::optional<AdjustRequest> request =
            CustomRequest(wiring, frequency, {ua, ub, uc}, {ia, ib, ic}, {angle_ub, angle_uc},
                          {phi_a, phi_b, phi_c}, model, port);
        return request ? FirstEdition("Adjust_cust", *request) : Refused("Adjust_cust");
    });
}

qk_bool SFERE_I(double i, double frequency, uint8_t port) {
    return Guarded([&] {
        return Adjust_UI_Enhance(
            {100, 10, frequency, {.Wiring = 0, .VoltPer = {0}, .CurrPer = {i * 10}}, "SFERE", port});
    });
}

qk_bool Adjust_UI_New(int32_t wiring, double u, double i, double frequency, uint8_t sequence, uint8_t reverse,
                      double u_percent, double i_percent, const char* element, const char* pf,
                      const char* model, uint8_t port) {
    return Guarded([&] {
        const OutputRequest load{wiring,      sequence,      reverse, {u_percent},
                                 {i_percent}, Text(element), Text(pf)};
        return SecondEdition("Adjust_UI_new", {u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_UI2_New(int32_t wiring, double u, double i, double frequency, uint8_t sequence,
                       uint8_t reverse, double ua_percent, double ub_percent, double uc_percent,
                       double ia_percent, double ib_percent, double ic_percent, const char* element,
                       const char* pf, const char* model, uint8_t port) {
    return Guarded([&] {
        const TdbArray volts{ua_percent, ub_percent, uc_percent},
            currents{ia_percent, ib_percent, ic_percent};
        const OutputRequest load{wiring, sequence, reverse, volts, currents, Text(element), Text(pf)};
        return SecondEdition("Adjust_UI2_new", {u, i, frequency, load, Text(model), port});
    });
}

qk_bool Adjust_CUST_New(int32_t wiring, double frequency, double ua, double ub, double uc, double ia,
                        double ib, double ic, double angle_ub, double angle_uc, double phi_a, double phi_b,
                        double phi_c, const char* model, uint8_t port) {
    return Guarded([&] {
        const std::optional<AdjustRequest> request =
            CustomRequest(wiring, frequency, {ua, ub, uc}, {ia, ib, ic}, {angle_ub, angle_uc},
                          {phi_a, phi_b, phi_c}, model, port);
        if (request) return SecondEdition("Adjust_CUST_New", *request);
        DebugLog("Adjust_type", "Adjust_CUST_New");  // this edition leaves LastError alone
        return false;
    });
}

qk_bool Adjust_Revise_New() {
    return Guarded([] {
        const bool corrected = CorrectOutput_New();
        LiftOwnAmplifierLimits();  // after an exception in the table passes too
        return corrected;
    });
}

qk_bool Power_Revise() { return Guarded(CorrectOnce); }

qk_bool AdjustSourceInsideWithStdMeter(int32_t wiring, int32_t wave_type, double frequency, double ua,
                                       double ub, double uc, double ia, double ib, double ic, double phi_a,
                                       double phi_b, double phi_c, double angle_ub, double angle_uc,
                                       qk_bool inside_revise, qk_bool three_wire, uint8_t port) {
    return Guarded([&] {
        constexpr char kTag[] = "AdjustSourceInsideWithStdMeter";
        SourceCall call;
        TSerialPort* entry = nullptr;
        if (!OpenCommPortEntry(entry, Ports().SourcePortSetting, port)) {
            DebugLog(kTag, "OpenCommPort failed");
            return false;
        }
        call.Use(entry->Handle);

        Power_Data point;
        point.WiringMode = wiring;
        point.WaveType = wave_type;
        point.Freq = frequency;
        for (const int phase : kPhases) {
            point.U(phase) = OfPhase(phase, ua, ub, uc) * 100;
            point.I(phase) = OfPhase(phase, ia, ib, ic) * 100;
            point.Phi(phase) = OfPhase(phase, phi_a, phi_b, phi_c);
        }
        point.AngUb = angle_ub;
        point.AngUc = angle_uc;
        point.InsideRevise = inside_revise != 0;
        point.ThreeWire = three_wire != 0;

        const bool written = Source_SendInsideAdjust(call, point);
        const bool reached = WaitForSourceStable(kSourceMeter, call.Port(), point, 10.0);
        if (!reached) DebugLog(kTag, "set revisemode error");
        return written && reached;
    });
}

qk_bool Power_Off(uint8_t port) {
    return Guarded([&] {
        Meter().LastStdMeterData.clear();
        DebugLog("power_off_00", Cat("portnum:", port));
        if (!OpenSourcePort(port)) {
            DebugLog("power_off_0", Cat("open commport failed:portnum:", port));
            return false;
        }
        Output().OutputState = RunFlag::StopRequested;
        const bool off = SwitchOutputOff();
        DebugLog("power_off_1", off ? "Signal_Output ok" : "Signal_Output failed");
        return off;
    });
}

qk_bool Power_Pause(uint8_t port) {
    return Guarded([&] {
        if (Output().RatedVoltage == kNothingOutputYet) return true;
        Meter().LastStdMeterData.clear();
        SourceCall call;
        if (!call.Open(port)) return false;

        AnnouncePause();
        for (const int phase : kPhases) Output().OutputParams.I(phase) = Output().RevisedOutput.I(phase) = 0;
        const bool paused = Source_SetOutput(call, Output().OutputParams);
        Delay(1.5);
        return paused;
    });
}

qk_bool AnalyzeAdjustUI(char** text) {
    return Guarded([&] {
        const auto item = [](const char* label, double seconds) {
            return Cat(label, '=', FormatFloat("0.###", seconds), ';');
        };
        const AdjustTimings& timings = Timings();
        TextOut{text}.Set(item("AdjustUIPrepareTime", timings.AdjustUIPrepareTime) +
                          item("GlAdjustPowerPrepareTime", timings.GlAdjustPowerPrepareTime) +
                          item("GearBeforeTime", timings.GearBeforeTime) +
                          item("GearAfterTime", timings.GearAfterTime) +
                          item("SourceOutPutTime", timings.SourceOutPutTime) +
                          item("ReviseBeforeStableTime", timings.ReviseBeforeStableTime) +
                          item("ReviseAfterStableTime", timings.ReviseAfterStableTime));
    });
}
