#include "stdmeter/families/radian.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "foundation/serial/checksums.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "stdmeter/constants.h"
#include "stdmeter/families/record_fields.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/replies.h"

namespace qkcom {
namespace {

constexpr std::uint8_t kRequestHead = 0xA6;
enum Command : std::uint8_t { kSetWiring = 0x1D, kReadBlock = 0x2E, kSetPulseConstant = 0x32 };

constexpr char kAcknowledgement = '3';
constexpr char kError = '9';

// In hex digits.
constexpr std::size_t kHeadSize = 8, kSumSize = 4, kFloatSize = 8;

// A block holds phases A, B and C, then the total. These are the four-wire ones, in the order of a full read.
enum Block { kU, kI, kP, kS, kQ, kFreq, kPhi, kPowerFactor };
constexpr int kTotal = 3;

struct ReadPlan {
    std::span<const Block> blocks;
    std::size_t floats_of_block;
};

constexpr std::array kAllBlocks{kU, kI, kP, kS, kQ, kFreq, kPhi, kPowerFactor};
constexpr std::array kRecordBlocks{kU, kI, kPhi};
constexpr ReadPlan kFullRead{kAllBlocks, 4};
constexpr ReadPlan kShortRead{kRecordBlocks, 3};

constexpr std::size_t ReplySize(const ReadPlan& plan) {
    return plan.blocks.size() * plan.floats_of_block * kFloatSize;
}

std::string FloatOf(const ReadPlan& plan, std::string_view reply, Block block, int index) {
    const auto place = static_cast<std::size_t>(std::ranges::find(plan.blocks, block) - plan.blocks.begin());
    return std::string(reply.substr((place * plan.floats_of_block + index) * kFloatSize, kFloatSize));
}

std::string RadianFrame(std::uint8_t head, std::uint8_t command, std::string_view payload) {
    const std::string frame = Cat(HexByte(head), HexByte(command), HexWord(payload.size() / 2), payload);
    return frame + HexSum16(frame);
}

// A full read asks for the blocks that belong to the wiring of the output.
int IndexToAsk(Block block, const ReadRequest& request) {
    if (request.record) return block;
    const int wiring = Output().OutputParams.WiringMode;
    if (block == kQ && wiring == 3) return 0x0F;
    if (!IsThreeWire(wiring)) return block;
    switch (block) {
        case kU: return 0x0A;
        case kP: return 0x0B;
        case kS: return 0x0C;
        case kQ: return wiring == 4 ? 0x0E : 0x0D;
        case kPhi: return request.ForLibrary() ? kPhi : 0x09;
        default: return block;
    }
}

// Every reply, an acknowledgement too, repeats the command in its second byte. One that names another
// command came late, and is passed over.
Answers AnswersTo(std::uint8_t command) {
    return [command](std::string_view frame) { return MidText(frame, 3, 2) == HexByte(command); };
}

RadianAnswer Judge(const std::string& reply) {
    RadianAnswer failed{kRadianFailure, reply, ""};
    if (IsRecvBad(reply)) return failed;
    const std::string body = LeftText(reply, reply.size() - kSumSize);
    if (HexSum16(body) != RightText(reply, kSumSize)) return failed;

    const char type = reply[1];
    if (type == kAcknowledgement) return {0, reply, ""};
    if (body.size() <= kHeadSize) return failed;
    if (type == kError) return {WordAt(FromHex(reply), kHeadSize / 2), reply, ""};
    return {0, reply, body.substr(kHeadSize)};
}

// The floats of a block; nothing for a reply that did not come, that the line spoilt (its sum fails) or that
// carries no data, so that a spoilt block never becomes the reading.
std::optional<std::string> FloatsOfBlock(const std::string& reply, const ReadPlan& plan) {
    const RadianAnswer answer = Judge(reply);
    const std::size_t digits = plan.floats_of_block * kFloatSize;
    if (answer.result != 0 || answer.data.size() < digits) return std::nullopt;
    return answer.data.substr(0, digits);
}

enum class AfterSilence { AskOn, GiveUp };

// One pass over the blocks: the digits that came, or nothing when it gave up.
std::optional<std::string> AskBlocks(const ReadRequest& request, AfterSilence after_silence) {
    const ReadPlan& plan = request.record ? kShortRead : kFullRead;
    std::string digits;
    for (const Block block : plan.blocks) {
        const std::string query = Cat("00", HexByte(IndexToAsk(block, request)), "FFFD");
        HexSendLogged(request.port, RadianFrame(kRequestHead, kReadBlock, query));
        if (const auto floats = FloatsOfBlock(RecvA6Frame(request.port, AnswersTo(kReadBlock)), plan)) {
            digits += *floats;
        } else if (after_silence == AfterSilence::GiveUp) {
            return std::nullopt;
        }
    }
    return digits;
}

// The meter counts angles the other way round. Its 0 stays a full turn: 360.
double BenchAngle(double measured) { return 360 - NormalizeAngle360(measured); }

void FillLibraryRecord(Power_Data& record, std::string_view reply) {
    for (const int phase : kPhases) {
        record.U(phase) = DeviceFloatToSingle(FloatOf(kShortRead, reply, kU, phase));
        record.I(phase) = DeviceFloatToSingle(FloatOf(kShortRead, reply, kI, phase));
        record.Phi(phase) = BenchAngle(DeviceFloatToSingle(FloatOf(kShortRead, reply, kPhi, phase)));
    }
    record.AngUb = NormalizeAngle360(Output().OutputParams.AngUb);
    record.AngUc = NormalizeAngle360(Output().OutputParams.AngUc);
}

void FillCallersRecord(Power_Data& record, std::string_view reply) {
    for (const int phase : kPhases) {
        record.U(phase) = DevFloatHexToFloat(FloatOf(kShortRead, reply, kU, phase));
        record.I(phase) = DevFloatHexToFloat(FloatOf(kShortRead, reply, kI, phase));
        const double angle = DevFloatHexToFloat(FloatOf(kShortRead, reply, kPhi, phase));
        record.Phi(phase) = angle < 0 ? Output().OutputParams.Phi(phase) : angle;
    }
    CopySetVoltageAngles(record);
    NormalizeAngles(record);
}

std::string Read(const ReadRequest& request, int passes, AfterSilence after_silence) {
    if (!request.port) return kRecvBad;
    std::string reply = Retry({passes}, [&] { return AskBlocks(request, after_silence); }).value_or("");
    if (reply.size() != ReplySize(request.record ? kShortRead : kFullRead)) return kRecvBad;
    if (request.record && request.ForLibrary()) {
        FillLibraryRecord(*request.record, reply);
    } else if (request.record) {
        FillCallersRecord(*request.record, reply);
    }
    return reply;
}

std::string_view EnergyKindCode(int wiring) { return IsOneOf(wiring, 3, 4, 5, 6, 7, 100) ? "01" : "00"; }

// False only when the frame could not be written.
bool SendSetting(const PortHandle& port, Command command, std::string_view payload) {
    const bool sent = HexSendLogged(port, RadianFrame(kRequestHead, command, payload));
    RecvA6Frame(port, AnswersTo(command));
    return sent;
}

bool SetWiringAndPulses(const PortHandle& port, std::string_view wiring_code, int wiring, double volts,
                        double amperes) {
    if (!port) return false;
    const bool wiring_sent = SendSetting(port, kSetWiring, Cat("02", wiring_code, "03"));
    Delay(0.05);

    const double pulses_per_wh = CalcStdConst(volts, amperes) / 1000;
    const bool pulses_sent =
        SendSetting(port, kSetPulseConstant,
                    Cat("00", EnergyKindCode(wiring), "00", FloatToDevFloatHex(1 / pulses_per_wh)));
    Meter().StdMeterVoltCode = Meter().StdMeterCurrCode = "00";
    Delay(0.01);
    return wiring_sent && pulses_sent;
}

}  // namespace

std::string ReadStdMeter_RD31(const ReadRequest& request) { return Read(request, 1, AfterSilence::AskOn); }
std::string ReadStdMeter_RX30(const ReadRequest& request) { return Read(request, 3, AfterSilence::GiveUp); }

std::string DecodeStdMeter_RD31(const std::string& reply) {
    if (reply.size() != ReplySize(kFullRead)) return kRecvBad;
    const auto value = [&](Block block, int index) -> double {
        return DeviceFloatToSingle(FloatOf(kFullRead, reply, block, index));
    };

    ValueList list;
    for (const int phase : kPhases) list.Add("0.0000", value(kU, phase));
    for (const int phase : kPhases) list.Add("0.0000", ApplyReviseScale(value(kI, phase)));
    for (const int phase : kPhases) list.Add("0.00", BenchAngle(value(kPhi, phase)));
    for (const Block power : {kP, kQ, kS}) {
        for (const int phase : kPhases) list.Add("0.0000", ApplyReviseScale(value(power, phase)));
    }
    for (const Block power : {kP, kQ, kS}) list.Add("0.0000", ApplyReviseScale(value(power, kTotal)));
    list.Add("0.0000", value(kFreq, 0));

    // Without a load there is no power factor, and the meter sends the largest float for it.
    for (const int phase : kPhases) {
        const double factor = value(kPowerFactor, phase);
        list.Add("0.000", factor > 3.39e38 ? 0 : factor);
    }
    const double total_factor = value(kP, kTotal) / value(kS, kTotal);
    list.Add("0.000", std::isfinite(total_factor) ? total_factor : 0);
    list.Add("0", {120, 240});
    return list.Joined();
}

bool SetStdMeterRange_RD31(const PortHandle& port, int wiring, double volts, double amperes) {
    return SetWiringAndPulses(port, wiring == 4 ? "0B" : EnergyKindCode(wiring), wiring, volts, amperes);
}

bool SetStdMeterRange_RX30(const PortHandle& port, int wiring, double volts, double amperes) {
    return SetWiringAndPulses(port, EnergyKindCode(wiring), wiring, volts, amperes);
}

RadianAnswer RadianExchange(const PortHandle& port, std::uint8_t head, std::uint8_t command,
                            std::string_view payload) {
    const bool fits = kHeadSize + payload.size() + kSumSize <= 2 * kTransferLimit;
    if (!IsHex(payload) || payload.size() % 2 != 0 || !fits) return {};

    const std::string frame = RadianFrame(head, command, payload);
    RadianAnswer answer;
    Retry({3}, [&] {
        HexSend(port, frame);
        answer = Judge(HexStrRecvQZ(port, 1.0, FrameRule::Radian, AnswersTo(command)));
        return answer.result != kRadianFailure;
    });
    return answer;
}

}  // namespace qkcom
