// Clock tests: a number of the meter's clock pulses gates a reference clock, the error unit's or that of the
// clock-test board. Sixty pulses of 1 Hz against 50 kHz, and what was counted:
//
//     01 42 18 27 "000060" "000003000000" sum 17
//     01 42 17    "000060" "000003000150" sum 17
#include <cmath>

#include "bench/bus/reading.h"
#include "bench/error_units/commands.h"
#include "foundation/exports/boundary.h"
#include "foundation/serial/wait.h"
#include "foundation/state/options.h"
#include "foundation/text/text.h"
#include "qkcom/error_units/clock_tests.h"
#include "qkcom/error_units/error_tests.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kStartCycleCount = 0x27;
constexpr std::uint8_t kReadCycleCount = 0x28;
constexpr std::uint8_t kStartDailyError = 0x3F;
constexpr double kClockBoardHz = 5'000'000;

enum ClockMode { kFrequency = 0, kDailyError = 1, kRelativeError = 2 };

Bytes ClockCounts(double nominal_hz, int32_t seconds, double reference_hz) {
    return Digits(6, seconds * nominal_hz) + Digits(12, seconds * reference_hz);
}

bool StartAtUnit(std::uint8_t command, uint8_t position, double nominal_hz, int32_t seconds, int port) {
    return Guarded([&] {
        return UnitBus{port}.Send(AtOrAll(position), command,
                                  ClockCounts(nominal_hz, seconds, Options().StdFreq));
    });
}

// To a tenth of the interval, halves to even, and always signed. Single precision makes a half of what only
// just misses one in binary, such as 1.245.
std::string RoundErrorText(double value) {
    constexpr double kInterval = 0.1;
    const auto tenths = static_cast<double>(Round(static_cast<float>(value / kInterval * 10)));
    const auto rounded = static_cast<float>(tenths / 10 * kInterval);
    return Cat(value < 0 ? '-' : '+', FormatFloat("0.00", std::abs(rounded)));
}

// Empty while the unit has counted nothing, and for an unknown mode. Throws for a count that is no number.
std::string ClockResult(const UnitReply& counts, uint8_t mode, double nominal_hz, double reference_hz) {
    const double pulses = TextToInt(counts.Field(4, 9));
    const auto cycles = static_cast<double>(TextToInt64(counts.Field(10, 21)));
    if (cycles < 1) return "";
    const double hz = pulses * reference_hz / cycles;
    switch (mode) {
        case kFrequency: return FormatFloat("0.0000000", Finite(hz));
        case kDailyError: return RoundErrorText((hz / nominal_hz - 1) * 3600 * 24);
        case kRelativeError:
            return FormatFloat("0.000", Finite(cycles / reference_hz / Finite(pulses / nominal_hz)) - 1);
        default: return "";
    }
}

Reading DecodeCycleCount(const UnitReply& counts, uint8_t mode, double nominal_hz, double reference_hz) {
    if (!counts) return {};
    try {
        return {true, ClockResult(counts, mode, nominal_hz, reference_hz)};
    } catch (const ConversionError&) {
        return {};
    }
}

// The daily error, in thousandths of a second, as the ratio of the clock's frequency to its nominal one.
double RelativeFrequency(std::string_view field) { return 1 + TextToFloat(field) / 1000 / 86400; }

}  // namespace

void SetStdFreq(double kilohertz) {
    Guarded([&] {
        DebugLog("SetStdFreq", FormatFloat("0.0", kilohertz));
        Options().StdFreq = kilohertz * 1000;
    });
}

// --- The error units ---

qk_bool Clock_Error_Start(uint8_t position, double nominal_hz, int32_t seconds, uint8_t port) {
    return StartAtUnit(kStartCycleCount, position, nominal_hz, seconds, port);
}

qk_bool Clock_SD_Start(uint8_t position, double nominal_hz, int32_t seconds, uint8_t port) {
    return StartAtUnit(kStartDailyError, position, nominal_hz, seconds, port);
}

qk_bool Clock_Error_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel, double nominal_hz,
                              int32_t seconds, uint8_t port) {
    return Guarded([&] {
        DebugLogAt(2, "Clock_Error_Start2020_start",
                   Cat("StdFreq:", Options().StdFreq, ",TheoryFreq:", nominal_hz, ",TestTime:", seconds));
        const UnitBus bus{port};
        const bool started = bus && bus.Send(AtOrAll(position), kStartDailyError,
                                             ClockCounts(nominal_hz, seconds, Options().StdFreq) +
                                                 ChannelDigits(high_channel, low_channel));
        DebugLogAt(2, "Clock_Error_Start2020_end", bus ? Cat("result", started) : "comport open failed");
        return started;
    });
}

qk_bool Clock_Error_Read(char** text, double nominal_hz, uint8_t mode, uint8_t position, uint8_t port) {
    return ReadText(text, port, [&](const UnitBus& bus) {
        if (!std::isfinite(nominal_hz)) return Reading{};
        const UnitReply counts = bus.Ask(At(position), kReadCycleCount);
        return DecodeCycleCount(counts, mode, nominal_hz, Options().StdFreq);
    });
}

qk_bool clock_SD_Error_Read(char** text, uint8_t position, uint8_t port) {
    return Error_Read2020_1(text, position, port);
}

qk_bool Clock_Error_Read2020(char** text, double nominal_hz, uint8_t position, uint8_t port) {
    const auto log_end = [](std::string_view line) { DebugLogAt(2, "Clock_Error_Read2020_end", line); };
    const auto read = [&](const UnitBus& bus) {
        Reading error = StatusAndResult(bus.Ask(At(position), kReadResult), kInThousandths, "0.0000");
        log_end("MError:" + error.Text);
        return error;
    };
    return Guarded([&] {
        DebugLogAt(2, "Clock_Error_Read2020_start", Cat("Meter_No:", position, ",TheoryFreq:", nominal_hz));
        return ReadText(text, port, read, [&] { log_end("comport open failed"); });
    });
}

qk_bool Clock_Freqency_Read2020(char** text, double /*nominal_hz*/, uint8_t position, uint8_t port) {
    return ReadText(text, port, [&](const UnitBus& bus) {
        const ResultField field{kInThousandths.LastByte, RelativeFrequency};
        return StatusAndResult(bus.Ask(At(position), kReadResult), field, "0.000000000");
    });
}

// --- The clock-test board ---

qk_bool Clock_Test_Start(double nominal_hz, int32_t seconds, uint8_t port) {
    return Guarded([&] {
        return UnitBus{port}.SendToClockBoard(
            kStartErrorTest, Digits(4, seconds * nominal_hz) + Digits(9, seconds * kClockBoardHz));
    });
}

qk_bool Clock_Test_StartL(double nominal_hz, int32_t seconds, uint8_t port) {
    return Guarded([&] {
        return UnitBus{port}.SendToClockBoard(kStartDailyError,
                                              ClockCounts(nominal_hz, seconds, kClockBoardHz));
    });
}

qk_bool Clock_Test_Read(char** text, uint8_t port) {
    return ReadText(text, port, [](const UnitBus& bus) {
        return StatusAndResult(bus.SendToClockBoard(kReadResult), kInThousandths, "0.000");
    });
}

qk_bool Clock_Test_ReadL(char** text, double nominal_hz, uint8_t mode, uint8_t port) {
    return ReadText(text, port, [&](const UnitBus& bus) {
        if (!std::isfinite(nominal_hz)) return Reading{};
        return DecodeCycleCount(bus.SendToClockBoard(kReadCycleCount), mode, nominal_hz, kClockBoardHz);
    });
}

qk_bool Clock_Test_Stop(uint8_t port) {
    return Guarded([&] {
        const UnitBus bus{port};
        if (!bus) return false;
        bus.SendToClockBoard(kClearTest);
        Delay(0.001);
        return bus.SendToClockBoard(kClearTest).Ok;
    });
}
