// Commands over the board link. Unless it is told otherwise, a board takes five FEh and frames of kind 01h:
//
//     Board{port, At(2)}.Send(0xC1, Digit(0))    FE FE FE FE FE 01 43 07 C1 30 F1 17
//     Board{port, At(2), kFiveFD, 2}.Send(0x2F)  FD FD FD FD FD 02 43 06 2F 2F 17
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/bus/fields.h"
#include "foundation/links/bus/board_link.h"

namespace qkcom {

struct Board {
    int PortNo;
    std::uint8_t Addr;
    std::string_view Preamble = kFiveFE;
    std::uint8_t Kind = 0x01;

    // Three tries. A broadcast is written twice, with 0.1 s after each, and has an empty reply.
    BoardReply Send(std::uint8_t command, const Bytes& data = {}) const;
};

// What stands between a reply's length byte and its sum. They throw for a reply without a length byte, such
// as that of a broadcast or a failed exchange.
std::string PayloadHex(const BoardReply& reply);
Bytes Payload(const BoardReply& reply);

}  // namespace qkcom
