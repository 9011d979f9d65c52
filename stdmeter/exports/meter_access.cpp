// The exports that reach the registers of a VD-6222 and the frames of an RD-31 or RX-30 directly.
#include "qkcom/stdmeter/meter_access.h"

#include "foundation/exports/boundary.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/text/device_numbers.h"
#include "stdmeter/families/modbus/vd.h"
#include "stdmeter/families/radian.h"
#include "stdmeter/ranges/read_back.h"

using namespace qkcom;

namespace {

// Scaled values travel as whole ten-thousandths, hence the four decimals when they are read back:
// 2.5 is sent as 25000 and shown as 2.5000.
constexpr double kValueScale = 10000;

int RegisterNumber(std::string_view hex) { return Narrow<std::uint16_t>(HexToInt(hex)); }
// Keeps the lowest 16 bits, so -1 becomes 65535.
int LowWord(std::int64_t value) { return static_cast<std::uint16_t>(value); }

// Scaling comes before the fraction is cut, so with a scale of 10000 four decimals survive:
// 1.23456 gives 12345.
std::int64_t ScaledValue(std::string_view text, double scale) {
    return Trunc(WholePart(TextToFloat(text) * scale));
}

// "5C" names a scaled value in two registers, "5C,1" a plain one in a single register.
struct RegisterSpec {
    // The register number is hexadecimal, so 5C is 92. Of the second field only its presence
    // counts, not what it says.
    explicit RegisterSpec(std::string_view text)
        : first(RegisterNumber(GetCommaField(text, 1))), count(GetCommaField(text, 2).empty() ? 2 : 1) {}

    int first;
    int count;
};

// The width follows the register count, high byte first: -1 in one register is FF FF, and 25000 in
// two is 00 00 61 A8.
Bytes RegisterBytes(std::int64_t value, int count) {
    return BigEndian(TwosComplement(value, 16 * count), 2 * count);
}

// The try covers the whole body, parsing of the spec included, so a failed conversion ends as the
// text kRecvBad just as a bad reply does.
std::string ReadRegisterText(const PortHandle& port, std::string_view spec_text) try {
    const RegisterSpec spec{spec_text};
    const std::string reply = ReadRegsHex_Slave(port, kMeterSlave, spec.first, spec.count);
    if (IsRecvBad(reply)) return kRecvBad;
    const RegisterBlock block{reply, spec.count};
    return spec.count == 1 ? Cat(block.Unsigned(0)) : FormatFloat("0.0000", block.Long(0) / kValueScale);
} catch (const ConversionError&) {
    return kRecvBad;
}

}  // namespace

// Writes one register and always scales by 10000, so 1.5 goes out as 15000. The scaled number has
// to fit 16 bits, which makes 6.5535 the largest value that arrives whole.
qk_bool Set_VD6222_Register(const char* register_no, const char* value, uint8_t port) {
    return Guarded([&] {
        const std::string register_text = Text(register_no), value_text = Text(value);
        if (!OpenSourcePort(port)) return false;
        // A register may hold a range, such as the range index 70h.
        TSerialPort& meter = *Ports().SourcePort;
        const int first = RegisterNumber(register_text);
        const int word = LowWord(ScaledValue(value_text, kValueScale));
        return SetByHand(meter.GearInfo, WriteVdRegister(meter.Handle, first, word));
    });
}

qk_bool Set_VD6222_Register_More(const char* spec, const char* value, uint8_t port) {
    return Guarded([&] {
        const std::string spec_text = Text(spec), value_text = Text(value);
        if (!OpenSourcePort(port)) return false;
        TSerialPort& meter = *Ports().SourcePort;
        const auto [first, count] = RegisterSpec{spec_text};
        // The scale goes with the width: "5C" with 2.5 sends 25000 in four bytes, "5C,1" with 2
        // sends a plain 2 in two bytes.
        const std::int64_t number = ScaledValue(value_text, count == 2 ? kValueScale : 1);
        const Bytes bytes = RegisterBytes(number, count);
        return SetByHand(meter.GearInfo, MWriteMultiRetry(meter.Handle, kMeterSlave, first, bytes, {3, 0.2}));
    });
}

// True means that the port was opened. Whether the meter answered is told by the text, which is
// kRecvBad after a failed read.
qk_bool Read_VD6222_Register(char* text, const char* spec, uint8_t port) {
    return Guarded([&] {
        const TextOut out{text};
        const std::string spec_text = Text(spec);
        if (!OpenSourcePort(port)) return false;
        out.Set(ReadRegisterText(SourceHandle(), spec_text));
        return true;
    });
}

// The value is written without scaling.
qk_bool SetVD6222Phase(int32_t value, uint8_t port) {
    return Guarded([&] {
        return OpenSourcePort(port) && WriteVdRegister(SourceHandle(), kVdWiringRegister, LowWord(value));
    });
}

int32_t RadianComm(char** reply, char** data, uint8_t head, uint8_t command, const char* payload,
                   int32_t port) {
    return Guarded(kRadianFailure, [&] {
        const TextOut reply_out{reply}, data_out{data};
        const std::string payload_text = Text(payload);
        const PortHandle handle = OpenCommPortIndex("57600,N,8,1", port);
        // This exit comes before either text is set. After an exchange both are set whatever its
        // result, so the caller can see what came back.
        if (!handle) {
            DebugLog("RadianCommOpenErr", "error");
            return kRadianFailure;
        }
        const RadianAnswer answer = RadianExchange(handle, head, command, payload_text);
        reply_out.Set(answer.reply);
        data_out.Set(answer.data);
        return answer.result;
    });
}
