// The programmable pulse outputs of a position's switch board, in the four editions of their commands.
#include "bench/boards/commands.h"
#include "foundation/state/options.h"
#include "qkcom/boards/switch_boards.h"

using namespace qkcom;

namespace {

enum Command : std::uint8_t {
    kProgramPulses = 0xA5,
    kPulsesOn = 0xA6,  // on newer boards also off
    kPulsesOff = 0xA7,
};

// The word T and the byte behind it. Their product is always a multiple of 500.
Bytes Timing2020(int c, int d, int e) {
    // The 64-bit product cannot overflow for any int d, and the lower limit of 1 for c rules out a
    // division by zero. The division drops the remainder: c = 7 and d = 1 give 8571.
    const std::int64_t t = Within(std::int64_t{d} * 60000 / Within(c, 1, 0xFFFF), 0, 0xFFFF);
    // T = 8571 with e = 3 makes 25713, which is no multiple of 500. T is then rounded to tens and
    // e replaced by 50: 8570 and 50, with the product 428500. With e = 500 / 5 = 100 and T = 8570,
    // both values would go out unchanged.
    if (t * e % 500 == 0) return Word(t) + Byte(e);
    return Word(10 * Round(static_cast<double>(t) / 10)) + Byte(50);
}

bool ProgramByDigits(std::string_view name, int position, int a, int b, int c, int d, int e, int port) {
    // b travels before a. SetEveryProPulse2020 starts with the same digits and word, but sends the
    // result of `Timing2020` where d and e stand here.
    const Bytes data = Digit(b) + Digit(a) + Word(c) + Word(d) + Byte(e);
    return SendOrLog({port, AtOrAll(position)}, kProgramPulses, data, name, "err");
}

bool SwitchByDigits(std::string_view name, int position, int a, int state, int port) {
    // The state is inverted on the wire: 0 sends '1', and anything else '0'. Output 2 off is "21",
    // under the same command as on.
    return SendOrLog({port, AtOrAll(position)}, kPulsesOn, Digit(a) + (state == 0 ? '1' : '0'), name, "err");
}

}  // namespace

qk_bool SetProPulse(int32_t a, int32_t w, int32_t c, int32_t d, uint8_t port) {
    // Position 0 of the call below, which brings its own `Guarded`.
    return SetEveryProPulse(0, a, w, c, d, port);
}

qk_bool SetEveryProPulse(int32_t position, int32_t a, int32_t w, int32_t c, int32_t d, uint8_t port) {
    return Guarded([&] {
        // Plain bytes and a word, without the digits that the later editions use for a and b.
        const Bytes data = Byte(a) + Word(w) + Byte(c) + Byte(d);
        return ErrUnit_SendCommand(port, At(position), kProgramPulses, data);
    });
}

qk_bool SetEveryProPulse2020(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                             uint8_t port) {
    return Guarded([&] {
        const Bytes data = Digit(b) + Digit(a) + Word(c) + Timing2020(c, d, e);
        return ErrUnit_SendCommand(port, At(position), kProgramPulses, data);
    });
}

qk_bool SetEveryProPulse2022(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                             uint8_t port) {
    return Guarded([&] { return ProgramByDigits("SetEveryProPulse2022", position, a, b, c, d, e, port); });
}

qk_bool SetEveryProPulseCust(int32_t position, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                             uint8_t port) {
    return Guarded([&] { return ProgramByDigits("SetEveryProPulseCust", position, a, b, c, d, e, port); });
}

qk_bool SetPulseState(int32_t position, int32_t a, int32_t state, uint8_t port) {
    return Guarded([&] {
        // Newer boards take every state but 0 as on. Old boards take only 1 as on, so a state of 2
        // switches on here and off below.
        if (Options().TerminalVersion != 0) return SwitchByDigits("SetPulseState", position, a, state, port);
        return ErrUnit_SendCommand(port, At(position), state == 1 ? kPulsesOn : kPulsesOff, Byte(a)).Ok;
    });
}

qk_bool SetPulseStateCust(int32_t position, int32_t a, int32_t state, uint8_t port) {
    // Uses the digit form whatever `TerminalVersion` says, unlike SetPulseState.
    return Guarded([&] { return SwitchByDigits("SetPulseStateCust", position, a, state, port); });
}
