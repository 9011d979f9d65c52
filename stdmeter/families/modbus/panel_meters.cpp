/*
 * Turns the step counts of panel meters into volts, amperes and powers. The replies carry no
 * transformer factors, so these live in one shared state: readers of the YT194E and the voltmeters
 * refresh them there, the YT194I's range setter stores its own, and both the records and the lists
 * are scaled by whatever the state holds at that moment. A reply should therefore be decoded
 * before another panel meter is read or set. The YT194E's currents and powers depend on the set
 * current range as well.
 */
#include "stdmeter/families/modbus/panel_meters.h"

#include <cmath>
#include <limits>

#include "foundation/files/debug_log.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/state/options.h"
#include "foundation/text/intervals.h"
#include "foundation/text/value_list.h"
#include "stdmeter/families/modbus/register_block.h"
#include "stdmeter/families/record_fields.h"
#include "stdmeter/ranges/range_tables.h"

namespace qkcom {
namespace {

// The transformer factors, shared by all panel meters.
struct PanelMeterState {
    // 0 means not yet known; a decoder replaces it by 1 in this shared state.
    int PanelMeterPT = 0;
    int PanelMeterCT = 0;
};

PanelMeterState& Panel() { return LibraryState<PanelMeterState>(); }

namespace yt194e {
constexpr int kFactorRegisters = 0x2504, kFirstRegister = 0x0130, kCount = 33;

// Places within the block. Each of the four signed triples has an unsigned value behind it.
constexpr int kI = 0, kU = 6, kFurtherU = 11, kFreq = 20;
// The unsigned values lie at 19, 24, 28 and 32, the last of which ends the block of 33. The
// frequency at 20 sits between the first group and the second.
constexpr std::array kSignedTriples{16, 21, 25, 29};

// What the variant divides its currents and powers by.
enum Variant { k5A = 1, k1A = 5 };
}  // namespace yt194e

// Of the ammeter and the voltmeters, which have one register for each phase.
constexpr int kVoltRegisters = 0x0000, kCurrentRegisters = 0x0003, kPhaseCount = 3;
constexpr int kPtRegister = 0x0100, kCtRegister = 0x0101;

// Semicolons separate the bounds because commas separate the rules. A square bracket includes its
// bound and a round one excludes it, so 10 A belongs to the first rule alone.
constexpr std::string_view kDefaultCtRatios = "[0;10]=5,(10;100]=50,(100;720]=300,";
constexpr std::string_view kDefaultCtSettings = "[0;10]=10,(10;100]=100,(100;720]=600,";

double Volts(double steps) { return steps * Panel().PanelMeterPT / 100; }
// 5000 steps stand for PanelMeterCT amperes: 2500 steps at a factor of 10 are 5 A.
double Amperes(double steps) { return steps * Panel().PanelMeterCT / 5000; }

// A factor that was never read or set counts as 1 in a list, and from then on.
void OneIfUnknown(int& factor) {
    if (factor == 0) factor = 1;
}

void StoreVolts(Power_Data& record, const RegisterBlock& block, int first) {
    for (const int phase : kPhases) record.U(phase) = RoundedAs("0.00", Volts(block.Unsigned(first + phase)));
}

// With a factor of 1 and a range of 5, a count of 5000 gives 5 A, or 1 A for the variant that
// divides by 5.
double Yt194eAmperes(const RegisterBlock& block, int phase, yt194e::Variant variant) {
    return Amperes(block.Unsigned(yt194e::kI + phase) * StdCurrentRangeForSet(phase)) / int{variant};
}

// The powers of all phases go by one range: that of the first phase with a current.
double PowerRange() {
    for (const int phase : kPhases) {
        if (const double range = StdCurrentRangeForSet(phase); range != 0) return range;
    }
    return 1;
}

std::string ReadYt194e(const ReadRequest& request, yt194e::Variant variant) {
    using namespace yt194e;
    // The factors come first because the record below is scaled by them. They stay updated even if
    // the read of the block then fails.
    const std::optional<Bytes> factors = MRead(request.port, kMeterSlave, kFactorRegisters, 2);
    if (!factors) return kRecvBad;
    // WordAt counts in bytes, so 2 is the second register.
    Panel() = {WordAt(*factors, 0), WordAt(*factors, 2)};
    if (variant == k1A) {
        DebugLog("yt194_pt", Cat(Panel().PanelMeterPT));
        DebugLog("yt194_ct", Cat(Panel().PanelMeterCT));
    }

    std::string reply = ReadRegsHex_Slave(request.port, kMeterSlave, kFirstRegister, kCount);
    if (IsRecvBad(reply) || !request.record) return reply;

    const RegisterBlock block{reply, kCount};
    Power_Data& record = *request.record;
    StoreVolts(record, block, kU);
    for (const int phase : kPhases) {
        record.I(phase) = RoundedAs("0.0000", Yt194eAmperes(block, phase, variant));
    }
    // Output phase 0 keeps phase A only; what the meter reports for B and C is dropped from the
    // record, though not from the reply.
    if (Output().OutputPhase == 0) record.Ub = record.Uc = record.Ib = record.Ic = 0;
    return reply;
}

std::string DecodeYt194e(const std::string& reply, yt194e::Variant variant) {
    using namespace yt194e;
    const RegisterBlock block{reply, kCount};
    // The names refer to the shared fields themselves, so replacing an unknown factor here also
    // affects later readings.
    auto& [pt, ct] = Panel();
    OneIfUnknown(pt);
    OneIfUnknown(ct);

    ValueList list;
    for (const int phase : kPhases) {
        list.Add("0.0000", Yt194eAmperes(block, phase, variant));
        if (variant == k1A) {
            DebugLog(Cat("datameasure", phase + 1),
                     Cat(FormatFloat("0.000", StdCurrentRangeForSet(phase)), ',', FormatFloat("0.000", ct)));
        }
    }
    for (const int first : {kU, kFurtherU}) {
        for (const int phase : kPhases) list.Add("0.0000", Volts(block.Unsigned(first + phase)));
    }
    for (const int first : kSignedTriples) {
        for (const int phase : kPhases) {
            // A count of 1000 at range 5 and factors of 1 gives 1000.0, or 200.0 for the 1 A
            // variant. The range is a double, so the product is not formed in int.
            list.Add("0.0", block.Signed(first + phase) * PowerRange() * ct * pt * 0.2 / int{variant});
        }
        list.Add("0.0000", block.Unsigned(first + 3) / 1e4);
        // True only after the triple at 16, which puts the frequency in the list where it stands
        // in the block. A count of 25000 is 50.000.
        if (first + 4 == kFreq) list.Add("0.000", block.Unsigned(kFreq) / 500.0);
    }
    return list.Terminated();
}

std::string TakeVoltmeterReading(const ReadRequest& request, const std::optional<Bytes>& registers) {
    if (!registers) return kRecvBad;
    std::string reply = ToHex(*registers);
    if (request.record) {
        StoreVolts(*request.record, {reply, kPhaseCount}, 0);
        // The voltmeters measure no current, so the library's record gets zeros; a caller's record
        // keeps the currents it had.
        if (request.ForLibrary()) request.record->Ia = request.record->Ib = request.record->Ic = 0;
    }
    return reply;
}

std::string ListOfPhases(const std::string& reply, double (*scale)(double)) {
    const RegisterBlock block{reply, kPhaseCount};
    ValueList list;
    for (const int phase : kPhases) list.Add("0.0000", scale(block.Unsigned(phase)));
    return list.Terminated();
}

// The whole number that the host's rules, or else the default ones, give for a current.
double ByRules(std::string_view rules, std::string_view default_rules, double amperes) {
    // The first rule whose interval holds the current wins. By the default rules 60 A gives a
    // ratio of 50 and a setting of 100. A matching rule without a readable number gives 1, and a
    // current that no rule covers gives 100.
    for (std::string rest{rules.empty() ? default_rules : rules}; !rest.empty();) {
        const std::string item = SplitHead(rest, ',');
        if (InIntervalSpec(amperes, GetSepField(item, '=', 1))) {
            return RoundEven(TextToFloatDef(GetSepField(item, '=', 2), 1));
        }
    }
    return 100;
}

}  // namespace

std::string ReadStdMeter_YT194E(const ReadRequest& request) { return ReadYt194e(request, yt194e::k5A); }
std::string ReadStdMeter_YT194E1A(const ReadRequest& request) { return ReadYt194e(request, yt194e::k1A); }
std::string DecodeStdMeter_YT194E(const std::string& reply) { return DecodeYt194e(reply, yt194e::k5A); }
std::string DecodeStdMeter_YT194E1A(const std::string& reply) { return DecodeYt194e(reply, yt194e::k1A); }

std::string ReadStdMeter_YT194I(const ReadRequest& request) {
    std::string reply = ReadRegsHex_Slave(request.port, kMeterSlave, kCurrentRegisters, kPhaseCount);
    if (IsRecvBad(reply) || !request.record) return reply;

    const RegisterBlock block{reply, kPhaseCount};
    for (const int phase : kPhases) {
        request.record->I(phase) = RoundedAs("0.0000", Amperes(block.Unsigned(phase)));
    }
    return reply;
}

std::string DecodeStdMeter_YT194I(const std::string& reply) {
    OneIfUnknown(Panel().PanelMeterPT);
    OneIfUnknown(Panel().PanelMeterCT);
    return ListOfPhases(reply, Amperes);
}

bool SetStdMeterRange_YT194I(const PortHandle& port, int /*wiring*/, double /*volts*/, double amperes) {
    const std::optional<Bytes> present = MRead(port, kMeterSlave, kCtRegister, 1);
    if (!present) return false;

    const double ratio = ByRules(Options().GongFangCTPara, kDefaultCtRatios, amperes);
    const double setting = ByRules(Options().GongFangCTDisplayPara, kDefaultCtSettings, amperes);
    // Both must match before the write is skipped: the register may already be right while the
    // shared factor is still unknown or belongs to another meter.
    if (setting == WordAt(*present, 0) && ratio == Panel().PanelMeterCT) return true;
    // Checked before the conversions below: the setting has to fit one 16-bit register and the
    // ratio an int.
    if (setting < 0 || setting > 0xFFFF || std::abs(ratio) > std::numeric_limits<int>::max()) return false;

    const int value = Narrow<int>(Round(setting));
    if (!Retry({3}, [&] { return MWriteSingle(port, kMeterSlave, kCtRegister, value); })) return false;
    // The register takes the setting, but readings are scaled by the ratio, which changes only
    // once the meter has accepted the write.
    Panel().PanelMeterCT = Narrow<int>(Round(ratio));
    return true;
}

std::string ReadStdMeter_YT194U(const ReadRequest& request) {
    const std::optional<Bytes> factor = MRead(request.port, kMeterSlave, kPtRegister, 1);
    if (!factor) return kRecvBad;
    // Stored before the voltages are read, since filling the record already uses it.
    Panel().PanelMeterPT = WordAt(*factor, 0);
    return TakeVoltmeterReading(request, MRead(request.port, kMeterSlave, kVoltRegisters, kPhaseCount));
}

std::string ReadStdMeter_PS194U(const ReadRequest& request) {
    // This meter is not asked for a factor. Setting 1 here keeps one left by another panel meter
    // out of its readings.
    Panel().PanelMeterPT = 1;
    return TakeVoltmeterReading(
        request, request.ForLibrary() ? MReadNoEncrypt(request.port, kMeterSlave, kVoltRegisters, kPhaseCount)
                                      : MRead(request.port, kMeterSlave, kVoltRegisters, kPhaseCount));
}

std::string DecodeStdMeter_YT194U(const std::string& reply) {
    OneIfUnknown(Panel().PanelMeterPT);
    return ListOfPhases(reply, Volts);
}

}  // namespace qkcom
