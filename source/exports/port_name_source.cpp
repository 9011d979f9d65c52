// The source exports for hosts that name their port by a text. Their benches all have a QN standard meter.
#include "qkcom/source/port_name_source.h"

#include <array>
#include <cmath>

#include "foundation/exports/port_name.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "source/registers.h"
#include "source/sequence/output_sequence.h"
#include "source/write_back.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/reading.h"
#include "stdmeter/result_list.h"

using namespace qkcom;

namespace {

constexpr char kMeterModel[] = "QN8626C-77";

// The field of the meter's result list behind each of the host's texts.
constexpr std::array kReadingFields{1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 17, 18, 16, 12, 10, 11};

struct PortNameState {
    double RaiseCurrentFactor = 0;
    std::array<double, 3> RaiseVoltagePct{};
    std::array<std::string, kReadingFields.size()> ReadingTexts;  // the host holds pointers into them
};

PortNameState& State() { return LibraryState<PortNameState>(); }

// These hosts have no call that clears a stop request, so one from before must not hold up their outputs.
// It may be meant for a call that this one interrupts, though, and is pending again afterwards.
class StopSetAside {
public:
    StopSetAside() = default;
    StopSetAside(const StopSetAside&) = delete;
    StopSetAside& operator=(const StopSetAside&) = delete;

    ~StopSetAside() {
        if (Output().OutputState.exchange(before_) == RunFlag::StopRequested) {
            Output().OutputState = RunFlag::StopRequested;
        }
    }

private:
    RunFlag before_ = Output().OutputState.exchange(RunFlag::Running);
};

int WiringTypeToCode(int wiring_type) {
    constexpr std::array kWiringModes{0, 2, 4, 3, 6, 1, 5, 5};
    return wiring_type > 0 && wiring_type < std::ssize(kWiringModes) ? kWiringModes[wiring_type] : 0;
}

std::string PhaseSelectorCode(const std::string& code) {
    return IsOneOf(code, "IA", "IB", "IC") ? code.substr(1) : "H";
}

std::string ShortenPFText(const std::string& pf) {
    return IsOneOf(pf, "0.86C", "0.86L") ? Cat("0.8", pf.back()) : pf;
}

double OrFull(double percent) { return percent != 0 ? percent : 100; }

// The link's detection knows only the generations 5 and 6, and these benches also have older sources. Hands
// back the register as hex text, an empty one when the source is known already, and nothing on failure.
std::optional<std::string> IdentifySource(const PortHandle& source, double retry_pause) {
    SourceLinkState& link = SourceLink();
    if (link.SourceIdentified) return "";
    const std::optional<Bytes> version =
        Retry({3, retry_pause}, [&] { return MRead(source, kSourceSlave, kSourceVersionRegister, 1); });
    if (!version) return std::nullopt;
    link.SourceProtocolVersion = ByteAt(*version, 0) & 7;
    link.SourceIdentified = true;
    link.EncryptEnabled = (ByteAt(*version, 0) & 8) != 0;
    link.SourceIMax = ByteAt(*version, 1) * 10;
    return ToHex(*version);
}

bool HasThreePhaseMeter() { return IsOneOf(SourceLink().SourceProtocolVersion, 5, 6, 7); }

void ReviseOnce(const SourceCall& call) {
    Delay(3.5);
    if (!HasThreePhaseMeter()) return;
    Delay(1.0);
    if (ReadMeter(MainMeter(), 1)) Source_ReviseBack(call, Meter().MeasuredData);
}

// The sequence gives up over a meter's ranges or a stop, neither of which may leave the terminals live.
bool OutputZero(const SourceCall& call) {
    // Of a rated value that a refused request left behind, not even 0 % may be a number.
    for (double* rated : {&Output().RatedVoltage, &Output().RatedCurrent}) {
        if (!std::isfinite(*rated)) *rated = 0;
    }
    const OutputRequest zero{.DropVoltageFirst = true, .KeepsWiringMode = true};
    if (Source_Output(call, zero) == SequenceResult::Done) return true;
    Target_Compute(zero);
    Target_SetZero();  // a request refused during the wait may have left such a value again
    return Source_SetOutput(call, Output().OutputParams);
}

// When the sequence gives up before its set-point, the current must go all the same. The voltages then stay
// where it left them: the meter may not be in a range for more.
void OutputWithoutCurrent(const SourceCall& call) {
    const OutputRequest pause{.VoltPer = {100, 100, 100}, .DropVoltageFirst = true, .KeepsWiringMode = true};
    Power_Data& point = Output().OutputParams;
    if (Source_Output(call, pause) == SequenceResult::Done || CarriesNoCurrent(point)) return;
    point.Ia = point.Ib = point.Ic = 0;
    Source_SetOutput(call, point);
}

// The result list, "RECV_BAD", or nothing for a generation that has no meter.
std::optional<std::string> ReadResultList(const PortHandle& source) {
    const int generation = SourceLink().SourceProtocolVersion;
    if (generation == 1) return ReadSourceMeasuringBlock(source);
    if (generation != 2 && !HasThreePhaseMeter()) return std::nullopt;
    return DecodeReply(generation == 2 ? DecodeStdMeter_QN84 : DecodeStdMeter_QN8626,
                       ReadStdMeter(MainMeter(), Decode::No));
}

void HandOut(const std::string& list, char** texts) {
    for (std::size_t slot = 0; slot < kReadingFields.size(); ++slot) {
        std::string& text = State().ReadingTexts[slot];
        text = GetCommaField(list, kReadingFields[slot]);
        texts[slot] = text.data();
    }
}

}  // namespace

int32_t RaiseVA(float, float, float, float current_percent, int32_t, float ua_percent, float ub_percent,
                float uc_percent) {
    return GuardedPortNameCall([&] {
        State().RaiseCurrentFactor = current_percent;
        State().RaiseVoltagePct = {ua_percent, ub_percent, uc_percent};
    });
}

int32_t OutPutData_gSub(int32_t revise, int32_t, const char* port_name, int32_t wiring_type,
                        int32_t direction, int32_t phase_seq, float volts, float amperes, float frequency,
                        const char* element, int32_t current_percent, const char* power_factor, int32_t,
                        int32_t, int64_t, int64_t) {
    return GuardedPortNameCall([&] {
        const StopSetAside earlier_stop;
        SourceCall call;
        const auto [ua, ub, uc] = State().RaiseVoltagePct;
        const OutputRequest request{.Wiring = WiringTypeToCode(wiring_type),
                                    .PhaseSeq = ToByte(phase_seq),
                                    .Revers = IsOneOf(direction, 0, 2) ? std::uint8_t{0} : kReversePower,
                                    .VoltPer = {OrFull(ua), OrFull(ub), OrFull(uc)},
                                    .CurrPer = {current_percent * OrFull(State().RaiseCurrentFactor) / 100},
                                    .Iabc = PhaseSelectorCode(Text(element)),
                                    .PF = ShortenPFText(Text(power_factor))};
        Meter().LastStdMeterData.clear();
        Output().OutputPhase = request.Wiring;
        const int port = PortNumberOf(port_name);
        Output().RatedVoltage = volts;
        Output().RatedCurrent = amperes;
        Target_SetFrequency(frequency);
        if (frequency != 0) Output().OutputParams.WaveType = kSineWave;
        Meter().StdMeterModel = kMeterModel;

        if (!call.Open(port) || !IdentifySource(call.Port(), 1.0)) return false;
        ShareSourceLine(MainMeter());
        const SequenceResult result = Source_Output(call, request);
        LiftOwnAmplifierLimits();
        if (result != SequenceResult::Done) return false;
        if (revise == 1) ReviseOnce(call);
        return true;
    });
}

int32_t SourceClear_Fun(const char* port_name) {
    return GuardedPortNameCall([&] {
        Meter().LastStdMeterData.clear();
        if (!OpenSourcePort(PortNumberOf(port_name))) return false;
        AnnounceSwitchOff();
        const StopSetAside earlier_stop;
        const bool off = OutputZero(SourceCall{});
        if (off) LiftOwnAmplifierLimits();
        Delay(1.0);
        return off;
    });
}

void Source_Pause_gSub(const char* port_name) {
    Guarded([&] {
        const StopSetAside earlier_stop;
        SourceCall call;
        Meter().LastStdMeterData.clear();
        if (!call.Open(PortNumberOf(port_name))) return;
        AnnouncePause();
        OutputWithoutCurrent(call);
        LiftOwnAmplifierLimits();
        Delay(1.0);
    });
}

int32_t OperationHC_Fun(int32_t, const char* port_name, const char* selector, int32_t mode, int32_t,
                        char** texts) {
    return GuardedPortNameCall([&] {
        if (Text(selector) != "55" || mode != 3) return true;
        char** const slots = &Out(texts);
        const int port = PortNumberOf(port_name);
        Meter().StdMeterModel = kMeterModel;
        if (!OpenSourcePort(port)) return false;

        const PortHandle source = SourceHandle();
        const std::optional<std::string> version = IdentifySource(source, 0.2);
        if (!version) return false;
        if (!version->empty()) Delay(0.5);

        const std::string list = ReadResultList(source).value_or(*version);
        HandOut(list, slots);
        if (list == kRecvBad) return false;
        Meter().LastStdMeterData = list;
        return true;
    });
}

int32_t AdjustMove_Fun(const char* port_name, int32_t, const char* byte2, const char* byte3,
                       const char* byte0, const char* byte1) {
    return GuardedPortNameCall([&] {
        const std::array numbers{Text(byte0), Text(byte1), Text(byte2), Text(byte3)};
        SourceCall call;
        if (!call.Open(PortNumberOf(port_name))) return false;
        Bytes adjustment;
        for (const std::string& number : numbers) adjustment += Byte(ToByte(TextToInt(number)));
        return Source_MiniAdjust(call, adjustment);
    });
}
