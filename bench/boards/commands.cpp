/*
 * Wraps the bus sends for the board exports and turns payloads into text. A read goes through one
 * of the `Ask` overloads, which swap a broadcast for an empty reply, then through `HandBack` with
 * a decoder that gives the host its text. The decoders keep no state, so they can serve any
 * command whose payload has their shape.
 */
#include "bench/boards/commands.h"

#include "foundation/text/text.h"
#include "foundation/text/value_list.h"

namespace qkcom {

UnitReply Ask(int port_no, std::uint8_t address, std::uint8_t command) {
    return address == kBroadcast ? UnitReply{} : ErrUnit_SendCommand(port_no, address, command);
}

BoardReply Ask(const Board& board, std::uint8_t command, const Bytes& data) {
    return board.Addr == kBroadcast ? BoardReply{} : board.Send(command, data);
}

bool SendOrLog(const Board& board, std::uint8_t command, const Bytes& data, std::string_view tag,
               std::string_view text) {
    const bool ok = board.Send(command, data).Ok;
    // A failed broadcast still returns false, but it writes no log line.
    if (!ok && board.Addr != kBroadcast) DebugLog(tag, text);
    return ok;
}

bool ReadCharacter(TextOut out, int port_no, std::uint8_t address, std::uint8_t command) {
    return HandBack(out, Ask(port_no, address, command),
                    [](const UnitReply& reply) { return reply.Status(); });
}

std::string Characters(const BoardReply& reply) { return HexToChars(PayloadHex(reply)); }

std::string DecimalBytes(const BoardReply& reply) {
    ValueList values;
    for (const std::uint8_t byte : Payload(reply)) values.AddText(Cat(byte));
    return values.Joined();
}

std::optional<std::string> ScaledWords(const BoardReply& reply, double divisor, std::string_view mask) {
    const Bytes payload = Payload(reply);
    // An empty payload passes this check and adds no value to the list.
    if (payload.size() % 2 != 0) return std::nullopt;
    ValueList values;
    for (std::size_t offset = 0; offset < payload.size(); offset += 2) {
        // With divisor 10 and mask "0.0", a word of 235 becomes "23.5".
        values.Add(mask, WordAt(payload, offset) / divisor);
    }
    return values.Joined();
}

}  // namespace qkcom
