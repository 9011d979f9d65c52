// Clearing and resetting the error units, their modes, the pulse-time measurement, and commands of the host's
// own choosing. Trip mode 20 at position 2:
//
//     01 43 07 3D 40 7D 17
#include <algorithm>
#include <array>

#include "bench/bus/board.h"
#include "bench/bus/reading.h"
#include "bench/error_units/commands.h"
#include "foundation/exports/boundary.h"
#include "foundation/serial/checksums.h"
#include "foundation/serial/wait.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"
#include "qkcom/error_units/error_units.h"

using namespace qkcom;

namespace {

// Without a terminal protocol, a clear ends with the start of a test that has nothing to count.
bool NeedsZeroStart() { return Options().TerminalVersion == 0; }
Bytes ZeroCounts() { return PulseCounts(0, 0); }

struct TripMode {
    std::uint8_t Command;
    std::string_view Data;
};

// clang-format off
constexpr std::array<TripMode, 20> kTripModes{{
    {0x3D, "0"}, {0x3D, "1"}, {0x3D, "2"}, {0x43, "1"}, {0x43, "0"},    // 1 to 5
    {0x44, "0"}, {0x44, "1"}, {0x44, "2"}, {0x44, "3"}, {0x36, "30"},   // 6 to 10
    {0x36, "31"}, {0x44, "4"}, {0x3D, "3"}, {0x3D, "4"}, {0x3D, "5"},   // 11 to 15
    {0x3D, "6"}, {0x3D, "7"}, {0x3D, "8"}, {0x3D, "9"}, {0x3D, "@"},    // 16 to 20
}};
// clang-format on

Bytes DipField(double value) {
    if (Finite(value) < 0) throw ConversionError(Cat(value, " is negative"));
    return Digits(6, value);
}

Bytes DipTenths(double value) { return DipField(std::min(Finite(value), 6000.0) * 10); }

// Byte 5 of the reply is a count. The three numbers behind it are a byte, a byte and a word, whose low byte
// is the checksum.
Reading ReadPulseTimes(const UnitBus& bus, uint8_t position, int32_t& count) {
    constexpr std::size_t kReplySize = 10;
    const UnitReply reply = bus.Ask(At(position), 0x22);
    const std::optional<int> digit = TryTextToInt(reply.Field(5, 5));
    if (!reply || reply.Raw.size() != kReplySize || !digit) return {};
    count = *digit;
    if (count == 0) return {true};
    return {true, Cat(ByteAt(reply.Raw, 5), ':', ByteAt(reply.Raw, 6), ':', WordAt(reply.Raw, 7))};
}

// Behind a "#" stands hex text, of which only the sum is sent, as two hex digits.
Bytes HostData(const std::string& data) { return data.starts_with('#') ? HexSum8(data.substr(1)) : data; }

}  // namespace

qk_bool ErrorClear(uint8_t position, uint8_t port) {
    return Guarded([&] {
        DebugLogAt(2, "errorclear_start", Cat("meterNo:", position));
        const UnitBus bus{port};
        if (!bus) return false;
        bool cleared = bus.Send(At(position), kClearTest).Ok;
        Delay(0.01);
        if (NeedsZeroStart()) cleared = bus.Send(At(position), kStartErrorTest, ZeroCounts()) && cleared;
        DebugLogAt(2, "errorclear_end", Cat("result:", cleared));
        return cleared;
    });
}

qk_bool Error_Clear(uint8_t port) {
    return Guarded([&] {
        DebugLogAt(2, "error_clear_start", "");
        const Board all{port, kBroadcast};
        bool cleared = all.Send(kClearTest).Ok;
        if (cleared && NeedsZeroStart()) {
            Delay(0.2);
            cleared = all.Send(kStartErrorTest, ZeroCounts()).Ok;
        }
        DebugLogAt(2, "error_clear_end", Cat("result:", cleared));
        return cleared;
    });
}

qk_bool Error_Reset(uint8_t port) {
    return Guarded([&] { return UnitBus{port}.BroadcastTwice(0.001, kStartErrorTest, ZeroCounts()); });
}

qk_bool TripModeEn(int32_t type, uint8_t position, uint8_t port) {
    return Guarded([&] {
        const TripMode& mode = kTripModes[static_cast<std::size_t>(Within(type, 1, kTripModes.size()) - 1)];
        return ErrUnit_SendCommand(port, AtOrAll(position), mode.Command, Bytes{mode.Data});
    });
}

qk_bool AutoSub(uint8_t position, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, AtOrAll(position), 0x42); });
}

qk_bool AutoSub_Reset(uint8_t position, uint8_t port) {
    constexpr std::uint8_t kReset = 0x31;
    return Guarded([&] {
        const UnitBus bus{port};
        if (!bus) return false;
        const UnitReply reply =
            position == 0 ? bus.BroadcastTwice(0.5, kReset) : bus.Send(At(position), kReset);
        Delay(position == 0 ? 0.5 : 0.1);
        return reply.Ok;
    });
}

qk_bool SetMeterType(int32_t position, int32_t meter_type, uint8_t port) {
    return Guarded([&] {
        return ErrUnit_SendCommand(port, position == 255 ? kBroadcast : At(position), 0x53,
                                   Decimal(meter_type));
    });
}

qk_bool VoltFall(uint8_t port, uint8_t position, double a, double b, int32_t count) {
    return Guarded([&] {
        return ErrUnit_SendCommand(port, AtOrAll(position), 0x2E,
                                   DipTenths(a) + DipTenths(b) + DipField(count));
    });
}

qk_bool PulseTimeCalculate_Start(int32_t position, uint8_t b, int32_t high_channel, uint8_t low_channel,
                                 uint8_t port) {
    return Guarded([&] {
        const Bytes data = (position == 0 ? "" : WrappedDigit(b)) + ChannelDigits(high_channel, low_channel);
        return ErrUnit_SendCommand(port, AtOrAll(position), 0x21, data);
    });
}

qk_bool PulseTimeCalculate_Read(int32_t* count, char** text, uint8_t position, uint8_t port) {
    return Guarded([&] {
        int32_t& out = Out(count);
        return ReadText(text, port, [&](const UnitBus& bus) { return ReadPulseTimes(bus, position, out); });
    });
}

qk_bool ErrorComm(uint8_t port, uint8_t address, uint8_t command, const char* data, char** reply) {
    return Guarded([&] {
        const Bytes bytes = HostData(Text(data));
        return ReadText(reply, port, [&](const UnitBus& bus) {
            const UnitReply answer = bus.Send(address, command, bytes);
            return Reading{answer.Ok, answer.Raw};
        });
    });
}

qk_bool ErrorComm1(uint8_t port, uint8_t address, uint8_t command, const char* data) {
    return Guarded([&] { return ErrUnit_SendCommand(port, address, command, HostData(Text(data))); });
}
