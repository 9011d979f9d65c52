// The function-switch and voltage boards that serve twelve positions each. The first edition is addressed by
// board and channel; the new one answers at each position's own address, to frames of kind 03h.
#include "bench/boards/commands.h"
#include "foundation/text/text.h"
#include "qkcom/boards/terminal_boards.h"

using namespace qkcom;

namespace {

constexpr int kChannels = 12;
constexpr int kAllChannels = 0;

// Board b, counted from 1, answers at `base` + b.
struct BoardRow {
    std::uint8_t base;
    std::string_view log_tag;
};

constexpr BoardRow kSwitchBoards{0x41, "SetFSState_12chl"};
constexpr BoardRow kVoltageBoards{0x43, "SetVoltState_12chl"};

// Throws for a position that no board can have.
int BoardOf(const BoardRow& row, int position) {
    const int last_position = (kBroadcast - 1 - row.base) * kChannels;
    Within(position, 1, last_position);
    return (position - 1) / kChannels + 1;
}

int ChannelOf(int position) { return (position - 1) % kChannels + 1; }

bool SetChannels(const BoardRow& row, int count, int position, int state, int port) {
    const auto set = [&](int board, int channel) {
        return SendOrLog({port, At(board, row.base)}, 0xCD, Digit(channel) + Digit(state), row.log_tag,
                         Cat("error", board));
    };
    if (position != 0) {
        const int board = BoardOf(row, position);
        return set(board, ChannelOf(position));
    }

    const int boards = count > 0 ? BoardOf(row, count) : 0;
    bool all_answered = true;
    for (int board = 1; board <= boards; ++board) all_answered &= set(board, kAllChannels);
    return all_answered;
}

Board NewBoard(int port, int position) { return {port, AtOrAll(position), kFiveFE, 0x03}; }

}  // namespace

qk_bool SetFSState_12chl(int32_t count, int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return SetChannels(kSwitchBoards, count, position, state, port); });
}

qk_bool SetVoltState_12chl(int32_t count, int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] { return SetChannels(kVoltageBoards, count, position, state, port); });
}

qk_bool SetFSState_12chl_new(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] {
        return SendOrLog(NewBoard(port, position), 0x02, Digit(state), "SetFSState_12chl_new", "error");
    });
}

qk_bool SetVoltState_12chl_new(int32_t position, int32_t state, uint8_t port) {
    return Guarded([&] {
        return SendOrLog(NewBoard(port, position), 0x01, Digit(state), "SetVoltState_12chl_new", "error");
    });
}
