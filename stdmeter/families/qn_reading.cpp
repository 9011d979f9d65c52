// Reading the QN meters. A reply is one character, a row of number fields of eleven characters each, and a
// tail that tells the ranges and the wiring mode.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/files/debug_log.h"
#include "foundation/serial/wait.h"
#include "foundation/state/config.h"
#include "foundation/state/options.h"
#include "foundation/state/output_state.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/value_list.h"
#include "stdmeter/constants.h"
#include "stdmeter/families/qn.h"
#include "stdmeter/families/record_fields.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/replies.h"

namespace qkcom {
namespace {

// The fields of a three-phase reply: phases A, B, C from each of these on, and behind a power its total.
constexpr int kVolts = 0;
constexpr int kAmps = 3;
constexpr int kActive = 6;
constexpr int kReactive = 10;
constexpr int kApparent = 14;
constexpr int kPowerFactor = 18;
constexpr int kPhi = 22;
constexpr int kTotal = 3;
constexpr int kFrequency = 25;
constexpr int kUaToUb = 26;
constexpr int kUbToUc = 27;

// Behind instrument transformers the meter sends its angles and currents here instead.
constexpr int kHmcPhi = 3;
constexpr int kHmcAmps = 6;

// A single-phase reply has kVolts, kAmps and kActive too.
constexpr int kSinglePhi = 10;
constexpr int kSingleFrequency = 11;
constexpr std::size_t kSingleCurrentRangeAt = 137;

// The reply to "TRAN".
constexpr std::size_t kAnglesLength = 123;
constexpr int kAngleOfUb = 9;
constexpr int kAngleOfUc = 10;

std::string Characters(std::string_view reply, std::size_t position, std::size_t count) {
    std::string text = MidText(reply, position, count);
    if (text.size() < count) throw ConversionError("the reply is too short");
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AreDigits(std::string_view text) { return !text.empty() && std::ranges::all_of(text, IsDigit); }

// The numbers of a reply, by their field counted from 0. A reply carries no sum. A digit that the line spoils
// is often no digit any more, and the conversions would take the field as 0: such a field is no number.
class Fields {
public:
    using Format = double(std::string_view field);

    explicit Fields(std::string_view reply, Format* format = DecodeQnNumberField)
        : reply_(reply), format_(format) {}

    static constexpr int kWidth = 11;

    double operator[](int field) const {
        if (!IsNumber(field)) throw ConversionError(Cat('"', Text(field), "\" is not a number"));
        return format_(Text(field));
    }

    // After the letter: unit flag, sign, decimal places, a filler and six digits; or ten digits, one of which
    // may be an "n" for minus.
    bool IsNumber(int field) const {
        const std::string text = Text(field);
        if (format_ != DecodeNTaggedNumber) return AreDigits(text.substr(3, 1)) && AreDigits(text.substr(5));
        std::string rest = text.substr(1);
        if (const auto minus = rest.find('n'); minus != std::string::npos) rest.erase(minus, 1);
        return AreDigits(rest);
    }

    // A value that the meter does not have, such as a power factor without current, has no decimal places.
    // Its flags before them may still be digits.
    bool IsShownEmpty(int field) const { return !AreDigits(Text(field).substr(3, 1)); }

private:
    std::string Text(int field) const { return Characters(reply_, 2 + kWidth * field, kWidth); }

    std::string_view reply_;
    Format* format_;
};

// The fields of a single-phase reply that a list or a record takes. What the others hold is no concern of
// the bench: the power factor among them, which the meter cannot show without current.
constexpr std::array kSinglePhaseFieldsUsed{kVolts,      kAmps,      kActive,         kActive + 1,
                                            kActive + 2, kSinglePhi, kSingleFrequency};

// A reading of either layout, whose fields are numbers (a three-phase power factor may show none), and which
// ends in the codes of voltage range, current range and wiring and a ";". The meter sends no other codes
// than those it takes in "UB", "IB" and "MS" (and the single-phase meter ":" and ";" for its two smallest
// current ranges). Which layout a model needs is for the decoders to judge: a bench of generation 2 has a
// single-phase meter whatever its host calls it.
bool IsWholeReading(std::string_view reply, bool h_model) {
    constexpr std::string_view kCodes = "0123456789ABC:;";
    constexpr std::array<std::size_t, 3> kCodesFromTheEnd{6, 4, 2};
    const bool single_phase = reply.size() == kQnSinglePhaseLength;
    if ((!single_phase && reply.size() != kQnThreePhaseLength) || !reply.ends_with(';')) return false;
    const auto is_code = [&](std::size_t back) {
        return Contains(kCodes, reply.substr(reply.size() - back, 1));
    };
    if (!std::ranges::all_of(kCodesFromTheEnd, is_code)) return false;

    if (single_phase) {
        const Fields fields{reply, h_model ? DecodeQnNumberField : DecodeNTaggedNumber};
        return std::ranges::all_of(kSinglePhaseFieldsUsed, [&](int field) { return fields.IsNumber(field); });
    }
    const Fields fields{reply};
    const auto count = static_cast<int>((reply.size() - 1 - kCodesFromTheEnd.front() - 1) / Fields::kWidth);
    for (int field = 0; field < count; ++field) {
        const bool power_factor = field >= kPowerFactor && field <= kPowerFactor + kTotal;
        if (!fields.IsNumber(field) && !(power_factor && fields.IsShownEmpty(field))) return false;
    }
    return true;
}

// In the ranges below 1 A the plain single-phase meter counts milliamperes.
double CurrentUnitsPerAmpere(std::string_view reply) {
    return Characters(reply, kSingleCurrentRangeAt, 1) > "6" ? 1000 : 1;
}

void StorePhases(const Fields& fields, int first_current, int first_angle, Power_Data& record) {
    for (const int phase : kPhases) {
        record.U(phase) = fields[kVolts + phase];
        record.I(phase) = fields[first_current + phase];
        record.Phi(phase) = fields[first_angle + phase];
    }
}

void StoreVoltageAngles(const Fields& fields, Power_Data& record) {
    record.AngUb = fields[kUaToUb];
    record.AngUc = fields[kUaToUb] + fields[kUbToUc];
}

void StoreTotals(const Fields& fields, Power_Data& record) {
    record.PSum = fields[kActive + kTotal];
    record.QSum = fields[kReactive + kTotal];
    record.SSum = fields[kApparent + kTotal];
}

void StoreHmcLayout(const ReadRequest& request, std::string_view reply) {
    Power_Data& record = *request.record;
    StorePhases(Fields{reply, DecodeQnNumberFieldMilli}, kHmcAmps, kHmcPhi, record);
    if (!request.ForLibrary()) return CopySetVoltageAngles(record);

    StoreVoltageAngles(Fields{reply}, record);
    if (std::abs(AngleToPercent(Output().OutputParams.AngUc - record.AngUc)) >= 40) {
        DebugLog("UabUbcERR", "1");
        CopySetVoltageAngles(record);
    }
}

// Older meters answer "TRAN" with something else, and are not asked again.
void AskVoltageAngles(const PortHandle& port, Power_Data& record) {
    const std::string reply = AskQnUntilAnswered(port, "TRAN", kAnglesLength, {3});
    if (reply == kRecvBad) return;
    if (reply.size() != kAnglesLength) {
        Config().QK8622ReadUacSupport = false;
        return;
    }
    try {
        const Fields fields{reply};
        const double ub = fields[kAngleOfUb];
        record.AngUc = fields[kAngleOfUc];
        record.AngUb = ub;
    } catch (const ConversionError&) {
        // A spoilt answer leaves the angles of the reading.
    }
}

void StoreThreePhase(const ReadRequest& request, std::string_view reply) {
    Power_Data& record = *request.record;
    const Fields fields{reply};
    if (Options().HmcFlag || (Options().HmcCT1 != 0 && !Output().HmcCT1Pass)) {
        StoreHmcLayout(request, reply);
    } else {
        StorePhases(fields, kAmps, kPhi, record);
        StoreVoltageAngles(fields, record);
    }
    if (!request.ForLibrary()) return;
    StoreTotals(fields, record);
    if (Config().QK8622ReadUacSupport) AskVoltageAngles(request.port, record);
}

void StoreSinglePhase(std::string_view reply, bool h_model, Power_Data& record) {
    const Fields fields{reply, h_model ? DecodeQnNumberFieldMilli : DecodeNTaggedNumber};
    record.Ua = fields[kVolts];
    record.Ia = fields[kAmps] / (h_model ? 1 : CurrentUnitsPerAmpere(reply));
    record.PhiA = fields[kSinglePhi];
    record.PSum = fields[kActive];  // of the one phase, and so the total
}

void AddPhases(ValueList& list, std::string_view mask, const Fields& fields, int first) {
    for (const int phase : kPhases) list.Add(mask, fields[first + phase]);
}

void AddPowers(ValueList& list, const Fields& fields, std::initializer_list<int> numbers) {
    for (const int field : numbers) list.Add("0.0000", ApplyReviseScale(fields[field]));
}

// Without current a meter has no power factor to show. Its place in the list stays, empty.
void AddPowerFactors(ValueList& list, const Fields& fields) {
    for (int field = kPowerFactor; field <= kPowerFactor + kTotal; ++field) {
        if (fields.IsShownEmpty(field)) {
            list.AddText("");
        } else {
            list.Add("0.000", fields[field]);
        }
    }
}

// What a reply shows that it answers, where it tells: an acknowledgement names the two letters of its
// setting, and a reading and the voltage angles are known by their lengths. Empty for any other reply, which
// is taken for the answer to whatever was asked.
std::string CommandAnswered(std::string_view reply) {
    constexpr std::string_view kAcknowledged = "ACK;";
    if (reply.size() == 2 + kAcknowledged.size() && reply.ends_with(kAcknowledged)) {
        return std::string{reply.substr(0, 2)};
    }
    const std::size_t length = FromFirst(reply, "SA").size();
    if (length == kQnThreePhaseLength || length == kQnSinglePhaseLength) return "DT0";
    return length == kAnglesLength ? "TRAN" : "";
}

}  // namespace

std::string AskQn(const PortHandle& port, std::string_view command, std::size_t reply_length) {
    OutPutComm(port, Cat(command, '\r'));
    return RecvQn8626Reply(port, reply_length, [&](std::string_view reply) {
        const std::string answered = CommandAnswered(reply);
        return answered.empty() || command.starts_with(answered);
    });
}

std::string AskQnUntilAnswered(const PortHandle& port, std::string_view command, std::size_t reply_length,
                               Tries tries) {
    std::string reply;
    Retry(tries, [&] { return (reply = AskQn(port, command, reply_length)) != kRecvBad; });
    return reply;
}

bool AskQnAcknowledged(const PortHandle& port, std::string_view command) {
    const std::string acknowledgement = Cat(command.substr(0, 2), "ACK;");
    return AskQn(port, command, acknowledgement.size()) == acknowledgement;
}

bool IsSinglePhaseQn(std::string_view model) { return Contains(model, "QN8424C-76") || model == "VPL477-27"; }

std::string ReadStdMeter_QN8626(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    const bool single_phase = IsSinglePhaseQn(request.model);
    const Tries tries = Tries::Apart(request.ForLibrary() || request.record ? 3 : 1, 0.5);
    const std::size_t length = single_phase ? kQnSinglePhaseLength : kQnThreePhaseLength;
    std::string reply;
    if (!Retry(tries,
               [&] { return IsWholeReading(reply = AskQn(request.port, "DT0", length), request.h_model); })) {
        return kRecvBad;
    }
    if (!request.record) return reply;

    Power_Data& record = *request.record;
    if (single_phase) {
        StoreSinglePhase(reply, request.h_model, record);
    } else {
        StoreThreePhase(request, reply);
    }
    NormalizeAngles(record);
    return reply;
}

std::string DecodeStdMeter_QN8626(const std::string& reply) {
    // The hex block of a QK6436P is just as long, and some exports bring it here.
    if (reply.size() != kQnThreePhaseLength || !reply.ends_with(';')) return {};
    const Fields fields{reply};
    ValueList list;
    AddPhases(list, "0.0000", fields, kVolts);
    for (const int phase : kPhases) list.Add("0.000000", ApplyReviseScale(fields[kAmps + phase]));
    AddPhases(list, "0.00", fields, kPhi);
    for (const int power : {kActive, kReactive, kApparent}) {
        AddPowers(list, fields, {power, power + 1, power + 2});
    }
    AddPowers(list, fields, {kActive + kTotal, kReactive + kTotal, kApparent + kTotal});
    list.Add("0.0000", fields[kFrequency]);
    AddPowerFactors(list, fields);
    list.Add("0.0000", {fields[kUaToUb], fields[kUbToUc]});
    return list.Joined();
}

std::string DecodeStdMeter_QN84(const std::string& reply) {
    if (reply.size() != kQnSinglePhaseLength) return {};
    const Fields fields{reply, DecodeNTaggedNumber};
    ValueList list;
    list.Add("0.0000", fields[kVolts]);
    list.Add("0.00000", ApplyReviseScale(fields[kAmps]) / CurrentUnitsPerAmpere(reply));
    list.Add("0.00", fields[kSinglePhi]);
    AddPowers(list, fields, {kActive, kActive + 2, kActive + 1});  // it sends the apparent power second
    list.Add("0.0000", fields[kSingleFrequency]);
    return list.Joined();
}

std::string DecodeStdMeter_QN84H(const std::string& reply) {
    if (reply.size() != kQnSinglePhaseLength) return {};
    const Fields fields{reply, DecodeQnNumberFieldMilli};
    ValueList list;
    list.Add("0.0000", {fields[kVolts], ApplyReviseScale(fields[kAmps])});
    list.Add("0.00", fields[kSinglePhi]);
    AddPowers(list, fields, {kActive, kActive + 1, kActive + 2});
    list.Add("0.0000", fields[kSingleFrequency]);
    return list.Joined();
}

}  // namespace qkcom
