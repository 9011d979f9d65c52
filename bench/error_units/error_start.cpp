// Starting error tests, constant tests and pulse counting. An error test of 10 meter pulses, worth 83 of the
// standard meter's, at position 1:
//
//     01 42 13 02 "0010" "000000083" 7E 17
#include "bench/error_units/commands.h"
#include "foundation/exports/boundary.h"
#include "foundation/serial/wait.h"
#include "foundation/text/text.h"
#include "qkcom/error_units/error_tests.h"
#include "stdmeter/constants.h"

using namespace qkcom;

namespace {

constexpr std::uint8_t kStartCounting = 0x15;
constexpr int kPlainCount = 1000;

Bytes Counts(int32_t pulses, double meter_const) {
    return PulseCounts(pulses, StdPulsesFor(pulses, meter_const));
}

Bytes HarmCounts(int32_t pulses, double meter_const) {
    return PulseCounts(pulses, HarmStdPulsesFor(pulses, meter_const));
}

// Sign (1 for minus), units, tenths and hundredths: -0.25 is "1025".
Bytes CorrectionCode(double correction) {
    const std::string text = FormatFloat("0.00", Finite(correction));
    const bool negative = text.starts_with('-');
    const std::string magnitude = text.substr(negative ? 1 : 0);
    if (magnitude.size() != 4) throw ConversionError(text + " is too large a correction");
    return Cat(Digit(negative), magnitude[0], magnitude.substr(2));
}

// `make_data` is called once the port is open: the standard constant may change during that wait.
bool StartErrorTest(int32_t position, int port, auto&& make_data) {
    return Guarded([&] {
        const UnitBus bus{port};
        return bus && bus.Send(AtOrAll(position), kStartErrorTest, make_data());
    });
}

Bytes CountingData(std::int32_t count) { return "000000" + Digits(6, count); }

Bytes ConstTestData(double meter_const) {
    return CountingData(Narrow<std::int32_t>(GetStdPulseCount(1, Finite(meter_const))));
}

// Unlike an error test, a count takes the high channel whatever its number.
Bytes BothChannels(uint8_t high_channel, uint8_t low_channel) {
    return WrappedDigit(low_channel) + WrappedDigit(high_channel);
}

// A start for all goes to the common board first, whose answer does not count.
bool StartCounting(uint8_t position, int port, auto&& make_data) {
    return Guarded([&] {
        const UnitBus bus{port};
        if (!bus) return false;
        const Bytes data = make_data();
        if (position == 0) {
            bus.Send(kCommonBoard, kStartCounting, data);
            Delay(0.01);
        }
        return bus.Send(AtOrAll(position), kStartCounting, data).Ok;
    });
}

}  // namespace

qk_bool Error_Start(uint8_t position, double meter_const, int32_t pulses, uint8_t port) {
    return Guarded([&] {
        const UnitBus bus{port};
        if (!bus) return false;
        const Bytes counts = Counts(pulses, meter_const);
        if (position != 0) return bus.Send(At(position), kStartErrorTest, counts).Ok;
        const bool sent = bus.BroadcastTwice(0.1, kStartErrorTest, counts).Ok;
        Delay(0.1);
        return sent;
    });
}

qk_bool Error_Start_IntPulse(uint8_t position, double meter_const, int32_t pulses, uint8_t port) {
    return Error_Start(position, meter_const, pulses, port);
}

qk_bool Harm_Error_Start(uint8_t position, double meter_const, int32_t pulses, uint8_t port) {
    return StartErrorTest(position, port, [&] { return HarmCounts(pulses, meter_const); });
}

qk_bool Error_Start_Cust(uint8_t position, int32_t pulses, int32_t std_pulses, uint8_t port) {
    return StartErrorTest(position, port, [&] { return PulseCounts(pulses, std_pulses); });
}

qk_bool Error_StartL(int32_t position, double meter_const, int32_t pulses, uint8_t port) {
    return StartErrorTest(position, port, [&] { return Counts(pulses, meter_const); });
}

qk_bool Error_Start_Correct(uint8_t position, double meter_const, double correction, int32_t pulses,
                            uint8_t port) {
    return StartErrorTest(position, port,
                          [&] { return Counts(pulses, meter_const) + CorrectionCode(correction); });
}

qk_bool Error_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel, double meter_const,
                        int32_t pulses, uint8_t port) {
    return Guarded([&] {
        DebugLogAt(2, "Error_START2020_START",
                   Cat("meterNO:", position, "|highchl:", high_channel, "|lowchl:", low_channel,
                       "|const:", FormatFloat("0.0", meter_const), "|pulse:", pulses));
        const UnitBus bus{port};
        if (!bus) return false;
        const Bytes data = Counts(pulses, meter_const) + ChannelDigits(high_channel, low_channel);
        const bool started = bus.Send(AtOrAll(position), kStartErrorTest, data).Ok;
        DebugLogAt(2, "Error_START2020_end", Cat("result:", started));
        return started;
    });
}

qk_bool Harm_Error_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel, double meter_const,
                             int32_t pulses, uint8_t port) {
    return StartErrorTest(position, port, [&] {
        return HarmCounts(pulses, meter_const) + ChannelDigits(high_channel, low_channel);
    });
}

qk_bool Error_Start2020_Cust(uint8_t position, uint8_t high_channel, uint8_t low_channel, int32_t pulses,
                             int32_t std_pulses, uint8_t port) {
    return StartErrorTest(position, port, [&] {
        return PulseCounts(pulses, std_pulses) + ChannelDigits(high_channel, low_channel);
    });
}

qk_bool ConstTest_Start(uint8_t position, double meter_const, uint8_t port) {
    return StartCounting(position, port, [&] { return ConstTestData(meter_const); });
}

qk_bool ConstTest_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel, double meter_const,
                            uint8_t port) {
    return StartCounting(
        position, port, [&] { return ConstTestData(meter_const) + BothChannels(high_channel, low_channel); });
}

qk_bool Count_Start(uint8_t position, uint8_t port) {
    return StartCounting(position, port, [] { return CountingData(kPlainCount); });
}

qk_bool Count_Start2020(uint8_t position, uint8_t high_channel, uint8_t low_channel, uint8_t port) {
    return StartCounting(position, port,
                         [&] { return CountingData(kPlainCount) + BothChannels(high_channel, low_channel); });
}
