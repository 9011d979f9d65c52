// The breaker control box, a Modbus slave with four control coils, four parameters in holding registers and
// a status block in input registers.
#include <array>

#include "foundation/exports/boundary.h"
#include "foundation/links/modbus/modbus.h"
#include "foundation/serial/port_registry.h"
#include "qkcom/peripherals/modbus_peripherals.h"

using namespace qkcom;

namespace {

enum Coil { kResetCoil = 0, kRemoteCoil = 1, kLockCoil = 2, kAutomaticCoil = 3 };

constexpr int kParameterRegisters = 0x0000;
constexpr int kStatusRegisters = 0x0000;

constexpr Tries kTries{2, 0.3};
constexpr Tries kStateTries{2};

PortHandle OpenBox(int port) { return OpenCommPortIndex(kDefaultPortSetting, port); }

bool SetCoil(int port, int slave, Coil coil, bool on) {
    const PortHandle line = OpenBox(port);
    return line && MWriteCoilRetry(line, slave, coil, on, kTries);
}

// The host's variables for four registers in a row.
class FourWordsOut {
public:
    FourWordsOut(int32_t* first, int32_t* second, int32_t* third, int32_t* fourth)
        : values_{&Out(first), &Out(second), &Out(third), &Out(fourth)} {}

    void Set(ByteView registers) const {
        for (std::size_t i = 0; i < values_.size(); ++i) *values_[i] = WordAt(registers, 2 * i);
    }

private:
    std::array<int32_t*, 4> values_;
};

// A byte, as Modbus packs the coil, or a word from a box that pads it; anything else is no state.
int32_t StateOf(ByteView coil) {
    constexpr std::size_t kPadded = 2;
    return coil.empty() || coil.size() > kPadded ? -1 : static_cast<int32_t>(HexToInt(ToHex(coil)));
}

}  // namespace

qk_bool CB_Reset(uint8_t slave, uint8_t port) {
    return Guarded([&] { return SetCoil(port, slave, kResetCoil, true); });
}

qk_bool CB_RemoteControl(uint8_t slave, int32_t flag, uint8_t port) {
    return Guarded([&] { return SetCoil(port, slave, kRemoteCoil, flag == 0); });
}

qk_bool CB_LockControl(uint8_t slave, int32_t flag, uint8_t port) {
    return Guarded([&] { return SetCoil(port, slave, kLockCoil, flag == 0); });
}

qk_bool CB_AutoControl(uint8_t slave, qk_bool on, uint8_t port) {
    return Guarded([&] { return SetCoil(port, slave, kAutomaticCoil, on != 0); });
}

qk_bool CB_SetPara(uint8_t slave, int32_t p1, int32_t p2, int32_t p3, int32_t p4, uint8_t port) {
    return Guarded([&] {
        const Bytes parameters = Word(p1) + Word(p2) + Word(p3) + Word(p4);
        const PortHandle line = OpenBox(port);
        return line && MWriteMultiRetry_Plain(line, slave, kParameterRegisters, parameters, kTries);
    });
}

qk_bool CB_ReadPara(int32_t* p1, int32_t* p2, int32_t* p3, int32_t* p4, uint8_t slave, uint8_t port) {
    return Guarded([&] {
        const FourWordsOut out{p1, p2, p3, p4};
        const PortHandle line = OpenBox(port);
        if (!line) return false;
        const std::optional<Bytes> parameters = MReadNoEncrypt(line, slave, kParameterRegisters, 4, kTries);
        if (parameters) out.Set(*parameters);
        return parameters.has_value();
    });
}

qk_bool CB_ReadControlState(int32_t* state, uint8_t slave, uint8_t port) {
    return Guarded([&] {
        int32_t& out = Out(state);
        const PortHandle line = OpenBox(port);
        if (!line) return false;
        const std::optional<Bytes> coil = MRead01NoEncrypt(line, slave, kRemoteCoil, 1, kStateTries);
        if (coil) out = StateOf(*coil);
        return coil.has_value();
    });
}

qk_bool CB_ReadControlState1(int32_t* a, int32_t* b, int32_t* c, int32_t* d, int32_t* e, uint8_t slave,
                             uint8_t port) {
    return Guarded([&] {
        const FourWordsOut first_four{a, b, c, d};
        int32_t& fifth = Out(e);
        const PortHandle line = OpenBox(port);
        if (!line) return false;
        const std::optional<Bytes> status = MRead04NoEncrypt(line, slave, kStatusRegisters, 5, kStateTries);
        if (!status) return false;
        first_four.Set(*status);
        fifth = WordAt(*status, 8) == 0x000F ? 0 : 1;
        return true;
    });
}
