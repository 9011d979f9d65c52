#include "bench/bus/board.h"

#include "foundation/text/text.h"

namespace qkcom {

BoardReply Board::Send(std::uint8_t command, const Bytes& data) const {
    return BoardCommand(PortNo, Preamble, {Kind, Addr, command, data});
}

std::string PayloadHex(const BoardReply& reply) {
    constexpr std::int64_t kFraming = 5;
    const std::int64_t size = HexToInt(MidText(reply.Hex, 5, 2)) - kFraming;
    return size > 0 ? MidText(reply.Hex, 7, 2 * static_cast<std::size_t>(size)) : "";
}

Bytes Payload(const BoardReply& reply) { return FromHex(PayloadHex(reply)); }

}  // namespace qkcom
