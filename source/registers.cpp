#include "source/registers.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/bus/run_state.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/angles.h"
#include "source/set_point.h"
#include "stdmeter/meter_state.h"

namespace qkcom {
namespace {

constexpr int kInsideAdjustRegister = 0x0000;
constexpr int kSetPointRegister = 0x0002;
constexpr int kMiniAdjustRegister = 0x0056;
constexpr int kAlarmRegister = 0x0090;
constexpr int kAmplifierMaxIRegister = 0x0094;
constexpr int kAmplifierMaxURegister = 0x0098;
constexpr int kHarmonicRiseRegister = 0x0212;
constexpr int kQK6646MRegister = 0x0214;

// In the field of Ia.
constexpr std::size_t kZeroCurrentOffset = 8;
constexpr int kZeroCurrentMarker = 100'000'000;

Bytes SetPointFields(const Power_Data& point, bool two_line_voltages) {
    Bytes data = Word(Round(point.Freq * 100));
    for (const int phase : kPhases) data += Word(Round(point.U(phase)));
    for (const int phase : kPhases) data += DWord(Round(point.I(phase) * 100));
    for (const int phase : kPhases) data += AngleField(point.Phi(phase));
    data += AngleField(point.AngUb) + AngleField(point.AngUc);
    data += Byte(two_line_voltages && IsThreeWire(point.WiringMode) ? 2 : 0) + Byte(ToByte(point.WaveType));
    if (point.WaveType != kSingleHarmonicsWave) return data;

    for (const double angle : point.HarmAng) data += AngleField(angle);
    for (const int order : point.HarmNum) data += Word(order);
    for (const double percent : point.HarmVolt) data += Word(Round(percent));
    for (const double percent : point.HarmCurr) data += Word(Round(percent));
    return data;
}

bool IsOff(const Power_Data& point) {
    return CarriesNoCurrent(point) && point.Ua == 0 && point.Ub == 0 && point.Uc == 0;
}

std::optional<Bytes> SetPointPayload(const Power_Data& point) {
    std::optional<Bytes> payload = PayloadOf([&] { return SetPointFields(point, Output().VOutMode); });
    if (payload || !IsOff(point)) return payload;

    // A frequency or an angle that a refused request left behind must not keep the output on.
    Power_Data off;
    off.Freq = 50;
    off.AngUb = 120;
    off.AngUc = 240;
    return SetPointFields(off, false);
}

void MarkZeroCurrent(Bytes& payload) {
    if (!SourceControl().ZeroCurrentPending || DWordAt(payload, kZeroCurrentOffset) != 0) return;
    payload.replace(kZeroCurrentOffset, 4, DWord(kZeroCurrentMarker));
    SourceControl().ZeroCurrentPending = false;
}

// Any voltage or current makes the terminals live, whatever the edition, the wave or the meter.
Lamp LampOf(const Power_Data& point) {
    return HasNoVoltage(point) && HasNoCurrent(point) ? Lamp::OutputOff : Lamp::OutputOn;
}

// The warning comes before live terminals. The all-clear waits for the source to take its zero, and must not
// hold the zero up on a bus where the lamp is slow to answer, or does not answer at all. Nor may a warning
// that the lamp has answered to already, "on" or the alarm: a write that lowers a live output, as the
// voltages' drop before a zero, would wait behind it. A lamp that did not hear the warning is told before
// every write. After a switch-off only the all-clear of a zero is told. `lamp` is asked again after the
// write: a call nested in its wait may have changed the output.
bool WriteUnderLamp(const SourceCall& call, bool zero, const std::function<Lamp()>& lamp,
                    const std::function<bool()>& write) {
    const auto shows_on_lamp = [&](Lamp state) { return (!call.SwitchedOff() || zero) && lamp() == state; };
    if (shows_on_lamp(Lamp::OutputOn) && !LampShows(Lamp::OutputOn) && !LampShows(Lamp::Alarm)) {
        SetRunState(Lamp::OutputOn);
    }
    const bool written = write();
    if (written && shows_on_lamp(Lamp::OutputOff)) SetRunState(Lamp::OutputOff);
    return written;
}

bool WriteSetPoint(const SourceCall& call, const Power_Data& point, const Withdrawn& withdrawn) {
    std::optional<Bytes> payload = SetPointPayload(point);
    if (!payload) return false;
    MarkZeroCurrent(*payload);

    // The late reply to an interrupted request passes for an acknowledgement, just when a half-duplex line is
    // likely to lose this frame. So a stop collects one acknowledgement more than there are such replies.
    const int writes = 1 + (CarriesNoCurrent(point) ? call.Port().RepliesAwaited() : 0);
    for (int written = 0; written < writes; ++written) {
        if (!MWriteMultiRetry(call.Port(), kSourceSlave, kSetPointRegister, *payload, kSourceTries,
                              IsOff(point) ? Withdrawn{} : withdrawn)) {
            return false;
        }
    }
    return true;
}

// A pause stops nothing: when one overtakes the write, the voltages are still due.
bool WriteSetPointOrVoltages(const SourceCall& call, Power_Data point, const Withdrawn& overtaken) {
    if (WriteSetPoint(call, point, overtaken)) return true;
    if (call.SwitchedOff() || !overtaken()) return false;
    point.Ia = point.Ib = point.Ic = 0;
    return WriteSetPoint(call, point, call.UntilSwitchedOff());
}

bool WriteAmplifierLimit(int first_register, const std::optional<Bytes>& limit, Tries tries) {
    return limit && MWriteMultiRetry(SourceHandle(), kSourceSlave, first_register, *limit, tries);
}

// A limit whose acknowledgement went missing may still have reached the source.
void RecordOwnLimit(bool& own, double limit, bool written) {
    if (limit != 0 || written) own = limit != 0;
}

}  // namespace

Bytes AngleField(double degrees) {
    const double hundredths = RoundEven(Finite(degrees) * 100);
    const bool fits = hundredths >= 0 && hundredths <= 0xFFFF;
    return Word(Round(fits ? hundredths : NormalizeAngle360(degrees) * 100));
}

std::optional<Bytes> PayloadOf(const std::function<Bytes()>& build) {
    try {
        return build();
    } catch (const ConversionError& error) {
        DebugLog("payload_refused", error.what());
        return std::nullopt;
    }
}

bool Source_SetOutput(const SourceCall& call, Power_Data point) {
    const Withdrawn overtaken = call.UntilSwitchedOffOrPaused();
    if (!call.Port() || !DetectSourceOnce(call.Port()) || !SetPointPayload(point)) return false;
    // The set-point written may be a corrected one: the lamp goes by the output that it stands for.
    const auto lamp = [] { return LampOf(Output().OutputParams); };
    return WriteUnderLamp(call, IsOff(point), lamp, [&] {
        SetBaudRate(call.Port(), 9600);
        if (Meter().StdMeterModel == "QK6646M") {
            MWriteMultiRetry(call.Port(), kSourceSlave, kQK6646MRegister, FromHex("0700"), kSourceTries,
                             IsOff(point) ? Withdrawn{} : call.UntilSwitchedOff());
        }
        return WriteSetPointOrVoltages(call, point, overtaken);
    });
}

bool Source_SendInsideAdjust(const SourceCall& call, const Power_Data& point) {
    const std::optional<Bytes> payload = PayloadOf(
        [&] { return Byte(point.InsideRevise ? 1 : 0) + Byte(0) + SetPointFields(point, point.ThreeWire); });
    if (!payload) return false;
    return WriteUnderLamp(
        call, IsOff(point), [&] { return LampOf(point); },
        [&] {
            return MWriteMultiRetry_Plain(call.Port(), kSourceSlave, kInsideAdjustRegister, *payload,
                                          kSourceTries, call.UntilSwitchedOffOrPaused());
        });
}

bool SwitchOutputOff() {
    AnnounceSwitchOff();
    ForgetSourceIfEnvelopeLost();
    SourceOutput& output = Output();
    output.RatedVoltage = output.RatedCurrent = 0;
    output.AmpMaxU = output.AmpMaxI = kNoAmplifierLimit;
    Target_SetZero();
    const bool off = Source_SetOutput(SourceCall{}, output.OutputParams);
    // A source that did not take the zero would hold up the news that the terminals may be live.
    if (off) LiftOwnAmplifierLimits();
    return off;
}

bool Source_PowerOff() {
    Meter().LastStdMeterData.clear();
    if (!SourceHandle()) {
        DebugLog("power_off1_err", "commhandle=0");
        return false;
    }
    const bool off = SwitchOutputOff();
    DebugLog("power_off1", off ? "Signal_Output ok" : "Signal_Output failed");
    return off;
}

// The write that made the output live has warned the lamp already, unless the lamp did not hear it.
void ShowOutputOn(const SourceCall& call) {
    if (!call.SwitchedOff() && !LampShows(Lamp::OutputOn)) SetRunState(Lamp::OutputOn);
}

void GiveUpOutput() {
    SetRunState(Lamp::Alarm);
    Output().OutputParams.WaveType = kSineWave;
}

bool Source_MiniAdjust(const SourceCall& call, ByteView adjustment) {
    return call.Write(kMiniAdjustRegister, adjustment);
}

bool Source_RaiseHarmonics(const SourceCall& call) {
    DebugLog("GLHarmOutputReviseType", "1");
    return call.Write(kHarmonicRiseRegister, FromHex("3F00"));
}

bool SetAmplifierMaxU(double volts) {
    if (!Ports().SourcePort) return false;
    const std::optional<Bytes> limit = PayloadOf([&] { return Word(Round(volts * 100)); });
    const bool written = WriteAmplifierLimit(kAmplifierMaxURegister, limit, {3, 0.2});
    DebugLog("Set_Pow_Amplifier_MaxU", written ? "ok" : "failed");
    return written;
}

bool SetAmplifierMaxI(double amperes, Tries tries) {
    if (!Ports().SourcePort) return false;
    const std::optional<Bytes> limit = PayloadOf([&] { return DWord(Round(amperes * 10000)); });
    return WriteAmplifierLimit(kAmplifierMaxIRegister, limit, tries);
}

void LimitAmplifier(double volts, double amperes) {
    SourceControlState& control = SourceControl();
    if (RoundEven(Output().AmpMaxI) < 0) {
        RecordOwnLimit(control.OwnLimitI, amperes, SetAmplifierMaxI(amperes));
    }
    if (RoundEven(Output().AmpMaxU) < 0) {
        RecordOwnLimit(control.OwnLimitU, volts, SetAmplifierMaxU(volts));
    }
}

void LiftOwnAmplifierLimits() {
    SourceControlState& control = SourceControl();
    if (control.OwnLimitI && SetAmplifierMaxI(0)) control.OwnLimitI = false;
    if (control.OwnLimitU && SetAmplifierMaxU(0)) control.OwnLimitU = false;
}

std::string ReadSourceAlarm() { return ReadRegsHex(SourceHandle(), kAlarmRegister, 1); }

std::string FormatAlarmFlags(std::string_view alarm) {
    constexpr std::pair<int, const char*> kFlags[] = {{0x0100, "Ua|"}, {0x0200, "Ub|"}, {0x0400, "Uc|"},
                                                      {0x0001, "Ia|"}, {0x0002, "Ib|"}, {0x0004, "Ic|"}};
    if (alarm.size() != 4) return "";
    std::string text;
    for (const auto& [bit, name] : kFlags) {
        if ((HexToInt(alarm) & bit) != 0) text += name;
    }
    return text.empty() ? text : text + " Alarm";
}

}  // namespace qkcom
