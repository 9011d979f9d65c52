#include "stdmeter/families/a3/vg6422.h"

#include <optional>

#include "foundation/links/a3_frame.h"
#include "foundation/serial/wait.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "stdmeter/constants.h"
#include "stdmeter/families/a3/frames/measurement.h"
#include "stdmeter/families/a3/frames/settings.h"
#include "stdmeter/families/record_fields.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom {
namespace {

using namespace a3;

constexpr double kRetryPause = 0.3;

// The ranges of the "H" models in microamperes, which are also their codes.
constexpr double kHModelRanges[] = {1250,    2500,     5000,     10000,    20000,    25000,    50000,
                                    100000,  125000,   250000,   500000,   1000000,  1250000,  2500000,
                                    5000000, 10000000, 12500000, 25000000, 50000000, 100000000};

// By milliamperes; the codes count 10 mA.
constexpr RangeCode kCurrentCodes[] = {
    {200, "000020"}, {1000, "000100"}, {5000, "000500"}, {20000, "002000"}, {kAbove, "010000"}};

void ApplyBaud(const PortHandle& port) { SetBaudRate(port, Vg6422().VG6422Baud); }

std::string AskEach(std::initializer_list<std::string_view> commands) {
    std::string frames;
    for (const std::string_view command : commands) frames += A301Frame(command);
    return frames;
}

// These two give the amplitudes and the angles, in this order, or "RECV_BAD".
std::string PickFromEverything(const PortHandle& port) {
    const std::string reply =
        ExchangeWithRetry(port, A301Frame(kEverything), kSegmentsOfEverything, kRetryPause);
    return IsRecvBad(reply) ? kRecvBad : Join({GetCommaField(reply, 1), GetCommaField(reply, 7)});
}

std::string AskAmplitudesAndAngles(const PortHandle& port) {
    const std::string reply = ExchangeWithRetry(port, AskEach({kAmplitudes, kAngles}), 2, kRetryPause);
    if (IsRecvBad(reply)) return kRecvBad;
    const Segment first = Segment::At(reply, 1);
    const Segment second = Segment::At(reply, 2);
    return first.Command() == kAmplitudes ? Join({first.Hex(), second.Hex()})
                                          : Join({second.Hex(), first.Hex()});
}

double Signed(double angle) { return angle > 180 ? angle - 360 : angle; }

void AddValues(ValueList& list, std::string_view mask, const Segment& segment, int first, int count) {
    for (int i = 0; segment && i < count; ++i) list.Add(mask, segment.Value(first + i));
}

// For currents and powers.
void AddScaled(ValueList& list, std::string_view mask, const Segment& segment, int first, int count) {
    for (int i = 0; segment && i < count; ++i) list.Add(mask, ApplyReviseScale(segment.Value(first + i)));
}

Wiring WiringOf(int mode) {
    if (mode == 7) return {"10", "01", false};
    if (mode == 100) return {"10", "10", true};
    return CommonWiring(mode);
}

// For a sine the meter is told the current itself and picks its range; nothing when six digits cannot say it.
std::optional<std::string> CurrentCode(double amperes) {
    amperes = AmperesAtMeter(amperes);
    if (Meter().HModelFlag) {
        return FormatFloat("0000000000", RangeFor(kHModelRanges, RoundEven(amperes * 1e6)));
    }

    const double milliamperes = RoundEven(amperes * 1000);
    if (WaveType() != kSineWave) return CodeFor(kCurrentCodes, milliamperes);
    if (milliamperes > -5 && milliamperes < 9999995) return FormatFloat("000000", milliamperes / 10);
    return std::nullopt;
}

}  // namespace

std::string ReadStdMeter_VG6422(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    ApplyBaud(request.port);
    // A further meter read for a caller is asked as its own model says, not as the main meter's.
    const bool knows_everything = request.model == "VG6422-N" || (request.ForLibrary() && Meter().IsVG6422N);
    if (!request.record) {
        if (knows_everything) return Exchange(request.port, A301Frame(kEverything), kSegmentsOfEverything);
        return Exchange(
            request.port,
            AskEach({kFrequency, kActivePower, kReactivePower, kApparentPower, kAngles, kAmplitudes}), 6);
    }

    std::string reply =
        knows_everything ? PickFromEverything(request.port) : AskAmplitudesAndAngles(request.port);
    if (IsRecvBad(reply)) return kRecvBad;
    StoreAmplitudes(*request.record, Segment::At(reply, 1), kVoltagesAt);
    StoreAngles(*request.record, Segment::At(reply, 2), VoltageAngles::OfSetPoint);
    return reply;
}

std::string ReadStdMeter_QK8672(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    if (!request.ForLibrary()) ApplyBaud(request.port);
    if (!request.record) return Exchange(request.port, A301Frame(kEverything), kSegmentsOfEverything);

    std::string reply = PickFromEverything(request.port);
    if (IsRecvBad(reply)) return kRecvBad;
    Power_Data& record = *request.record;
    const VoltageAngles source = VoltageAnglesForWave();
    StoreAmplitudes(record, Segment::At(reply, 1), kPhaseVoltagesAt);
    StoreAngles(record, Segment::At(reply, 2), source);
    if (source == VoltageAngles::OfSetPoint && !request.ForLibrary()) {
        // A caller's record gets them as the set-point has them, in whatever turn.
        CopySetVoltageAngles(record);
    }
    return reply;
}

std::string DecodeStdMeter_VG6422(const std::string& reply) {
    ValueList list;
    const Segment amplitudes = Segment::Of(reply, kAmplitudes);
    AddValues(list, "0.0000", amplitudes, kVoltagesAt, 3);
    AddValues(list, "0.000", amplitudes, kPhaseVoltagesAt, 3);
    AddScaled(list, "0.0000", amplitudes, kCurrentsAt, 3);
    if (const Segment angles = Segment::Of(reply, kAngles)) {
        const auto angle = [&](int number) { return Signed(angles.Value(number)); };
        list.Add("0.000", {angle(3), angle(4) - angle(1), angle(5) - angle(2)});
    }
    for (const auto* power : {kActivePower, kReactivePower, kApparentPower}) {
        AddScaled(list, "0.0000", Segment::Of(reply, power), kTotalAt, 1);
    }
    if (const Segment segment = Segment::Of(reply, kFrequency)) list.Add("0.0000", segment.Frequency());
    return list.Joined();
}

std::string DecodeStdMeter_QK8672(const std::string& reply) {
    constexpr std::string_view kFine = "0.000####";
    ValueList list;
    const Segment amplitudes = Segment::Of(reply, kAmplitudes);
    AddValues(list, "0.0000", amplitudes, kVoltagesAt, 3);
    AddScaled(list, "0.000000", amplitudes, kCurrentsAt, 3);
    if (const Segment angles = Segment::Of(reply, kAngles)) {
        const double ub = Signed(angles.Value(1));
        const double uc = Signed(angles.Value(2));
        list.Add("0.000", {ub, uc, Signed(angles.Value(3)), Signed(angles.Value(4) - ub),
                           Signed(angles.Value(5) - uc)});
    }
    for (const auto* power : {kActivePower, kReactivePower, kApparentPower}) {
        AddScaled(list, kFine, Segment::Of(reply, power), 1, 4);
    }
    if (const Segment segment = Segment::Of(reply, kFrequency)) list.Add(kFine, segment.Frequency());
    AddValues(list, kFine, Segment::Of(reply, kPowerFactor), 1, 4);
    return list.Joined();
}

bool SetStdMeterRange_VG6422(const PortHandle& port, int wiring, double volts, double amperes) {
    const std::string u = VoltageCode(volts);
    const std::optional<std::string> i = CurrentCode(amperes);
    if (!port || !i) return false;

    ApplyBaud(port);
    const std::string frames =
        Cat(LeadInFrame(), WiringFrame(WiringOf(wiring).code), A301Frame("C1" + u), A301Frame("C2" + *i));
    if (!HexSendLogged(port, frames)) return false;
    Meter().StdMeterVoltCode = u;
    Meter().StdMeterCurrCode = *i;
    Delay(0.01);
    return true;
}

bool SetStdMeterRange_QK8672(const PortHandle& port, int wiring, double volts, double amperes) {
    const Wiring mode = WiringOf(wiring);
    const std::string u = VoltageCode(volts);
    const std::optional<std::string> i = CurrentCode(CurrentForWave(amperes));
    if (!port || !i) return false;

    ApplyBaud(port);
    const std::string frames =
        Cat(LeadInFrame(), WiringFrame(mode.frame_code), A301Frame(Cat("C101", u, u, u)),
            A301Frame(Cat("C201", *i, *i, *i)), ChannelFrame(mode));
    if (!SendTwice(port, frames, 0.5, 0)) return false;
    Meter().StdMeterWiringCode = mode.code;
    Meter().StdMeterVoltCode = u;
    Meter().StdMeterCurrCode = *i;
    return true;
}

}  // namespace qkcom
