// The patrol of the CT secondaries. The positions' switch boards and the patrol boxes take the same four
// commands, each over its own link.
#include "bench/boards/commands.h"
#include "qkcom/boards/terminal_boards.h"

using namespace qkcom;

namespace {

// `kLoop` goes to three kinds of receiver: the common board, a position and a patrol box. The
// other set commands go to positions and boxes, and `kReadState` is sent to positions alone.
enum Command : std::uint8_t {
    kLoop = 0xBB,
    kFirstSide = 0xBC,
    kSecondSide = 0xBD,
    kRatio = 0xBE,
    kReadState = 0xD6,
};

// Boxes get their addresses through `AtOrAll`, just as positions do elsewhere, so a box number is
// not told apart from a position by its address.
Board PatrolBox(int port, int box) { return {port, AtOrAll(box), kFourFE}; }

}  // namespace

qk_bool PatrolCircuitTransfer(int32_t state, uint8_t port) {
    // This board is built without `kFourFE`, unlike the common board in SetPatrolBoxLoopState,
    // which takes the same command and data.
    return Guarded([&] { return Board{port, kCommonBoard}.Send(kLoop, Digit(state)); });
}

qk_bool ReadPatrolCircuitState(char** state, int32_t position, uint8_t port) {
    return Guarded([&] {
        const TextOut out{state};
        // When the read fails, `HandBack` sets the empty text and the export returns false.
        return HandBack(out, Ask({port, At(position), kFourFE}, kReadState), Characters);
    });
}

qk_bool SetFSUState(int32_t state, int32_t position, uint8_t port) {
    // State comes before position in this family, while the switch board exports take the position
    // first. Both are int32_t, so swapped arguments compile without a complaint.
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), kLoop, Digit(state)); });
}

qk_bool SetTerminalFirstSideState(int32_t state, int32_t position, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), kFirstSide, Digit(state)); });
}

qk_bool SetTerminalSecondSideState(int32_t state, int32_t position, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), kSecondSide, Digit(state)); });
}

qk_bool SetSecondSideTransRatio(int32_t ratio, int32_t position, uint8_t port) {
    return Guarded([&] { return ErrUnit_SendCommand(port, At(position), kRatio, Digit(ratio)); });
}

qk_bool SetPatrolBoxLoopState(int32_t state, int32_t box, uint8_t port) {
    return Guarded([&] {
        // A negative box selects the common board. Zero and above go to `PatrolBox`, where
        // `AtOrAll` makes the address. The other box exports have no such case and pass their
        // number straight on.
        const Board board = box < 0 ? Board{port, kCommonBoard, kFourFE} : PatrolBox(port, box);
        return board.Send(kLoop, Digit(state));
    });
}

qk_bool SetPatrolBoxSide1State(int32_t state, int32_t box, uint8_t port) {
    return Guarded([&] { return PatrolBox(port, box).Send(kFirstSide, Digit(state)); });
}

qk_bool SetPatrolBoxSide2State(int32_t state, int32_t box, uint8_t port) {
    return Guarded([&] { return PatrolBox(port, box).Send(kSecondSide, Digit(state)); });
}

qk_bool SetPatrolBoxCTRatio(int32_t ratio, int32_t box, uint8_t port) {
    return Guarded([&] { return PatrolBox(port, box).Send(kRatio, Digit(ratio)); });
}
