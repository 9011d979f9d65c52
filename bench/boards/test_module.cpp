// The test module for terminals and concentrators. It shares its position's address with the switch board,
// and takes the frames of kind 02h:
//
//     FD FD FD FD FD 02 42 07 30 32 62 17
#include "qkcom/boards/test_module.h"
#include "bench/boards/commands.h"
#include "foundation/text/text.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kPowerBoardBase = 0xA9;

Board Module(int port, std::uint8_t address) { return {port, address, kFiveFD, 0x02}; }

bool ReadMeasuredValues(TextOut out, const Board& module, std::uint8_t command, int channel, int value) {
    out.Set("");
    const auto in_thousandths = [](const BoardReply& reply) { return ScaledWords(reply, 1000, "0.000"); };
    return HandBack(out, Ask(module, command, Digit(channel) + Byte(value)), in_thousandths);
}

}  // namespace

qk_bool ReadModuleSoftwareVersion(char** version, char** revision, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut version_out{version};
        const TextOut revision_out{revision};
        const BoardReply reply = Ask(Module(port, At(position)), 0x2F);
        version_out.Set(reply ? LeftText(Characters(reply), 7) : "");
        revision_out.Set(reply ? '.' + MidText(Characters(reply), 8, 2) : "");
        return reply.Ok;
    });
}

qk_bool SetErrorCalculatorAddress(int32_t new_position, uint8_t port) {
    return Guarded(
        [&] { return Module(port, kBroadcast).Send(0x47, Byte(kCommonBoard + std::int64_t{new_position})); });
}

qk_bool ConnectRealModuleToTerminalOutside(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x30, Digit(channel)); });
}

qk_bool ConnectRealModuleToTerminalInside(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x31, Digit(channel)); });
}

qk_bool ConnectVirualModuleToTerminalOutside(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x32, Digit(channel)); });
}

qk_bool DisConnectVirualModuleToTerminalOutside(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x33, Digit(channel)); });
}

qk_bool ReadRealModulePowerChannel(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Ask(Module(port, At(position)), 0x34, Digit(channel)).Ok; });
}

qk_bool ConnectResistanceToTerminalOutside(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x36, Digit(channel)); });
}

qk_bool DisConnectResistanceToTerminalOutside(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x37, Digit(channel)); });
}

qk_bool ReadResistanceTerminalOutside(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Ask(Module(port, At(position)), 0x38, Digit(channel)).Ok; });
}

qk_bool SetSignalLosserChannel(int32_t position, int32_t a, int32_t b, int32_t c, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x48, Digit(a) + Digit(b) + Digit(c)); });
}

qk_bool BackupChannelControl(int32_t position, int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x49, Digit(a) + Digit(b)); });
}

qk_bool ModuleDistanceTypeControl(int32_t position, int32_t kind, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x4A, Digit(kind)); });
}

qk_bool RealModulePowerlossStart(int32_t position, int32_t value, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x42, Byte(value)); });
}

qk_bool SteadyLoadAbilityStart(int32_t position, int32_t channel, int32_t value, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x43, Digit(channel) + Byte(value)); });
}

qk_bool TransientLoadAbilityStart(int32_t position, int32_t channel, int32_t value, uint8_t port) {
    return Guarded([&] { return Module(port, At(position)).Send(0x44, Digit(channel) + Byte(value)); });
}

qk_bool RealModulePowerlossRead(char** values, int32_t position, int32_t channel, int32_t value,
                                uint8_t port) {
    return Guarded([&] {
        return ReadMeasuredValues(TextOut{values}, Module(port, At(position)), 0x45, channel, value);
    });
}

qk_bool LoadAbilityVoltRead(char** values, int32_t position, int32_t channel, int32_t value, uint8_t port) {
    return Guarded([&] {
        return ReadMeasuredValues(TextOut{values}, Module(port, At(position)), 0x46, channel, value);
    });
}

qk_bool ExitTerminalPowertest(int32_t position, uint8_t port) {
    return Guarded([&] { return Module(port, AtOrAll(position)).Send(0x4B); });
}

qk_bool ExitTerminalLoadAbilityTest(int32_t position, uint8_t port) {
    return Guarded([&] { return Module(port, AtOrAll(position)).Send(0x4C); });
}

qk_bool SetPowerMeasurePhase(int32_t position, int32_t phase, uint8_t port) {
    return Guarded([&] { return Module(port, AtOrAll(position, kPowerBoardBase)).Send(0x06, Digit(phase)); });
}
