/*
 * Asks the meter for its two registers, checks that the frame is long enough, and computes the
 * current from mantissa and exponent, for the record and the list alike.
 */
#include "stdmeter/families/modbus/sfere.h"

#include <cmath>
#include <optional>

#include "foundation/serial/checksums.h"
#include "foundation/serial/receive.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"
#include "stdmeter/families/record_fields.h"

namespace qkcom {
namespace {

constexpr char kRequest[] = "020400000002";
// Nine bytes: address, function, byte count, four data bytes and the CRC. An exception frame has
// five, or 10 digits.
constexpr std::size_t kReplyDigits = 18;

// An exception reply is a valid frame too, but shorter: its CRC would pass for a current.
std::optional<std::string> Ask(const PortHandle& port) {
    HexSendLogged(port, kRequest + Crc16ModbusHex(kRequest));
    const std::string reply = RecvModbusFrame(port, /*skip_preamble=*/true);
    if (IsRecvBad(reply) || reply.size() < kReplyDigits) return std::nullopt;
    return reply;
}

double AmperesOf(std::string_view reply) {
    const Bytes frame = FromHex(reply);
    // The mantissa starts at byte 3, behind the header. Exponent 1 leaves it as it is, and
    // exponent 0 multiplies it by ten.
    return WordAt(frame, 3) / (std::pow(10, WordAt(frame, 5)) / 10);
}

}  // namespace

std::string ReadStdMeter_SFERE(const ReadRequest& request) {
    if (!request.port) return kRecvBad;
    // Only a read for a record is repeated.
    const auto reply = Retry(request.record ? Tries{3, 0.3} : Tries{1}, [&] { return Ask(request.port); });
    if (reply && request.record) {
        Power_Data& record = *request.record;
        // Cleared first, because the meter supplies nothing but Ia.
        for (const int phase : kPhases) record.U(phase) = record.I(phase) = record.Phi(phase) = 0;
        record.Ia = AmperesOf(*reply);
        CopySetVoltageAngles(record);
    }
    return reply.value_or(kRecvBad);
}

std::string DecodeStdMeter_SFERE(const std::string& reply) { return FormatFloat("0.0000", AmperesOf(reply)); }

}  // namespace qkcom
