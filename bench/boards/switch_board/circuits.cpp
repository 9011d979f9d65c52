// The current and voltage circuits and the lines that a position's switch board switches, and the display of
// the error calculator beside it.
#include "bench/boards/commands.h"
#include "qkcom/boards/switch_boards.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kSetVoltage2020 = 0x50;

// A choice that the board does not know goes out as no data at all.
Bytes OneOfThree(int kind) { return kind >= 0 && kind <= 2 ? Digit(kind) : ""; }

}  // namespace

qk_bool SetRS485On(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), 0xA0, Decimal(state)); });
}

qk_bool GetRS485On(char** state, int32_t position, uint8_t port) {
    return Guarded([&] { return ReadCharacter(TextOut{state}, port, At(position), 0xAB); });
}

qk_bool SetCTState(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), 0xA8, Decimal(state)); });
}

qk_bool SetVoltState(int32_t position, int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), 0xAA, Decimal(a) + Decimal(b)); });
}

qk_bool SetVoltState2020(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] {
        if (position == 0) return UnitBus{port}.BroadcastTwice(0.01, kSetVoltage2020, Decimal(state));
        return ErrUnit_SendCommand(port, At(position), kSetVoltage2020, Decimal(state));
    });
}

qk_bool ChangeMeterInterface(int32_t position, uint8_t port, int32_t kind) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), 0x4B, OneOfThree(kind)); });
}

qk_bool SetErrDisplay(int32_t position, uint8_t port, const char* text) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), 0x2D, Text(text)); });
}

qk_bool ResultDisplay(int32_t position, uint8_t port, int32_t kind) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), 0x4C, OneOfThree(kind)); });
}
