// The supply of the terminal under test, and the meter type and line that it is connected to. The common
// board routes the whole bench; since 2022 each position's board can do so for itself.
#include "bench/boards/commands.h"
#include "qkcom/boards/terminal_boards.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kMeterPowerBoard = 0x40;

// In a broadcast the meter types count from 36h, not from 30h.
bool SetMeterTypeOfPosition(int port, int position, std::int64_t kind) {
    constexpr std::uint8_t kCommand = 0x53;
    if (position == 0) return Board{port, kBroadcast}.Send(kCommand, Byte(0x36 + kind)).Ok;
    const bool ok = Board{port, At(position)}.Send(kCommand, Digit(kind)).Ok;
    DebugLog("TerminalMeterTypeTranfer2022", ok ? "ok" : "err");
    return ok;
}

}  // namespace

qk_bool SetTerminalMeterPower(int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] { return Board{port, kMeterPowerBoard}.Send(0x7F, Byte(a) + Digit(b)); });
}

qk_bool SetTerminalMeterPowerVoltType(int32_t kind, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x80, Digit(kind)); });
}

qk_bool TerminalMeterTypeTranfer2019(int32_t kind, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0xD3, Digit(kind)); });
}

qk_bool TerminalMeterTypeTranfer2022(int32_t position, int32_t kind, uint8_t port) {
    return Guarded([&] { return SetMeterTypeOfPosition(port, position, kind); });
}

qk_bool Terminal485CanTransfer2019(int32_t line, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0xD4, Digit(line)); });
}

qk_bool Terminal485Transfer_Kelo(int32_t line, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x64, Digit(line)); });
}

qk_bool Terminal485CanTransfer2022(int32_t position, int32_t line, uint8_t port) {
    return Guarded([&] {
        return SendOrLog({port, AtOrAll(position)}, 0xBF, Digit(line), "Terminal485CanTransfer2022", "err");
    });
}

qk_bool SetBranchTypes(int32_t kind, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard, kFourFE}.Send(0xD7, Digit(kind)); });
}
