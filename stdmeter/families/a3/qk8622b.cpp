#include "stdmeter/families/a3/qk8622b.h"

#include "foundation/files/debug_log.h"
#include "foundation/links/a3_frame.h"
#include "foundation/links/modbus/source_link.h"
#include "foundation/state/config.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/angles.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "stdmeter/constants.h"
#include "stdmeter/families/a3/frames/measurement.h"
#include "stdmeter/families/a3/frames/settings.h"
#include "stdmeter/families/a3/text_channel.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/model_names.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom {
namespace {

using namespace a3;

constexpr std::size_t kShortestReply = 100;

// The values of SetMode8622b.
constexpr int kRangesAsFrames = 0;
constexpr int kRangesAsText = 1;

// In milliamperes, which are also their codes.
constexpr double kRangesOf100A[] = {5,    10,   25,   50,    100,   250,   500,
                                    1000, 2500, 5000, 10000, 25000, 50000, 100000};
constexpr double kRangesOf200A[] = {10,   20,   50,    100,   200,   500,    1000,
                                    2000, 5000, 10000, 20000, 50000, 100000, 200000};

void Store(Power_Data& record, const std::string& reply) {
    StoreAmplitudes(record, Segment::At(reply, 1), kPhaseVoltagesAt);
    StoreAngles(record, Segment::At(reply, 2), VoltageAnglesForWave());
    record.PSum = Segment::At(reply, 3).Value(kTotalAt);
    record.QSum = Segment::At(reply, 4).Value(kTotalAt);
    record.SSum = Segment::At(reply, 5).Value(kTotalAt);
}

// A list whose values keep their places, whichever segments are there.
class FixedList {
public:
    void Add(std::string_view mask, const Segment& from, double value) {
        list_.AddText(from ? FormatFloat(mask, value) : "");
    }
    void AddPhases(std::string_view mask, const Segment& from, int first, double (*convert)(double)) {
        for (const int phase : kPhases) Add(mask, from, convert(from.Value(first + phase)));
    }
    std::string Joined() const { return list_.Joined(); }

private:
    ValueList list_;
};

double AsItIs(double value) { return value; }

Wiring WiringOf(int mode) { return CommonWiring(IsOneOf(mode, 7, 100) ? 5 : mode); }

// Empty on a bench that has no table.
std::string CurrentCode(double amperes) {
    const double bench = SourceLink().SourceIMax;
    if (bench > 120 && bench < kHighCurrentBench) return {};
    const double milliamperes = RoundEven(AmperesAtMeter(amperes) * 1000);
    return FormatFloat("000000", RangeFor(bench <= 120 ? kRangesOf100A : kRangesOf200A, milliamperes));
}

// The codes are those of phases A, B and C in a row. Without current codes that range stays as it is.
bool SendRangeFrames(const PortHandle& port, const Wiring& wiring, const std::string& voltage_codes,
                     const std::string& current_codes) {
    const bool has_harmonics = InHarmWaveTypes(WaveType());
    const std::string frames = Cat(
        has_harmonics ? "" : LeadInFrame(), WiringFrame(wiring.frame_code), A301Frame("C101" + voltage_codes),
        current_codes.empty() ? "" : A301Frame("CB01" + current_codes), ChannelFrame(wiring));
    return SendTwice(port, frames, 0.3, 0.3);
}

bool SendPerPhaseFrames(const PortHandle& port, int wiring, const Gears& ranges) {
    std::string voltage_codes;
    std::string current_codes;
    for (const int phase : kPhases) {
        voltage_codes += VoltageCode(ranges.PhaseU(phase));
        current_codes += CurrentCode(ranges.PhaseI(phase));
    }
    return !current_codes.empty() && SendRangeFrames(port, WiringOf(wiring), voltage_codes, current_codes);
}

std::string PerPhaseCommand(int wiring, const Gears& ranges) {
    const int circuit = IsOneOf(wiring, 2, 6, 9) ? 2 : 1;
    const int energy = IsOneOf(wiring, 8, 9, 10) ? 3 : IsOneOf(wiring, 3, 4, 5, 6, 7, 100) ? 2 : 1;

    std::string command = Cat("SET:APP=0,", circuit, ',', energy, ";STALL=1");
    for (const int phase : kPhases) command += ',' + FormatFloat("0.##", ranges.PhaseU(phase));
    command += ",1";
    for (const int phase : kPhases) command += ',' + FormatFloat("0.###", ranges.PhaseI(phase));
    command += ';';
    for (const int output : {0, 1, 2}) command += Cat("PULSEOUT=", output, ',', energy - 1, ",0,0,0;");
    return command;
}

}  // namespace

std::string ReadStdMeter_QK8622B(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    const std::string frame = A301Frame(kEverything);
    if (!request.record) return Exchange(request.port, frame, kSegmentsOfEverything);

    const std::string all = ExchangeWithRetry(request.port, frame, kSegmentsOfEverything, 0.1);
    if (IsRecvBad(all) || (request.ForLibrary() && all.size() < kShortestReply)) return kRecvBad;

    ValueList kept;
    for (const int number : {1, 7, 2, 3, 4}) kept.AddText(GetCommaField(all, number));
    try {
        Store(*request.record, kept.Joined());
    } catch (const ConversionError& error) {
        if (!request.ForLibrary()) throw;  // ReadStdMeterTo logs it under a tag of its own
        DebugLog("decodeqk8622b_ERR", error.what());
        return kRecvBad;
    }
    return kept.Joined();
}

std::string DecodeStdMeter_QK8622B(const std::string& reply) {
    if (reply.size() < kShortestReply) return kRecvBad;
    const Segment amplitudes = Segment::Of(reply, kAmplitudes);
    const Segment angles = Segment::Of(reply, kAngles);
    const std::array powers{Segment::Of(reply, kActivePower), Segment::Of(reply, kReactivePower),
                            Segment::Of(reply, kApparentPower)};
    const Segment frequency = Segment::Of(reply, kFrequency);
    const Segment factors = Segment::Of(reply, kPowerFactor);

    FixedList list;
    list.AddPhases("0.0000", amplitudes, kVoltagesAt, AsItIs);
    list.AddPhases("0.000000", amplitudes, kCurrentsAt, ApplyReviseScale);
    const double ub = NormalizeAngle360(angles.Value(1));
    const double uc = NormalizeAngle360(angles.Value(2));
    for (const double phi : {angles.Value(3), angles.Value(4) - ub, angles.Value(5) - uc}) {
        list.Add("0.000", angles, NormalizeAngle360(phi));
    }
    for (const Segment& power : powers) list.AddPhases("0.0000", power, 1, ApplyReviseScale);
    for (const Segment& power : powers) list.Add("0.0000", power, ApplyReviseScale(power.Value(kTotalAt)));
    list.Add("0.0000", frequency, frequency.Frequency());
    list.AddPhases("0.0000", factors, 1, AsItIs);
    list.Add("0.0000", factors, factors.Value(kTotalAt));
    list.Add("0.000", angles, ub);
    list.Add("0.000", angles, uc);
    return list.Joined();
}

bool SetStdMeterRange_QK8622B(const PortHandle& port, int wiring, double volts, double amperes) {
    const Wiring mode = WiringOf(wiring);
    const std::string u = VoltageCode(volts);
    const std::string i = CurrentCode(CurrentForWave(amperes));
    const bool sets_current = amperes > 0;
    if (!port || (sets_current && i.empty())) return false;

    if (!SendRangeFrames(port, mode, Cat(u, u, u), sets_current ? Cat(i, i, i) : "")) return false;
    Meter().StdMeterWiringCode = mode.code;
    Meter().StdMeterVoltCode = u;
    Meter().StdMeterCurrCode = i;
    return true;
}

bool SetStdMeterRangePerPhase_QK8622B(const PortHandle& port, int wiring, const Gears& ranges) {
    if (!port) return false;
    if (Config().SetMode8622b == kRangesAsText) {
        const TextAnswer answer = StdMeterCmdAsc1(PerPhaseCommand(wiring, ranges));
        if (!answer || !Contains(answer.Reply, "OK")) return false;
        if (!Contains(answer.Reply, "FALSE")) return true;
        // This firmware knows only a part of the command.
        Config().SetMode8622b = kRangesAsFrames;
    }
    return Config().SetMode8622b != kRangesAsFrames || SendPerPhaseFrames(port, wiring, ranges);
}

Gears QK8622B_RangesFor(const Gears& values) {
    const auto volt_range = [](double volts) { return TextToFloat(VoltageCode(volts)) / 100; };
    const auto current_range = [](double amperes) {
        const std::string code = CurrentCode(amperes);
        return code.empty() ? amperes : TextToFloat(code) / 1000;
    };
    Gears ranges{};
    for (const int phase : kPhases) {
        ranges.PhaseU(phase) = volt_range(values.PhaseU(phase));
        ranges.PhaseI(phase) = current_range(values.PhaseI(phase));
    }
    ranges.U = volt_range(values.U);
    ranges.I = current_range(CurrentForWave(values.I));
    return ranges;
}

void SetWaveKind_QK8622B(const PortHandle& port, WaveKind kind) {
    HexSendLogged(port, A301Frame(kind == WaveKind::Sine ? "C0270001" : "C0080101"));
}

int WiringOfPhaseMode(int phase_mode, int elements) {
    constexpr std::array kWirings{1, 5, 3, 3, 2, 6, 3};
    const bool listed = phase_mode >= 0 && phase_mode < std::ssize(kWirings);
    return WiringForElements(listed ? kWirings[phase_mode] : phase_mode, elements);
}

}  // namespace qkcom
