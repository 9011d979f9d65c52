// The register blocks of the VD meters, as records and as result lists.
#include <algorithm>
#include <cmath>

#include "foundation/links/modbus/modbus.h"
#include "foundation/state/options.h"
#include "foundation/text/value_list.h"
#include "stdmeter/constants.h"
#include "stdmeter/families/modbus/vd.h"
#include "stdmeter/families/record_fields.h"

namespace qkcom {
namespace {

// Two registers a value; phases B and C follow phase A.
namespace vd6222 {
constexpr int kU = 0, kI = 6, kP = 12, kQ = 18, kPSum = 24, kQSum = 26, kFreq = 34, kS = 36, kSSum = 44;
constexpr int kVoltRange = 46, kCurrentRange = 48, kPhi = 50;
constexpr int kCount = 56;
}  // namespace vd6222

namespace vd6222c {
constexpr int kU = 0, kI = 2, kP = 4, kQ = 6, kS = 10, kFreq = 12, kPhi = 14, kCurrentRange = 16;
constexpr int kCount = 18;
}  // namespace vd6222c

// One register a value; each phase has a group of eight, and the totals lie as a fourth phase would.
namespace vd3622 {
constexpr int kU = 0, kI = 2, kP = 4, kPowerFactor = 5, kQ = 6, kS = 7;
constexpr int kGroupSize = 8, kTotals = 3 * kGroupSize, kFreq = 27, kAngUb = 42, kAngUc = 43;
constexpr int kCount = 48;
constexpr double kPowerUnit = 0.4, kApparentPowerUnit = 0.2;  // W and var, and VA, of one count
}  // namespace vd3622

double RecordVolts(double volts) { return RoundedAs("0.00", volts); }
double RecordAmperes(double of_range) { return RoundedAs("0.0000", of_range) * Options().CTRate; }
double RecordDegrees(double degrees) { return RoundedAs("0.00", degrees); }

// With BackRate the host scales the lists itself.
double CurrentFactor() { return Options().BackRate ? 1 : Options().CTRate; }

void NoteVoltRange(TSerialPort& entry, std::string_view model, int code) {
    const bool is_d = model == "VD-6222D";
    const double widest = is_d ? 480 : 600;
    if (code >= 0 && code <= 3) {
        entry.GearInfo.Last.U = widest / (1 << code);
    } else if (!is_d) {
        entry.GearInfo.Last.U = widest;
    }
}

// Some VD-6222C send this one value with the high word first.
double Vd6222CFrequency(const RegisterBlock& block) {
    const double hertz = block.Long(vd6222c::kFreq) / 1e4;
    const bool is_plausible = std::abs(hertz - Output().OutputParams.Freq) <= 100;
    return is_plausible ? hertz : block.LongHighWordFirst(vd6222c::kFreq) / 1e4;
}

}  // namespace

std::string ReadStdMeter_VD6222(const ReadRequest& request) {
    using namespace vd6222;
    std::string reply = ReadRegsHex_Slave(request.port, kMeterSlave, 0, kCount);
    if (IsRecvBad(reply) || !request.record) return reply;

    const RegisterBlock block{reply, kCount};
    Power_Data& record = *request.record;
    for (const int phase : kPhases) {
        record.U(phase) = RecordVolts(block.Long(kU + 2 * phase) / 1e4);
        record.I(phase) = RecordAmperes(block.Long(kI + 2 * phase) / 1e7);
        record.Phi(phase) = RecordDegrees(block.Long(kPhi + 2 * phase) / 1e4);
    }
    record.PSum = block.Long(kPSum) / 1e5 * Options().CTRate;
    CopySetVoltageAngles(record);
    NormalizeAngles(record);
    if (request.ForLibrary()) NoteVoltRange(*request.entry, request.model, block.Long(kVoltRange));
    return reply;
}

std::string ReadStdMeter_VD6222C(const ReadRequest& request) {
    using namespace vd6222c;
    std::string reply = ReadRegsHex_Slave(request.port, kMeterSlave, 0, kCount);
    if (IsRecvBad(reply) || !request.record) return reply;

    const RegisterBlock block{reply, kCount};
    Power_Data& record = *request.record;
    record.Ua = RecordVolts(block.Long(kU) / 1e4);
    record.Ia = RecordAmperes(block.Long(kI) / 1e6);
    record.PhiA = RecordDegrees(block.Long(kPhi) / 1e4);
    record.PSum = block.Long(kP) / 1e4 * Options().CTRate;  // of the one phase, and so the total
    CopySetVoltageAngles(record);
    if (request.ForLibrary()) {
        for (double* angle : {&record.PhiA, &record.AngUb, &record.AngUc}) *angle = NormalizeAngle360(*angle);
    }
    return reply;
}

std::string ReadStdMeter_VD3622(const ReadRequest& request) {
    using namespace vd3622;
    std::string reply = ReadRegsHex_Slave(request.port, kMeterSlave, 0, kCount);
    if (IsRecvBad(reply) || !request.record) return reply;

    const RegisterBlock block{reply, kCount};
    Power_Data& record = *request.record;
    for (const int phase : kPhases) {
        record.U(phase) = RecordVolts(block.Unsigned(kGroupSize * phase + kU) / 100.0);
        record.I(phase) = RecordAmperes(block.Unsigned(kGroupSize * phase + kI) / 1e4);
        record.Phi(phase) = Output().OutputParams.Phi(phase);
    }
    record.PSum = block.SignMagnitude(kTotals + kP) * kPowerUnit * Options().CTRate;
    CopySetVoltageAngles(record);
    NormalizeAngles(record);
    return reply;
}

std::string DecodeStdMeter_VD6222(const std::string& reply) {
    using namespace vd6222;
    const RegisterBlock block{reply, kCount};
    const auto scaled = [&](int index, double unit) {
        return ApplyReviseScale(block.Long(index) / unit * CurrentFactor());
    };

    ValueList list;
    for (const int phase : kPhases) list.Add("0.0000", block.Long(kU + 2 * phase) / 1e4);
    for (const int phase : kPhases) list.Add("0.000000", scaled(kI + 2 * phase, 1e7));
    for (const int phase : kPhases) list.Add("0.00", block.LongSignMagnitude(kPhi + 2 * phase) / 1e4);
    for (const int power : {kP, kQ, kS}) {
        for (const int phase : kPhases) list.Add("0.00000", scaled(power + 2 * phase, 1e5));
    }
    for (const int total : {kPSum, kQSum, kSSum}) list.Add("0.0000", scaled(total, 1e5));
    list.Add("0.0000", block.Long(kFreq) / 1e4);
    list.AddText(Cat("V_", block.Long(kVoltRange)));
    list.AddText(Cat("A_", block.Long(kCurrentRange)));
    return list.Joined();
}

std::string DecodeStdMeter_VD6222C(const std::string& reply) {
    using namespace vd6222c;
    const RegisterBlock block{reply, kCount};
    const auto power = [&](int index) {
        return FormatFloat("0.00000", block.Long(index) / 1e4 * CurrentFactor());
    };

    std::vector<std::string> values(24);
    const auto at_position = [&](int position) -> std::string& { return values.at(position - 1); };
    at_position(1) = FormatFloat("0.0000", block.Long(kU) / 1e4);
    at_position(4) = FormatFloat("0.000000", block.Long(kI) / 1e6 * CurrentFactor());
    at_position(7) = FormatFloat("0.00", block.LongSignMagnitude(kPhi) / 1e4);
    at_position(19) = power(kP);
    at_position(20) = power(kQ);
    at_position(21) = power(kS);
    at_position(22) = FormatFloat("0.0000", Vd6222CFrequency(block));
    at_position(24) = Cat("A_", block.Long(kCurrentRange));
    return Join(values);
}

std::string DecodeStdMeter_VD3622(const std::string& reply) {
    using namespace vd3622;
    constexpr std::array kGroups{0, kGroupSize, 2 * kGroupSize};
    const RegisterBlock block{reply, kCount};
    const auto power_factor = [&](int group) { return block.SignMagnitude(group + kPowerFactor) / 1e4; };
    const auto power = [&](int group, int kind) {
        return block.SignMagnitude(group + kind) * (kind == kS ? kApparentPowerUnit : kPowerUnit) *
               CurrentFactor();
    };

    ValueList list;
    for (const int group : kGroups) list.Add("0.00", block.Unsigned(group + kU) / 100.0);
    for (const int group : kGroups) {
        list.AddText(FloatToText(block.Unsigned(group + kI) / 1e4 * CurrentFactor()));
    }
    for (const int group : kGroups) {
        list.Add("0.00", PowerFactorToAngle(std::clamp(power_factor(group), -1.0, 1.0)));
    }
    for (const int kind : {kP, kQ, kS}) {
        for (const int group : kGroups) list.Add("0.0", power(group, kind));
    }
    for (const int kind : {kP, kQ, kS}) list.Add("0.0", power(kTotals, kind));
    list.Add("0.00", block.Unsigned(kFreq) * 0.00106813);
    for (const int group : kGroups) list.Add("0.0000", power_factor(group));
    list.Add("0.0000", power_factor(kTotals));
    list.Add("0.00", {block.Signed(kAngUb) / 100.0, block.Signed(kAngUc) / 100.0});
    return list.Joined();
}

}  // namespace qkcom
