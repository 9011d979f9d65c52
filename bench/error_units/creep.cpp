// Creep and starting tests: the unit counts the meter's pulses at no load, or at the starting current, and
// keeps its own verdict. The 2024 edition speaks over the board link.
//
//     01 42 06 59 59 17            asks for the two counters
//     01 42 0B " 3" "0012" sum 17  3 and 12
#include <optional>
#include <tuple>

#include "bench/bus/board.h"
#include "bench/error_units/commands.h"
#include "foundation/exports/boundary.h"
#include "foundation/text/text.h"
#include "qkcom/error_units/creep_tests.h"

using namespace qkcom;

namespace {

bool TakeCounter(int32_t& counter, std::string_view field) {
    const std::optional<int> value = TryTextToInt(field);
    if (value) counter = *value;
    return value.has_value();
}

Bytes TwoDigits(int32_t value) { return Digits(2, static_cast<double>(Within(value, 0, 99))); }

// Guarded, and a last line in the log whatever became of the call.
bool GuardedAndLogged(std::string_view name, auto&& body) {
    const bool result = Guarded(body);
    DebugLogAt(2, name, result ? "result:True" : "result:False");
    return result;
}

// Nothing, and a line in the log, when `text` does not convert.
template <class Convert>
auto ConvertOrLog(std::string_view name, std::string_view text, Convert convert)
    -> std::optional<decltype(convert())> {
    try {
        return convert();
    } catch (const ConversionError& error) {
        DebugLog(name, Cat(text, "||", error.what()));
        return std::nullopt;
    }
}

// The payload as hex text.
std::optional<std::string> Ask(std::string_view name, const Board& unit, std::uint8_t command,
                               const Bytes& data = {}) {
    const BoardReply reply = unit.Send(command, data);
    if (!reply) return std::nullopt;
    return ConvertOrLog(name, reply.Hex, [&] { return PayloadHex(reply); });
}

}  // namespace

qk_bool CRPSTA_start(uint8_t position, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, AtOrAll(position), kStartCreepTest); });
}

qk_bool CRPSTA_Start2019(uint8_t position, uint8_t a, uint8_t b, uint8_t port) {
    return Guarded([&] {
        return ErrUnit_SendCommand(port, AtOrAll(position), kStartCreepTest,
                                   WrappedDigit(b) + WrappedDigit(a));
    });
}

qk_bool CRPSTA_Start2020(int32_t position, int32_t high_channel, int32_t low_channel, int32_t pulses,
                         double meter_const, uint8_t port) {
    return Guarded([&] {
        const UnitBus bus{port};
        if (!bus) return false;
        const Bytes counts = Decimal(pulses) + Digits(9, StdPulsesFor(pulses, meter_const));
        return bus.Send(AtOrAll(position), 0x5A, counts + ChannelDigits(high_channel, low_channel)).Ok;
    });
}

qk_bool CRPSTA_Read(int32_t* first, int32_t* second, uint8_t position, uint8_t port) {
    return Guarded([&] {
        int32_t& first_out = Out(first);
        int32_t& second_out = Out(second);
        const UnitReply reply = ErrUnit_SendCommand(port, AtOrAll(position), 0x59);
        if (!reply) return false;
        const bool has_first = TakeCounter(first_out, reply.Trimmed(4, 5));
        return TakeCounter(second_out, reply.Trimmed(6, 9)) && has_first;
    });
}

qk_bool CRPSTA_Result(uint8_t position, uint8_t port) {
    return Guarded([&] { return SaysYes(UnitBus{port}.Ask(At(position), kIsCreepTestPassed)); });
}

qk_bool CRPSTA_clear(uint8_t position, uint8_t port) {
    return Guarded([&] {
        const UnitBus bus{port};
        const bool cleared = bus.Send(At(position), kClearTest).Ok;
        return bus.Send(At(position), kStartCreepTest) && cleared;
    });
}

qk_bool CRPSTA_start2024(int32_t position, int32_t b, int32_t c, int32_t n, uint8_t port) {
    return GuardedAndLogged("CRPSTA_start2024", [&] {
        return Board{port, AtOrAll(position)}.Send(0x6C, TwoDigits(n) + Digit(c) + Digit(b));
    });
}

qk_bool CRPSTA_Read2024(int32_t* first, int32_t* second, int32_t position, int32_t n, uint8_t port) {
    constexpr std::string_view kName = "CRPSTA_Read2024";
    return GuardedAndLogged(kName, [&] {
        auto out = std::tie(Out(first), Out(second));
        const auto payload = Ask(kName, {port, AtOrAll(position)}, 0x6D, TwoDigits(n));
        if (!payload) return false;
        if (payload->size() != 16) {
            DebugLog(kName, *payload + "---length not right");
            return false;
        }
        const auto counters = ConvertOrLog(kName, *payload, [&] {
            const std::string digits = HexToChars(*payload);
            return std::pair{TextToInt(LeftText(digits, 2)), TextToInt(MidText(digits, 3))};
        });
        if (counters) out = *counters;
        return counters.has_value();
    });
}

qk_bool CRPSTA_State2024(int32_t* state, int32_t position, uint8_t port) {
    constexpr std::string_view kName = "CRPSTA_State2024";
    return GuardedAndLogged(kName, [&] {
        int32_t& out = Out(state);
        const auto payload = Ask(kName, {port, AtOrAll(position)}, 0x6E);
        if (!payload || payload->size() != 2) return false;
        out = ByteAt(FromHex(*payload), 0) - '0';
        return true;
    });
}
