/*
 * Reads, lists and configures three meters whose readings arrive as one block of Modbus registers.
 * A reader fetches the block as hex text and, when a record is wanted, fills it from fixed
 * register positions. A decoder takes such a text and builds the host's list from it without
 * asking the meter again. The QK6646M and the QK6436P share the record filling and the table of
 * wiring modes, but differ in block length, in the place of the three-wire flag and in how they
 * are set. Reading the QK6646M also refreshes StdConst in the shared meter state.
 */
#include "stdmeter/families/modbus/float_blocks.h"

#include <cmath>
#include <optional>

#include "foundation/links/modbus/modbus.h"
#include "foundation/text/value_list.h"
#include "stdmeter/families/modbus/register_block.h"
#include "stdmeter/families/record_fields.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/range_search.h"

namespace qkcom {
namespace {

// Places within a block, in registers. A value takes two, and phases B and C follow phase A.
namespace built_in {
// The value at 38 takes registers 38 and 39, so it ends the block of 40 exactly.
constexpr int kFirstRegister = 143, kCount = 40;
constexpr int kStatus = 0, kVersion = 1, kU = 2, kI = 8, kPhi = 32, kAuxValue = 38;
}  // namespace built_in

// The QK6646M and the QK6436P agree up to the frequency.
namespace common {
constexpr int kI = 0, kU = 6, kPhi = 42, kThreeWirePhiA = 48, kThreeWirePhiC = 50, kAngUb = 52, kAngUc = 54;
constexpr int kFreq = 68;
}  // namespace common

namespace qk6646m {
// 75 registers reach the three-wire flag at 73, the last thing that a record needs. The list goes
// on to the bytes in registers 80 and 81, hence 82, and its decoder throws on the shorter block.
constexpr int kFirstRegister = 0x2200, kCount = 82, kCountForRecord = 75;
constexpr int kConstant = 70, kThreeWireFlag = 73;
// Three phase bytes fill one and a half registers, so the triples start two registers apart.
constexpr std::array kWords{76, 77}, kByteTriples{78, 80};
constexpr int kWiringRegister = 0x2000, kEnergyRegister = 0x201E;
}  // namespace qk6646m

namespace qk6436p {
constexpr int kCount = 79;
constexpr int kThreeWireFlag = 70;
constexpr int kWiringRegister = 0x0400, kRangeRegister = 0x0408;

// Currents in tenths of a milliampere, voltages in hundredths of a volt.
constexpr RangeCode kCurrentCodes[] = {{250, "0B"},    {500, "0A"},    {1000, "09"},   {2500, "08"},
                                       {5000, "07"},   {10000, "06"},  {25000, "05"},  {50000, "04"},
                                       {100000, "03"}, {250000, "02"}, {500000, "01"}, {kAbove, "00"}};
constexpr RangeCode kVoltCodes[] = {{6000, "03"}, {12000, "02"}, {24000, "01"}, {kAbove, "00"}};
}  // namespace qk6436p

constexpr Tries kWriteTries{3, 0.3};

struct ModeCodes {
    int three_wire;
    int method;  // the QK6646M's finer choice within a kind of energy
    int energy;
};

// The row number is the wiring mode, so rows must keep their places: mode 4 gives three_wire 1,
// method 1 and energy 1. Outside 0 to 10 the result is empty, and both setters then return false
// before they write.
std::optional<ModeCodes> CodesOfMode(int wiring) {
    constexpr ModeCodes kModes[] = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 2, 1}, {1, 1, 1}, {0, 1, 1},
                                    {1, 1, 1}, {0, 1, 1}, {0, 3, 2}, {1, 3, 2}, {0, 3, 2}};
    if (wiring < 0 || wiring >= std::ssize(kModes)) return std::nullopt;
    return kModes[wiring];
}

void FillRecord(Power_Data& record, const RegisterBlock& block, bool three_wire) {
    using namespace common;
    for (const int phase : kPhases) {
        record.I(phase) = block.Single(kI + 2 * phase);
        record.U(phase) = block.Single(kU + 2 * phase);
        record.Phi(phase) = block.Single(kPhi + 2 * phase);
    }
    // This has to follow the loop, because it replaces the angles taken from 42 to 47: A and C
    // have places of their own at 48 and 50, and B becomes 0.
    if (three_wire) {
        record.PhiA = block.Single(kThreeWirePhiA);
        record.PhiB = 0;
        record.PhiC = block.Single(kThreeWirePhiC);
    }
    record.AngUb = block.Single(kAngUb);
    record.AngUc = block.Single(kAngUc);
}

// The frequency comes in ten-thousandths of a hertz.
float ListedValue(const RegisterBlock& block, int index) {
    return index == common::kFreq ? block.Single(index) / 10000 : block.Single(index);
}

}  // namespace

std::string ReadStdMeter_QKSource(const ReadRequest& request) {
    using namespace built_in;
    std::string reply = ReadRegsHex_Plain(request.port, kFirstRegister, kCount);
    if (IsRecvBad(reply) || !request.record) return reply;

    // A reply of the wrong length throws here, before the record is touched.
    const RegisterBlock block{reply, kCount};
    Power_Data& record = *request.record;
    const std::string version = HexWord(block.Unsigned(kVersion));
    record.StatusByte = ToByte(block.Unsigned(kStatus));
    // The first two digits become the version: a text that begins with "12" gives "1.2".
    record.VersionText = Cat(version[0], '.', version[1]);
    for (const int phase : kPhases) {
        record.U(phase) = block.Single(kU + 2 * phase);
        record.I(phase) = block.Single(kI + 2 * phase);
        record.Phi(phase) = block.Single(kPhi + 2 * phase);
    }
    record.AuxValue = block.Single(kAuxValue);
    return reply;
}

std::string ReadStdMeter_QK6646M(const ReadRequest& request) {
    using namespace qk6646m;
    const int count = request.ForLibrary() ? kCount : kCountForRecord;
    std::string reply = ReadRegsHex(request.port, kFirstRegister, count);
    if (IsRecvBad(reply)) return reply;

    const RegisterBlock block{reply, count};
    const double constant = block.Single(kConstant);
    // A zero, negative, infinite or NaN constant leaves the previous StdConst in place. This runs
    // even when no record is wanted, since StdConst is shared state.
    if (std::isfinite(constant) && constant > 0) Meter().StdConst = constant;
    if (request.record) {
        FillRecord(*request.record, block, block.Unsigned(kThreeWireFlag) != 0);
        if (request.ForLibrary()) NormalizeAngles(*request.record);
    }
    return reply;
}

std::string ReadStdMeter_QK6436P(const ReadRequest& request) {
    using namespace qk6436p;
    std::string reply = ReadRegsHex_Slave(request.port, kMeterSlave, 0, kCount);
    if (IsRecvBad(reply) || !request.record) return reply;

    const RegisterBlock block{reply, kCount};
    FillRecord(*request.record, block, block.Unsigned(kThreeWireFlag) != 0);
    return reply;
}

std::string DecodeStdMeter_QK6646M(const std::string& reply) {
    using namespace qk6646m;
    const RegisterBlock block{reply, kCount};
    ValueList list;
    // Singles lie at even indexes from 0 to 70, which makes 36 values; the two words and six bytes
    // after them bring the list to 44.
    for (int index = 0; index <= kConstant; index += 2) {
        const double value = ListedValue(block, index);
        list.AddText(value > 0.00001 ? FormatFloat("0.0000", value) : "0");
    }
    for (const int word : kWords) list.Add("0", block.Unsigned(word));
    for (const int triple : kByteTriples) {
        for (const int phase : kPhases) list.Add("0", ByteAt(block.From(triple), phase));
    }
    return list.Terminated();
}

std::string DecodeStdMeter_QK6436P(const std::string& reply) {
    const RegisterBlock block{reply, qk6436p::kCount};
    ValueList list;
    for (int index = 0; index <= common::kFreq; index += 2) list.Add("0.######", ListedValue(block, index));
    return list.Terminated();
}

bool SetStdMeterRange_QK6646M(const PortHandle& port, int wiring, double /*volts*/, double /*amperes*/) {
    using namespace qk6646m;
    const auto write = [&](int first_register, int first, int second) {
        return MWriteMultiRetry(port, kSourceSlave, first_register, Word(first) + Word(second), kWriteTries);
    };
    const std::optional<ModeCodes> mode = CodesOfMode(wiring);
    // The && stops at the first failure, so the energy register is written only after the wiring
    // register was taken.
    return mode && write(kWiringRegister, mode->three_wire, mode->method) &&
           write(kEnergyRegister, mode->energy, 0);
}

bool SetStdMeterRange_QK6436P(const PortHandle& port, int wiring, double volts, double amperes) {
    using namespace qk6436p;
    const auto write = [&](int first_register, const std::string& hex) {
        return MWriteMultiHexRetry(port, kMeterSlave, first_register, hex, kWriteTries);
    };
    const std::optional<ModeCodes> mode = CodesOfMode(wiring);
    if (!mode) return false;

    // The tables hold whole numbers, so the set values are scaled and rounded first: 1.5 A becomes
    // 15000 and gets "05", 220 V becomes 22000 and gets "01".
    const std::string i = CodeFor(kCurrentCodes, RoundEven(amperes * 10000));
    const std::string u = CodeFor(kVoltCodes, RoundEven(volts * 100));
    const std::string energy = HexByte(mode->energy) + "00";
    // Ten bytes, or five registers, go out from 0x0408. For 1.5 A, 220 V and wiring mode 2 they
    // are 05 05 05 01 01 01 01 01 00 00, and the wiring write is 01 00 00 00. A refused range
    // write leaves the wiring unsent.
    return write(kRangeRegister, Cat(i, i, i, "01", u, u, u, "01", energy)) &&
           write(kWiringRegister, Cat(HexByte(mode->three_wire), "00", energy));
}

}  // namespace qkcom
