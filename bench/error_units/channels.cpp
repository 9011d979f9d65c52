// The bench's circuits and channels: those of the common board, the reference clock, and each position's
// pulse channel, RS-485 line and mark search. Releasing the RS-485 lines of all positions:
//
//     01 FF 07 10 "1" 41 17
#include "bench/bus/reading.h"
#include "bench/error_units/commands.h"
#include "foundation/exports/boundary.h"
#include "foundation/serial/wait.h"
#include "qkcom/error_units/error_units.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kNeutralSwitch = 0x42;  // it shares the address of position 1
constexpr std::uint8_t kConnect = 1;
constexpr std::uint8_t kRelease = 0;

bool Send485(const UnitBus& bus, uint8_t position, uint8_t mode) {
    return bus.Send(AtOrAll(position), 0x10, mode == kConnect ? "0" : "1").Ok;
}

}  // namespace

bool qkcom::Switch485Channel(const UnitBus& bus, std::uint8_t position, std::uint8_t mode) {
    if (!bus) return false;
    if (position != 0 && mode == kConnect) {
        Send485(bus, 0, kRelease);
        Delay(0.05);
    }
    return Send485(bus, position, mode);
}

qk_bool Set_485_Channel(uint8_t position, uint8_t mode, uint8_t port) {
    return Guarded([&] { return Switch485Channel(UnitBus{port}, position, mode); });
}

qk_bool Set_485_ChannelS(uint8_t position, uint8_t mode, uint8_t port) {
    return Guarded([&] { return Send485(UnitBus{port}, position, mode); });
}

qk_bool Set_Pulse_Channel(uint8_t position, uint8_t channel, uint8_t port) {
    return Guarded(
        [&] { return ErrUnit_SendCommand(port, AtOrAll(position), kSelectChannel, WrappedDigit(channel)); });
}

qk_bool Search_mark(uint8_t position, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, AtOrAll(position), kSearchMark); });
}

qk_bool Search_mark_Result(uint8_t position, uint8_t port) {
    return Guarded([&] { return SaysYes(UnitBus{port}.Ask(At(position), kIsMarkFound)); });
}

qk_bool Trip_Read(int32_t* state, uint8_t position, uint8_t port) {
    return Guarded([&] {
        int32_t& out = Out(state);
        const UnitBus bus{port};
        if (!bus) return false;
        out = -1;
        const UnitReply reply = bus.Ask(At(position), 0x3E);
        if (reply) out = TextToInt(reply.Status());
        return reply.Ok;
    });
}

qk_bool IO_Read(char** text, uint8_t port) {
    return ReadText(text, port, [](const UnitBus& bus) {
        const UnitReply reply = bus.Send(kCommonBoard, 0x39);
        return reply ? Reading{true, reply.Trimmed(4, 7)} : Reading{};
    });
}

qk_bool SelectCircuit(uint8_t circuit, uint8_t port) {
    return Guarded([&] {
        const UnitReply reply =
            ErrUnit_SendCommand(port, kCommonBoard, kSelectChannel, WrappedDigit(circuit));
        if (reply) Delay(1.0);
        return reply.Ok;
    });
}

qk_bool CutNeutral(uint8_t selector, uint8_t port) {
    return Guarded(
        [&] { return ErrUnit_SendCommand(port, kNeutralSwitch, 0x2F, WrappedDigit(selector) + "1"); });
}

qk_bool SetRefClock(uint8_t type, uint8_t port) {
    const std::uint8_t command = type == 1 ? 0x06 : type == 2 ? 0x08 : 0x07;
    return Guarded([&] { return UnitBus{port}.SendFrame(ErrUnitFrameCR({0x01, kClockBoard, command})); });
}

qk_bool Set_CWChl(uint8_t channel, uint8_t port) {
    return Guarded([&] {
        return ErrUnit_SendCommand(port, kCommonBoard, 0x36, WrappedDigit(CarrierChannelCode(channel)));
    });
}

qk_bool Set_CWPhase(uint8_t phase, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, kCommonBoard, 0x3C, WrappedDigit(phase)); });
}
