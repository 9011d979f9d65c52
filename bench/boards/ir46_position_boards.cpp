// The commands of the IR46 edition for a single position: its temperature controller, pulse sampling, bypass,
// circuit and trip feedback.
#include "bench/boards/commands.h"
#include "qkcom/boards/ir46_boards.h"

using namespace qkcom;

namespace {

// Starting and stopping share this command; the data character tells them apart, "0" to start and
// "1" to stop.
constexpr std::uint8_t kPulseSampling = 0xC1;
constexpr double kTenthsPerDegree = 10;
constexpr int32_t kNoState = -1;

// Hosts expect a comma behind the last one too.
std::optional<std::string> Temperatures(const BoardReply& reply) {
    std::optional<std::string> list = ScaledWords(reply, kTenthsPerDegree, "0.0");
    // Words 235 and 240 give "23.5,24.0,". An empty list stays empty and gets no lone comma, and a
    // payload with half a word stays a failure.
    if (list && !list->empty()) *list += ',';
    return list;
}

}  // namespace

qk_bool Change485Channel(int32_t position, int32_t channel, uint8_t port) {
    return Guarded([&] { return Board{port, At(position)}.Send(0x36, Digit(channel)); });
}

qk_bool TemperatureControl_8ch(int32_t position, int32_t channel, double degrees, uint8_t port) {
    return Guarded([&] {
        // The channel digit comes first, then the temperature as a word in tenths: 36.5 degrees
        // travels as 365. Rounding happens after the scaling, so one decimal survives.
        return Board{port, At(position)}.Send(0x60, Digit(channel) + Word(Round(degrees * kTenthsPerDegree)));
    });
}

qk_bool TemperatureRead_8ch(char** temperatures, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{temperatures};
        return HandBack(out, Ask({port, At(position)}, 0x46), Temperatures);
    });
}

int32_t ReadByPassState(int32_t position, uint8_t port) {
    return Guarded(kNoState, [&] {
        const BoardReply reply = Ask({port, At(position)}, 0x51);
        // An empty payload stands in for a missing reply, so the one size check below covers both
        // cases.
        const Bytes state = reply ? Payload(reply) : "";
        // Exactly one byte is accepted, and the character becomes its number: '1' gives 1. A
        // longer or shorter payload gives `kNoState`, the same value that is passed to `Guarded`.
        return state.size() == 1 ? ByteAt(state, 0) - '0' : kNoState;
    });
}

qk_bool SetTripFeedback(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return Board{port, AtOrAll(position)}.Send(0x75, Digit(state)); });
}

qk_bool SetCircuitState(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return Board{port, AtOrAll(position)}.Send(0xC3, Digit(state)); });
}

qk_bool PulseSamplingStart(int32_t position, uint8_t port) {
    return Guarded([&] { return Board{port, At(position)}.Send(kPulseSampling, "0"); });
}

qk_bool PulseSamplingStop(int32_t position, uint8_t port) {
    return Guarded([&] { return Board{port, At(position)}.Send(kPulseSampling, "1"); });
}

qk_bool PulseSamplingRead(char** samples, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{samples};
        // Each byte is listed by itself and not joined into words: 01h 2Ch gives "1,44", not 300.
        return HandBack(out, Ask({port, At(position)}, 0xC2), DecimalBytes);
    });
}
