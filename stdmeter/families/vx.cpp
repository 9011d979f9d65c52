/*
 * Exchanges framed hex commands with the meter and cuts its fixed-length replies into numbers by
 * character position. Reading and range setting both go through Ask, which builds the frame, sends
 * it and waits for a reply of the expected length. The same reading serves a record and a list, so
 * whatever a read returns in full can also be decoded. Range setting is a chain of frames in a
 * fixed order, and Meter() keeps the codes that the meter has answered, which decides whether the
 * wiring is sent again.
 */
#include "stdmeter/families/vx.h"

#include <optional>

#include "foundation/serial/checksums.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"
#include "foundation/text/value_list.h"
#include "stdmeter/families/record_fields.h"
#include "stdmeter/meter_state.h"
#include "stdmeter/ranges/range_search.h"
#include "stdmeter/replies.h"

namespace qkcom {
namespace {

enum Command {
    kRead = 0x11,
    kCurrentTap = 0x30,
    kSubRangeFromMode4 = 0x31,
    kSubRangeUpToMode3 = 0x32,
    kVx6422Closing = 0x35,
    kWiring = 0x42,
    kVoltRange = 0x53,
};

constexpr std::size_t kReadingLength = 160;
constexpr std::size_t kAcknowledgementLength = 7;

struct Field {
    std::size_t position;
    std::size_t width = 7;
};

// Voltage and current alternate by phase in steps of seven characters: Ua at 6, Ia at 13, Ub at
// 20, and so on to Ic at 41.
constexpr Field kU[] = {{6}, {20}, {34}};
constexpr Field kI[] = {{13}, {27}, {41}};
constexpr Field kPhi{55};
constexpr Field kFreq{62};
constexpr Field kVx6422Values[] = {{92}, {99}, {106}};
// The order is that of the result list, not that of the reply. The first two fields are eight
// wide, so 76 and 84 lead up to 92, where the VX6422's own values begin.
constexpr Field kListTail[] = {{76, 8}, {84, 8}, {69}, kFreq};

// Volts, and currents in hundredths of an ampere. A tap is a decade, and its sub-ranges divide it.
constexpr RangeCode kVoltCodes[] = {{80, "04"}, {160, "03"}, {320, "02"}, {kAbove, "01"}};
constexpr RangeCode kTapCodes[] = {{100, "03"}, {1000, "01"}, {kAbove, "02"}};
// A code here has a meaning only together with the tap: 0.3 A, 3 A and 30 A all give "02", under
// taps "03", "01" and "02". The limits 100 and 1000 must therefore stand in both tables.
constexpr RangeCode kSubRangeCodes[] = {{10, "03"},   {50, "02"},   {100, "01"},   {500, "02"},
                                        {1000, "01"}, {5000, "02"}, {kAbove, "01"}};

// The two models differ in the values of their list, and in a last frame of a range setting.
enum class Model { Vx6422, Vx6424A };

double ValueAt(std::string_view reply, Field field) {
    return TextToFloatDef(MidText(reply, field.position, field.width), 0);
}

std::optional<std::string> RecvEtxFrame(const PortHandle& port, std::size_t length) {
    std::string reply = RecvFixedLength(port, length);
    if (IsRecvBad(reply) || !Contains(reply, "\x03")) return std::nullopt;
    return reply;
}

std::optional<std::string> Ask(const PortHandle& port, int command, std::string_view data,
                               std::size_t reply_length) {
    // Seven bytes are fixed, and the data is hex text with two characters to a byte. For the data
    // "03" the length is 8, and the check is FF less the sum of the other bytes, ETX included: FF
    // - 9A = 65.
    const std::size_t frame_length = 7 + data.size() / 2;
    HexSendLogged(port,
                  InsertFFSum(Cat("02", HexByte(frame_length), "00", HexByte(command), "37", data, "03")));
    return RecvEtxFrame(port, reply_length);
}

// True once a seven-byte reply that holds an ETX has come.
bool Set(const PortHandle& port, Command command, std::string_view code) {
    return Ask(port, command, code, kAcknowledgementLength).has_value();
}

// The index is the wiring mode. Modes 3 and 5 share "42", and a mode outside 0 to 6 gets the code
// of mode 1.
std::string VX6422_WiringCode(int wiring) {
    constexpr std::array kCodes{"46", "34", "33", "42", "35", "42", "31"};
    return wiring >= 0 && wiring < std::ssize(kCodes) ? kCodes[wiring] : "34";
}

// The meter has one angle for all phases.
void FillRecord(Power_Data& record, std::string_view reply) {
    record.Freq = ValueAt(reply, kFreq);
    for (const int phase : kPhases) {
        record.U(phase) = ValueAt(reply, kU[phase]);
        record.I(phase) = ValueAt(reply, kI[phase]);
        record.Phi(phase) = ValueAt(reply, kPhi);
    }
    CopySetVoltageAngles(record);
}

std::string Decode(const std::string& reply, Model model) {
    if (reply.size() != kReadingLength) return kRecvBad;
    ValueList list;
    for (const Field field : kU) list.Add("0.00", ValueAt(reply, field));
    for (const Field field : kI) list.Add("0.0000", ValueAt(reply, field));
    if (model == Model::Vx6422) {
        for (const Field field : kVx6422Values) list.Add("0.000", ValueAt(reply, field));
    } else {
        list.Add("0.000", ValueAt(reply, kPhi));
    }
    for (const Field field : kListTail) list.Add("0.00", ValueAt(reply, field));
    return list.Joined();
}

bool SetRanges(const PortHandle& port, int wiring, double volts, double amperes, Model model) {
    if (!port) return false;
    // Whole hundredths keep a small excess from moving the range up: 10.004 A counts as 1000 and
    // stays on the 10 A tap, where 1000.4 would go to the next one.
    const double hundredths = RoundEven(amperes * 100);
    const std::string wiring_code = VX6422_WiringCode(wiring);
    const std::string volt_code = CodeFor(kVoltCodes, volts);
    const std::string tap_code = CodeFor(kTapCodes, hundredths);

    // The code is stored only after the meter has answered, so a failed change is sent again at
    // the next setting. A change between modes 3 and 5 sends nothing here, yet it still selects a
    // different sub-range command below.
    if (wiring_code != Meter().StdMeterWiringCode) {
        if (!Set(port, kWiring, wiring_code)) return false;
        Meter().StdMeterWiringCode = wiring_code;
    }
    // A missing answer to the voltage range does not end the setting; the stored code then stays
    // that of the last range answered.
    if (Set(port, kVoltRange, volt_code)) Meter().StdMeterVoltCode = volt_code;
    if (!Set(port, kCurrentTap, tap_code)) return false;
    Meter().StdMeterCurrCode = tap_code;

    // The sub-range follows the tap that it divides. Its answer, like that of the closing frame,
    // does not affect the result.
    Set(port, IsOneOf(wiring, 0, 1, 2, 3) ? kSubRangeUpToMode3 : kSubRangeFromMode4,
        CodeFor(kSubRangeCodes, hundredths));
    if (model == Model::Vx6422) Set(port, kVx6422Closing, "01");
    return true;
}

}  // namespace

std::string ReadStdMeter_VX6422(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    // A record is worth three tries; for a list a single failure is returned at once.
    const Tries tries = request.record ? Tries{3, 0.5} : Tries{1};
    const auto reply = Retry(tries, [&] { return Ask(request.port, kRead, "", kReadingLength); });
    if (reply && request.record) FillRecord(*request.record, *reply);
    return reply.value_or(kRecvBad);
}

std::string DecodeStdMeter_VX6422(const std::string& reply) { return Decode(reply, Model::Vx6422); }
std::string DecodeStdMeter_VX6424A(const std::string& reply) { return Decode(reply, Model::Vx6424A); }

bool SetStdMeterRange_VX6422(const PortHandle& port, int wiring, double volts, double amperes) {
    return SetRanges(port, wiring, volts, amperes, Model::Vx6422);
}
bool SetStdMeterRange_VX6424A(const PortHandle& port, int wiring, double volts, double amperes) {
    return SetRanges(port, wiring, volts, amperes, Model::Vx6424A);
}

}  // namespace qkcom
