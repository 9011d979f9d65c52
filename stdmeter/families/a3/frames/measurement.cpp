#include "stdmeter/families/a3/frames/measurement.h"

#include <algorithm>
#include <iterator>

#include "foundation/links/a3_frame.h"
#include "foundation/serial/serial_port.h"
#include "foundation/serial/wait.h"
#include "foundation/state/output_state.h"
#include "foundation/state/wave_types.h"
#include "foundation/text/angles.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "stdmeter/replies.h"

namespace qkcom::a3 {
namespace {

constexpr std::size_t kValueDigits = 10;

// What an answer repeats at the start of its body: the command, and for the harmonic powers the phase behind
// it. The answer to everything is the seven measurements.
std::vector<std::string> AnswerNames(std::string_view body) {
    if (body == kEverything) {
        return {kAmplitudes, kActivePower, kReactivePower, kApparentPower, kFrequency, kPowerFactor, kAngles};
    }
    return {LeftText(body, body.starts_with(kHarmonicPowers) ? 4 : 2)};
}

Answers AnswersTo(std::string_view frames) {
    std::vector<std::string> names;
    for (const std::string& body : A3Bodies(frames)) {
        // A body may be written in small letters; the answer comes back as the meter's bytes.
        std::ranges::copy(AnswerNames(UpperCase(body)), std::back_inserter(names));
    }
    if (names.empty()) return {};
    return [names](std::string_view segment) {
        const std::string body = A3Payload(segment);
        return std::ranges::any_of(names, [&](const std::string& name) { return body.starts_with(name); });
    };
}

}  // namespace

std::string Exchange(const PortHandle& port, std::string_view frames, int count) {
    HexSendLogged(port, frames);
    return RecvVg6422Segments(port, count, AnswersTo(frames));
}

std::string ExchangeWithRetry(const PortHandle& port, std::string_view frames, int count, double pause) {
    std::string reply;
    Retry({3, pause}, [&] {
        reply = Exchange(port, frames, count);
        return !IsRecvBad(reply);
    });
    return reply;
}

Segment Segment::At(std::string_view reply, int number) {
    Segment segment;
    segment.hex_ = GetCommaField(reply, number);
    return segment;
}

Segment Segment::Of(std::string_view reply, std::string_view command) {
    for (int number = 1; number <= kSegmentsOfEverything; ++number) {
        if (Segment segment = At(reply, number); segment.Command() == command) return segment;
    }
    return {};
}

std::string Segment::Command() const { return MidText(hex_, 7, 2); }

double Segment::Value(int number) const {
    return DecodeTenCharNumber(MidText(hex_, 11 + 12 * (number - 1), kValueDigits));
}

// It alone has no byte in front of it.
double Segment::Frequency() const { return DecodeTenCharNumber(MidText(hex_, 9, kValueDigits)); }

VoltageAngles VoltageAnglesForWave() {
    return IsOneOf(WaveType(), kSingleHarmonicsWave, kSynthesisedWave) ? VoltageAngles::OfSetPoint
                                                                       : VoltageAngles::Measured;
}

void StoreAmplitudes(Power_Data& record, const Segment& amplitudes, int voltages_at) {
    for (const int phase : kPhases) {
        record.U(phase) = amplitudes.Value(voltages_at + phase);
        record.I(phase) = amplitudes.Value(kCurrentsAt + phase);
    }
}

void StoreAngles(Power_Data& record, const Segment& angles, VoltageAngles source) {
    record.PhiA = NormalizeAngle360(angles.Value(3));
    record.PhiB = NormalizeAngle360(angles.Value(4) - angles.Value(1));
    record.PhiC = NormalizeAngle360(angles.Value(5) - angles.Value(2));

    const Power_Data& set_point = Output().OutputParams;
    const bool measured = source == VoltageAngles::Measured;
    record.AngUb = NormalizeAngle360(measured ? angles.Value(1) : set_point.AngUb);
    record.AngUc = NormalizeAngle360(measured ? angles.Value(2) : set_point.AngUc);
}

}  // namespace qkcom::a3
