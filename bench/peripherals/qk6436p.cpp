// The error calculator inside the QK6436P standard meter, a Modbus slave on the source's line. Its real
// numbers are IEEE singles with the low byte first; an error test with 10 and 1.5 starts with
//
//     37 10 04 50 00 03 06  01 0A 00 00 C0 3F  31 07
#include "qkcom/peripherals/qk6436p.h"

#include <cmath>

#include "foundation/exports/boundary.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "foundation/text/device_numbers.h"
#include "foundation/text/text.h"
#include "stdmeter/families/modbus/register_block.h"

using namespace qkcom;

namespace {

constexpr int kEnergyResultRegister = 0x00B0;
constexpr int kClockResultRegister = 0x00B6;
constexpr int kConstantRegister = 0x0410;
constexpr int kCommandRegister = 0x0450;

enum class Command { Clear = 0, ErrorTest = 1, ClockTest = 2, CreepTest = 3 };

// Command and parameter are one byte each and share one register: ErrorTest with 10 gives "010A".
std::string CommandBlock(Command command, int parameter) {
    return HexByte(static_cast<int>(command)) + HexByte(parameter);
}

bool Write(const PortHandle& line, int first_register, std::string_view hex) {
    return MWriteMultiHexRetry(line, kMeterSlave, first_register, hex, {3, 0.3});
}

bool SendCommand(int port, Command command, int parameter) {
    // The port must be open before SourceHandle is asked for; the && keeps that order and sends
    // nothing when opening fails.
    return OpenSourcePort(port) && Write(SourceHandle(), kCommandRegister, CommandBlock(command, parameter));
}

// A result is a count in one register and the error in the next two.
bool ReadResult(TextOut out, int port, int first_register, std::string_view mask) {
    if (!OpenSourcePort(port)) return false;
    const std::optional<Bytes> result = MRead(SourceHandle(), kMeterSlave, first_register, 3);
    // From here on a failure leaves an empty text, not an older result. If the port did not open,
    // the host's text is still as it was.
    out.Set("");
    if (!result) return false;

    // The six bytes are the count, 2, and the single, 4. Behind the count, 00 00 C0 3F stands for
    // 1.5.
    const double error = HexToSingleBits(ToHex(result->substr(2)));
    // Some bit patterns of a single are infinities or no number at all. They have no place in the
    // host's text, so the raw bytes go to the log and the read fails.
    if (!std::isfinite(error)) {
        DebugLog("Error_read_QK6436P_err", ToHex(*result));
        return false;
    }
    // A count of 3 and an error of 0.15 give "3,0.1500" with the mask "0.0000".
    out.Set(Cat(WordAt(*result, 0), ',', FormatFloat(mask, error)));
    return true;
}

}  // namespace

qk_bool Error_Start_QK6436P(int32_t constant, int32_t a, double x, uint8_t port) {
    return Guarded([&] {
        const std::string start = CommandBlock(Command::ErrorTest, a) + SingleToHex(x);
        if (!OpenSourcePort(port)) return false;
        const PortHandle line = SourceHandle();
        // The constant goes first, and the && holds the start back if that write fails, so the
        // test is not started on a constant left from before.
        return Write(line, kConstantRegister, HexWord(constant)) && Write(line, kCommandRegister, start);
    });
}

qk_bool clock_Error_start_QK6436P(int32_t a, uint8_t port) {
    return Guarded([&] { return SendCommand(port, Command::ClockTest, a); });
}

qk_bool CRPSTA_Start_QK6436P(uint8_t port) {
    return Guarded([&] { return SendCommand(port, Command::CreepTest, 1); });
}

qk_bool Error_Clear_QK6436P(uint8_t port) {
    return Guarded([&] { return SendCommand(port, Command::Clear, 0); });
}

qk_bool Error_Read_QK6436P(char** result, uint8_t port) {
    return Guarded([&] { return ReadResult(TextOut{result}, port, kEnergyResultRegister, "0.0000"); });
}

qk_bool clock_Error_Read_QK6436P(char** result, uint8_t port) {
    return Guarded([&] { return ReadResult(TextOut{result}, port, kClockResultRegister, "0.00"); });
}

// Nothing is sent: the answer is the host's own second argument, with 0 as false and other values
// as true.
qk_bool CRPSTA_Read_QK6436P(uint8_t /*unused*/, uint8_t result) { return result != 0; }
