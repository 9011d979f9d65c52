// The two auxiliary units, Modbus slaves whose values are 32 bits wide, the high register first.
#include "foundation/exports/boundary.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "foundation/text/text.h"
#include "qkcom/peripherals/modbus_peripherals.h"

using namespace qkcom;

namespace {

constexpr int kOutputRegisters = 0x0000;
constexpr int kReadingRegisters = 0x0100;

int SlaveOf(int select_b) { return select_b == 0 ? 0xB9 : 0xBA; }

PortHandle OpenUnit(int port) { return OpenCommPortIndex(kDefaultPortSetting, port); }

Bytes MilliField(double value) { return DWord(Round(value * 1000)); }

std::string ReadingList(ByteView registers) {
    return Join({FormatFloat("0.000", DWordAt(registers, 0) / 1000.0),
                 FormatFloat("0.000", DWordAt(registers, 4)), ToHex(registers.substr(8, 4)),
                 ToHex(registers.substr(12, 4))});
}

}  // namespace

qk_bool APUOutPut(double v1, double v2, double v3, double v4, int32_t select_b, int32_t code, uint8_t port) {
    return Guarded([&] {
        const Bytes block = MilliField(v1) + MilliField(v2) + MilliField(v3) + MilliField(v4) + DWord(code);
        const PortHandle line = OpenUnit(port);
        return line && MWriteMultiRetry_Plain(line, SlaveOf(select_b), kOutputRegisters, block, {3, 0.3});
    });
}

qk_bool APURead(char** readings, int32_t select_b, uint8_t port) {
    return Guarded([&] {
        const TextOut out{readings};
        const PortHandle line = OpenUnit(port);
        if (!line) return false;
        const std::optional<Bytes> registers = MReadNoEncrypt(line, SlaveOf(select_b), kReadingRegisters, 8);
        out.Set(registers ? ReadingList(*registers) : "");
        return registers.has_value();
    });
}
