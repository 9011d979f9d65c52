// The bench-wide commands of the IR46 edition, which go to the common board.
#include "bench/bus/board.h"
#include "bench/bus/fields.h"
#include "foundation/exports/boundary.h"
#include "foundation/serial/wait.h"
#include "qkcom/boards/ir46_boards.h"

using namespace qkcom;

namespace {

// Named because each is sent from two places: the coil command by both ConnectRCoil exports
// through `ConnectCoil`, the over-current command once with a digit and once without.
enum Command : std::uint8_t { kConnectCoil = 0x74, kOverCurrent = 0x78 };

// ConnectRCoil_old addresses these one after the other in this order, where ConnectRCoil sends a
// single command to the common board.
constexpr std::array<std::uint8_t, 3> kCoilBoards{0x0A, 0x0B, 0x0C};

// The pause is kept without an answer too: the board may have switched all the same.
bool ConnectCoil(const Board& board, int state, double pause) {
    const bool ok = board.Send(kConnectCoil, Digit(state)).Ok;
    Delay(pause);
    return ok;
}

}  // namespace

qk_bool Set485State(int32_t state, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x41, Digit(state)); });
}

qk_bool SetCarrierChannelState(int32_t channel, int32_t state, uint8_t port) {
    return Guarded([&] {
        // Two digits travel: first the code that `CarrierChannelCode` makes of the channel, then
        // the state.
        return Board{port, kCommonBoard}.Send(0x36, Digit(CarrierChannelCode(channel)) + Digit(state));
    });
}

qk_bool SetCarrierPhase(int32_t phase, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x3C, Digit(phase)); });
}

qk_bool SetMeterHookState(int32_t state, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x50, Digit(state)); });
}

qk_bool SetMeterPhase(int32_t phase, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x57, Digit(phase)); });
}

qk_bool SetEvenHarmonicAndDCWave(int32_t wave, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x54, Digit(wave)); });
}

qk_bool SelectNullCiruit(int32_t circuit, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x56, Digit(circuit)); });
}

qk_bool TransferStdMeter(int32_t index, uint8_t port) {
    return Guarded([&] {
        // The check stands before the send, so an index outside `StdMeterPort` reaches neither the
        // board nor `StdMeterIndex`. With three ports, 0 to 2 pass.
        Within(index, 0, std::ssize(Ports().StdMeterPort) - 1);
        const bool ok = Board{port, kCommonBoard}.Send(0x5E, Digit(index)).Ok;
        // The shared index is updated before the result is returned and whatever that result is,
        // so a false return does not mean that the old index still holds.
        Ports().StdMeterIndex = index;
        return ok;
    });
}

qk_bool SetVoltTestPower(int32_t power, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x69, Digit(power)); });
}

qk_bool SetVoltTestType(int32_t kind, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x6A, Digit(kind)); });
}

qk_bool SetGroundFault(int32_t state, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(0x77, Digit(state)); });
}

qk_bool SetShortTimeOverCurrent(int32_t current, uint8_t port) {
    return Guarded([&] { return Board{port, kCommonBoard}.Send(kOverCurrent, Digit(current)); });
}

qk_bool ShortTimeOverCurrent_Start(uint8_t port) {
    // Without a data digit the command starts the over-current; with one, as in
    // SetShortTimeOverCurrent, it sets the current.
    return Guarded([&] { return Board{port, kCommonBoard}.Send(kOverCurrent); });
}

qk_bool ConnectRCoil(int32_t state, uint8_t port) {
    return Guarded([&] { return ConnectCoil({port, kCommonBoard}, state, 0.5); });
}

qk_bool ConnectRCoil_old(int32_t state, uint8_t port) {
    return Guarded([&] {
        for (const std::uint8_t address : kCoilBoards) {
            // Stops at the first board that fails. If 0Bh does not answer, its pause still runs,
            // 0Ch is not addressed, and 0Ah keeps the state it was given. The pause of 0.05
            // applies to each board, against 0.5 for the common board.
            if (!ConnectCoil({port, address}, state, 0.05)) return false;
        }
        return true;
    });
}
