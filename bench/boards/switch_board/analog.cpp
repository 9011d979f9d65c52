// The analogue side of a position's switch board: its PWM and DC outputs, the DC level check and the PT100.
#include "bench/boards/commands.h"
#include "qkcom/boards/switch_boards.h"

using namespace qkcom;

namespace {

// These commands are used over both links with different data. `kCheckDC`, for example, carries
// one decimal from SetCheckDCState over the error-unit link, but two digits from
// SetDCVoltMeasureTest over the board link.
enum Command : std::uint8_t { kCheckDC = 0xB2, kReadDC = 0xB3, kSetDCOut = 0xB6 };

// The level as a step of the PWM output, which falls as the level rises. Its low byte travels twice.
Bytes PwmLevel(double level, int mode) {
    constexpr double kMiddleStep = 127;
    constexpr double kLastStep = 256;
    constexpr std::int64_t kLastStepCode = 0x0300;

    // Mode 0 is centred on 5 with 0.038 for each step; every other mode is centred on 12 with
    // 0.0925. The centre is step 127. In mode 0 a level of 3.1 lies 50 steps from it and gives
    // 177, sent as the word 00B1h and once more B1h.
    const double from_middle = mode == 0 ? (5 - level) / 0.038 : (12 - level) / 0.0925;
    const double step = RoundEven(from_middle + kMiddleStep);
    // Steps up to 255 travel as they are; from 256 on the fixed code is sent instead. Level 0 in
    // mode 0 comes to step 259 and so goes out as 0300h, followed by 00h.
    const std::int64_t code = step >= kLastStep ? kLastStepCode : Round(step);
    return Word(code) + Byte(ToByte(code));
}

// Five characters, from the first one behind the length.
std::string DCCounts(const UnitReply& reply) { return reply.Field(4, 8); }

// In single precision, which decides how a level ending in 5 is rounded. Nothing for counts that are no
// number.
std::optional<std::string> DCLevel(const UnitReply& reply) {
    const std::optional<int> counts = TryTextToInt(DCCounts(reply));
    if (!counts) return std::nullopt;
    // 1000 counts give "7.500". The F suffix keeps the product in float; a plain 7.5 would make it
    // double and could change the last decimal.
    return FormatFloat("0.000", static_cast<float>(*counts) * 7.5F / 1000);
}

}  // namespace

qk_bool SetPWMPara(int32_t position, double level, int32_t mode, uint8_t port) {
    // `Finite` comes before the arithmetic: a NaN would fail the comparison with `kLastStep` in
    // `PwmLevel` and go on to `Round`.
    return Guarded(
        [&] { return ErrUnit_SendCommand(port, At(position), 0xB0, PwmLevel(Finite(level), mode)); });
}

qk_bool SetPWMState(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), 0xB1, Decimal(state)); });
}

qk_bool SetCheckDCState(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), kCheckDC, Decimal(state)); });
}

qk_bool GetDCValue(char** level, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{level};
        const UnitReply reply = Ask(port, At(position), kReadDC);
        const std::optional<std::string> volts = reply ? DCLevel(reply) : std::nullopt;
        // The text has three sources: the level, the counts as received when they are no number,
        // or the raw reply when the read failed. Only the first goes with a true return.
        out.Set(volts.value_or(reply ? DCCounts(reply) : reply.Raw));
        return volts.has_value();
    });
}

qk_bool SetDCVoltMeasureTest(int32_t position, int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] {
        return Board{port, AtOrAll(position), kFourFE}.Send(kCheckDC, Digit(a) + Digit(b));
    });
}

qk_bool ReadDCVoltValue(double* volts, int32_t position, uint8_t port) {
    return Guarded([&] {
        double& out = Out(volts);
        const BoardReply reply = Ask({port, At(position), kFourFE}, kReadDC);
        const std::optional<double> hundredths = reply ? TryTextToFloat(Characters(reply)) : std::nullopt;
        // The board sends hundredths: "1234" gives 12.34. Both failures return false but leave
        // different values: 0 without a good reply, and -1 (from -100 / 100) when the text is no
        // number.
        out = reply ? hundredths.value_or(-100) / 100 : 0;
        return hundredths.has_value();
    });
}

qk_bool SetDCOutType(int32_t position, int32_t kind, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), kSetDCOut, Decimal(kind)); });
}

qk_bool GetDCOutType(char** kind, int32_t position, uint8_t port) {
    return Guarded([&] { return ReadCharacter(TextOut{kind}, port, At(position), 0xB7); });
}

qk_bool SetDCOutType2022(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d, uint8_t port) {
    return Guarded([&] {
        // Digits and bytes alternate, and the order is not that of the parameters. For a, b, c, d
        // = 1, 2, 3, 4 the data are '1', 03h, '2', 04h.
        const Bytes data = Digit(a) + Byte(c) + Digit(b) + Byte(d);
        return SendOrLog({port, AtOrAll(position)}, kSetDCOut, data, "SetDCOutType2022", "error");
    });
}

qk_bool PT100Transfer2022(int32_t position, int32_t a, int32_t b, uint8_t port) {
    return Guarded([&] {
        return SendOrLog({port, AtOrAll(position)}, 0xBA, Digit(a) + Digit(b), "PT100Transfer2022", "error");
    });
}
